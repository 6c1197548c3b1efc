// evaluation.cpp: values of numbers, the block builders and `normal`.
#include "model/evaluation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "model/materials.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Works out the value of a node as countable blocks, a rational measure or a linear form with
// variables. normal evaluates a node; for a group it finds the output, lists what that depends on
// with operands first, and calls apply_at on each with a shared Memo, so later calls find their
// operands ready. apply_law passes a pair of values to the material rules, a reversed law or lift,
// which tries to build blocks and otherwise writes the result as a number or form. New nodes take
// their ids from the Counter passed along. An empty Value means no result and mostly ends the
// evaluation.
bool is_node(const Value& n) { return n.is_map() && n.size() > 0; }
bool is_value_node(const Value& n) { return n.has("measure"); }
bool is_form_node(const Value& n) { return n.has("form"); }
bool scalar(const Value& n) { return is_form_node(n) || is_value_node(n); }

Value seam(std::int64_t id, const Value& law) { return Value::map({{"id", id}, {"law", law}}); }

Value edge(std::int64_t a, std::int64_t b) { return Value::list({a, b}); }

// Linear in each channel: t = 0 gives a and t = 1 gives b.
Color mix(Color a, Color b, double t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t};
}

// A form without a constant term has the constant 0.
Rational constant_of(const Form& f) {
  for (const Term& t : f.terms)
    if (t.var == 0) return t.coef;
  return Rational{0, 1};
}

}  // namespace

// ---- values of numbers -------------------------------------------------------------

std::int64_t material_quantity(const Value& n) {
  if (!is_node(n) || is_operator(n) || is_material(n)) return 0;
  if (is_value_node(n)) {
    Rational q = Relation::read_rational(n.get("measure"));
    // A fraction cannot be counted in blocks and gives 0; a measure of 5 gives 5.
    return q.d == 1 ? q.n : 0;
  }
  if (is_variable(n) || is_form_node(n)) return 0;
  if (!is_group(n)) return 1;
  // Seams count 0, so three blocks joined by two seams make 3.
  std::int64_t total = 0;
  for (const Value& p : n.get("parts").items()) total += material_quantity(p.get("node"));
  return total;
}

Form form(const Value& n) {
  if (!is_node(n) || is_material(n)) return {};
  // Tested before counting, because material_quantity answers 0 for a form node, which would pass
  // for a real zero.
  if (is_form_node(n)) return Relation::read_form(n.get("form"));
  if (is_value_node(n)) return Relation::constant(Relation::read_rational(n.get("measure")));
  return Relation::constant(Relation::rational(material_quantity(n)));
}

Value value_node(Rational q, Counter& counter) {
  if (q.empty()) return {};
  Value node =
      Value::map({{"id", _next(counter)}, {"color", q.n < 0 ? NEGATIVE_VALUE_COLOR : VALUE_COLOR}});
  // Only small positive whole numbers are laid out as blocks; zero, negative numbers, fractions
  // and numbers above the limit keep a measure.
  if (q.d == 1 && q.n >= 1 && q.n <= SHOWN_AS_BLOCKS) return repeated(node, q.n, counter);
  node.set("measure", Relation::to_value(q));
  return node;
}

Value from_form(const Form& f, Counter& counter) {
  if (f.empty()) return {};
  // A constant becomes a plain number, so a form node is made only while a variable is left.
  if (f.is_constant()) return value_node(f.terms[0].coef, counter);
  return Value::map({{"id", _next(counter)}, {"form", Relation::to_value(f)}});
}

// ---- builders ----------------------------------------------------------------------

Rect stored_bounds(const Value& n) {
  // A single node is centred on its own origin: a unit square from -0.5 to 0.5, or a square of
  // side GAP for a seam.
  if (!is_group(n)) {
    double side = is_operator(n) ? GAP : 1.0;
    return Rect{-side / 2, -side / 2, side, side};
  }
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Value& p : n.get("parts").items()) {
    Rect r = stored_bounds(p.get("node"));
    Vec2 at = p.get("pos").as_vec2();
    double ax = r.x + at.x, ay = r.y + at.y;
    // The first part sets the box. Growing it from zeros would pull in the origin: unit blocks at
    // x = 2 and 3 span 1.5 to 3.5, not 0 to 3.5. A group without parts gets an empty box at the
    // origin.
    if (!any) {
      x0 = ax, y0 = ay, x1 = ax + r.w, y1 = ay + r.h;
      any = true;
    } else {
      x0 = std::min(x0, ax), y0 = std::min(y0, ay);
      x1 = std::max(x1, ax + r.w), y1 = std::max(y1, ay + r.h);
    }
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Joins count copies of a into one group by a chain of "+" seams. Comparing with BLOCK_LIMIT /
// count instead of multiplying keeps the test free of overflow.
Value repeated(const Value& a, std::int64_t count, Counter& counter) {
  if (count < 1 || count > BLOCK_LIMIT || material_quantity(a) > BLOCK_LIMIT / count) return {};
  if (count == 1) return instantiate(a, counter);
  Rect bounds = stored_bounds(a);
  double pw = std::max(1.0, bounds.w), ph = std::max(1.0, bounds.h);
  // The slack above 1 lets a size that is off by a rounding error still count as one cell.
  constexpr double CELL = 1.001;
  if (pw <= CELL && ph <= CELL && count > ROW_WIDTH) {
    // Rows of five stacked top to bottom, each centred on its own middle.
    std::vector<Value> rows;
    std::vector<Vec2> cells, joints;
    for (std::int64_t left = count, r = 0; left > 0; left -= ROW_WIDTH, ++r) {
      // Each row has at most ROW_WIDTH copies and so does not split again; 12 copies become rows
      // of 5, 5 and 2.
      Value one = repeated(a, std::min(ROW_WIDTH, left), counter);
      if (one.is_empty()) return {};
      rows.push_back(std::move(one));
      cells.push_back(Vec2{0, static_cast<double>(r)});
      // Halfway between this row and the one above. The entry for row 0 is a placeholder, since
      // chained reads joints from index 1 on.
      joints.push_back(Vec2{0, r - 0.5});
    }
    return chained(rows, counter, cells, joints);
  }
  std::int64_t columns;
  // Copies one cell wide stand side by side, and copies one cell high but wider are stacked in a
  // single column.
  if (pw <= CELL) {
    columns = count;
  } else if (ph <= CELL) {
    columns = 1;
  } else {
    // Picks columns so that the whole comes out roughly square. Six copies of 3 by 2 give sqrt(6 *
    // 2 / 3) = 2 columns and 3 rows, which is 6 by 6.
    double c = std::ceil(std::sqrt(static_cast<double>(count) * ph / pw));
    columns = std::clamp(static_cast<std::int64_t>(c), std::int64_t{1}, count);
  }
  std::vector<Value> parts;
  // That is count copies and the count - 1 seams between them.
  parts.reserve(static_cast<std::size_t>(2 * count - 1));
  std::vector<Value> links;
  std::vector<MapEntry> inputs;
  links.reserve(parts.capacity());
  inputs.reserve(static_cast<std::size_t>(count - 1));
  std::int64_t previous_id = 0, previous_output = 0;
  Vec2 previous_pos;
  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t r = i / columns, c = i % columns;
    // Odd rows run backwards, so the next copy is next to the last one even at a row's end. With 3
    // columns the cells go 0, 1, 2 and then 2, 1, 0.
    if (r % 2 == 1) c = columns - 1 - c;
    Vec2 pos{static_cast<double>(c) * pw, static_cast<double>(r) * ph};
    Value copy = instantiate(a, counter);
    std::int64_t id = node_id(copy);
    if (i == 0) {
      parts.push_back(placed_node(std::move(copy), pos));
      previous_output = id;
    } else {
      std::int64_t s = _next(counter);
      Vec2 mid{(previous_pos.x + pos.x) / 2, (previous_pos.y + pos.y) / 2};
      parts.push_back(placed_node(seam(s, "+"), mid));
      parts.push_back(placed_node(std::move(copy), pos));
      // The sum runs through the seams while the links follow neighbours. Copies 1, 2, 3 with
      // seams 8 and 9 give the inputs 8: [1, 2] and 9: [8, 3], but the links 1-8, 8-2, 2-9 and
      // 9-3.
      inputs.push_back(MapEntry{Key(s), Value::list({previous_output, id})});
      links.push_back(edge(previous_id, s));
      links.push_back(edge(s, id));
      previous_output = s;
    }
    previous_id = id;
    previous_pos = pos;
  }
  // At least two copies are left here, so package builds a group; its placement is dropped and
  // only the node is returned.
  return package(Value::list(std::move(parts)), Value::list(std::move(links)), counter,
                 Value::map(std::move(inputs)))
      .get("node");
}

// Joins ready nodes with "+" seams in the given order without copying them under new ids, so their
// ids must differ. A single node comes back as it is.
Value chained(const std::vector<Value>& nodes, Counter& counter, const std::vector<Vec2>& cells,
              const std::vector<Vec2>& joints) {
  if (nodes.empty()) return {};
  if (nodes.size() == 1) return nodes[0];
  auto cell = [&](std::size_t i) {
    return i < cells.size() ? cells[i] : Vec2{static_cast<double>(i), 0};
  };
  std::vector<Value> parts;
  parts.reserve(2 * nodes.size() - 1);
  std::vector<Value> links;
  std::vector<MapEntry> inputs;
  std::int64_t previous_output = node_id(nodes[0]);
  parts.push_back(placed_node(nodes[0], cell(0)));
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    Vec2 joint;
    // joints[i] belongs to the seam before node i. Without it the seam goes halfway between its
    // two neighbours, which is i - 0.5 in the default row of unit steps.
    if (i < joints.size()) {
      joint = joints[i];
    } else if (cells.empty()) {
      joint = Vec2{i - 0.5, 0};
    } else {
      Vec2 a = cell(i - 1), b = cell(i);
      joint = Vec2{(a.x + b.x) / 2, (a.y + b.y) / 2};
    }
    std::int64_t s = _next(counter);
    std::int64_t id = node_id(nodes[i]);
    parts.push_back(placed_node(seam(s, "+"), joint));
    parts.push_back(placed_node(nodes[i], cell(i)));
    inputs.push_back(MapEntry{Key(s), Value::list({previous_output, id})});
    links.push_back(edge(node_id(nodes[i - 1]), s));
    links.push_back(edge(s, id));
    previous_output = s;
  }
  return package(Value::list(std::move(parts)), Value::list(std::move(links)), counter,
                 Value::map(std::move(inputs)))
      .get("node");
}

// Lays copies of the values side by side as one flat chain. Materials, measures and forms have no
// blocks to lay and are refused, as is a total above the limit; the checks finish before the first
// copy, so a refusal takes no ids.
Value row(const std::vector<Value>& values, Counter& counter) {
  std::int64_t total = 0;
  for (const Value& v : values) {
    if (!is_node(v) || is_material(v) || scalar(v)) return {};
    total += material_quantity(v);
  }
  if (total > BLOCK_LIMIT) return {};
  std::vector<Value> copies;
  std::vector<Vec2> cells, joints;
  double left = 0;
  for (const Value& v : values) {
    Rect b = stored_bounds(v);
    // Cancels the node's own bounds so that its left edge lands on `left` and its top edge on
    // -0.5. Unit blocks land at x = 0.5 and 1.5, with the second one's seam at 1, where they meet.
    cells.push_back(Vec2{left - b.x, -0.5 - b.y});
    joints.push_back(Vec2{left, 0});
    left += b.w;
    copies.push_back(instantiate(v, counter));
  }
  return chained(copies, counter, cells, joints);
}

Value join_graph(const Value& a, const Value& b, Counter& counter, const Value& law, Vec2 offset,
                 Vec2 joint) {
  std::int64_t s = _next(counter);
  // The nodes keep their ids, so a and b must not share one; join_material makes copies first for
  // this reason.
  std::int64_t ia = node_id(a), ib = node_id(b);
  Value parts = Value::list(
      {placed_node(a, Vec2{0, 0}), placed_node(seam(s, law), joint), placed_node(b, offset)});
  // The order of the arguments counts for laws that are not symmetric: a is argument 0 and b is
  // argument 1.
  Value inputs = Value::map({{Key(s), Value::list({ia, ib})}});
  Value links = Value::list({edge(ia, s), edge(s, ib)});
  return package(parts, links, counter, inputs).get("node");
}

Value join_material(const Value& a, const Value& b, Counter& counter) {
  if (material_quantity(a) + material_quantity(b) > BLOCK_LIMIT) return {};
  Value ca = instantiate(a, counter);
  Value cb = instantiate(b, counter);
  Rect ra = stored_bounds(a), rb = stored_bounds(b);
  double right = ra.x + ra.w;
  // Puts b's left edge on a's right edge and lines up their tops. For two unit blocks, right is
  // 0.5, b goes to (1, 0) and the seam to (0.5, 0).
  return join_graph(ca, cb, counter, "+", Vec2{right - rb.x, ra.y - rb.y}, Vec2{right, ra.y + 0.5});
}

// ---- evaluation --------------------------------------------------------------------

bool set_out(const Value& n) {
  // True for a group of plain blocks joined by complete "+" seams. Such a group is already a
  // value, and normal returns it without building anything.
  if (!is_group(n)) return false;
  const Value& inputs = n.get("inputs");
  for (const Value& p : n.get("parts").items()) {
    const Value& node = p.get("node");
    if (is_group(node) || is_material(node) || is_variable(node) || scalar(node)) return false;
    if (is_operator(node)) {
      const Value& law = node.get("law");
      // A reversed law is a map, so the type is tested before the text.
      if (!law.is_string() || law.as_string() != "+") return false;
      if (inputs.get(node_id(node)).size() != 2) return false;
    }
  }
  return true;
}

const Value* IdIndex::find(std::int64_t id) const {
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                             [](const auto& e, std::int64_t key) { return e.first < key; });
  return it != sorted_.end() && it->first == id ? it->second : nullptr;
}

const Value* IdIndex::parts(const Value& group_parts, std::int64_t id) {
  // The index is built on the first call and not again. One IdIndex therefore serves a single list
  // or map, which must stay alive and unchanged, because the entries point into it.
  if (!built_) {
    built_ = true;
    sorted_.reserve(group_parts.size());
    for (const Value& p : group_parts.items()) {
      const Value& node = p.get("node");
      sorted_.emplace_back(node_id(node), &node);
    }
    // Stable, so that of two parts sharing an id the first is found, as a scan would.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return find(id);
}

const Value* IdIndex::entry(const Value& map, std::int64_t id) {
  if (!built_) {
    built_ = true;
    sorted_.reserve(map.size());
    for (const MapEntry& e : map.entries())
      if (e.key.is_int()) sorted_.emplace_back(e.key.as_int(), &e.value);
    // Map keys do not repeat, so a stable sort is not needed here.
    std::sort(sorted_.begin(), sorted_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return find(id);
}

const Value* Memo::find(std::int64_t id) const {
  auto it = values.find(id);
  return it == values.end() ? nullptr : &it->second;
}

// emplace keeps the value already stored, so a second store for the same id changes nothing.
void Memo::store(std::int64_t id, Value v) { values.emplace(id, std::move(v)); }

const Value& Memo::args(const Value& inputs, std::int64_t id) {
  const Value* found = inputs_by_id.entry(inputs, id);
  return found ? *found : empty_value();
}

std::int64_t Memo::use_count(const Value& uses, std::int64_t id) {
  const Value* found = uses_by_id.entry(uses, id);
  return found ? found->as_int() : 0;
}

// Lists the ids whose values the seam combines, left to right. An empty list means that the id is
// no seam or does not have two arguments.
std::vector<std::int64_t> operands(std::int64_t id, const Value& parts, const Value& inputs,
                                   const Value& uses, Memo& memo) {
  const Value* op = memo.part(parts, id);
  if (!op || !is_operator(*op)) return {};
  Value args = effective_args(*op, memo.args(inputs, id));
  if (args.size() != 2) return {};
  std::vector<std::int64_t> out;
  // A law that cannot be chained with itself keeps its two arguments, since grouping matters for
  // it.
  if (!propagates(*op, *op)) return {args.at(0).as_int(), args.at(1).as_int()};
  // A same-order seam used only here is read through to its own arguments, so that
  // a + (b + c) gives a, b, c; an explicit stack keeps long chains off the call stack.
  std::vector<std::int64_t> stack{args.at(1).as_int(), args.at(0).as_int()};
  while (!stack.empty()) {
    std::int64_t at = stack.back();
    stack.pop_back();
    const Value* node = memo.part(parts, at);
    if (node && propagates(*node, *op)) {
      const Value& inner = memo.args(inputs, at);
      // A seam with several consumers stays one operand, so its value is worked out once and
      // shared.
      if (inner.size() == 2 && memo.use_count(uses, at) <= 1) {
        stack.push_back(inner.at(1).as_int());
        stack.push_back(inner.at(0).as_int());
        continue;
      }
    }
    out.push_back(at);
  }
  return out;
}

// Walks the operands depth first and lists each id after those it depends on. If seam 4 takes [1,
// 5] and seam 5, of a law that is not read through, takes [2, 3], the order is 1, 2, 3, 5, 4.
std::vector<std::int64_t> evaluation_order(std::int64_t id, const Value& parts, const Value& inputs,
                                           const Value& uses, Memo& memo) {
  struct Frame {
    std::int64_t id;
    std::vector<std::int64_t> operands;
    std::size_t next = 0;
  };
  std::vector<std::int64_t> order;
  std::unordered_set<std::int64_t> seen;
  auto enter = [&](std::int64_t at, std::vector<Frame>& stack) {
    // Marked on entry, so a shared operand is listed once and a cycle in the inputs cannot make
    // the walk endless.
    if (!seen.insert(at).second) return;
    stack.push_back(Frame{at, operands(at, parts, inputs, uses, memo)});
  };
  std::vector<Frame> stack;
  enter(id, stack);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.operands.size()) {
      // Copied out and advanced before enter is called, because pushing a frame may move the
      // vector's storage and leave `top` dangling.
      std::int64_t next = top.operands[top.next++];
      enter(next, stack);
    } else {
      order.push_back(top.id);
      stack.pop_back();
    }
  }
  return order;
}

// Gives the output's id, or 0 when the group has no single value: it contains an equality, has no
// output, or has a part that the output does not depend on.
std::int64_t evaluable_output(const Value& group) {
  const Value& parts = group.get("parts");
  const Value& inputs = group.get("inputs");
  for (const Value& p : parts.items())
    if (is_equality(p.get("node"))) return 0;
  std::int64_t out = output(parts, inputs);
  if (out == 0) return 0;
  Value marks = Value::map();
  if (!visit(out, node_map(parts), inputs, marks) || !reaches_all(marks, parts)) return 0;
  return out;
}

bool reaches_all(const Value& marks, const Value& parts) {
  // A walk only marks parts, so it reached them all when it marked as many as there are
  // distinct part ids.
  std::vector<std::int64_t> ids;
  ids.reserve(parts.size());
  for (const Value& p : parts.items()) ids.push_back(node_id(p.get("node")));
  std::sort(ids.begin(), ids.end());
  return marks.size() ==
         static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

Value normal(const Model& model, const Value& n, Counter& counter, bool symbolic) {
  if (!is_node(n) || is_operator(n)) return {};
  if (is_variable(n)) {
    std::int64_t number = n.get("variable").as_int();
    if (!symbolic) {
      // A bound variable is replaced by its number only in a plain evaluation; a symbolic one
      // keeps it as a variable, as an equation needs it.
      Rational bound = Relation::read_rational(model.bindings.get(number));
      if (!bound.empty()) {
        Value v = value_node(bound, counter);
        return n.has("surface") ? painted(v, n.get("surface")) : v;
      }
    }
    // Written as 0 + 1 * x: the constant term is present even when it is zero and comes first.
    Form f{{Term{0, Rational{0, 1}}, Term{number, Rational{1, 1}}}};
    return Value::map({{"id", node_id(n)}, {"form", Relation::to_value(f)}});
  }
  // Blocks, measures, forms, materials and set-out groups are values already and come back with
  // their own id.
  if (!is_group(n) || set_out(n)) return n;
  const Value& parts = n.get("parts");
  const Value& inputs = n.get("inputs");
  std::int64_t out = evaluable_output(n);
  if (out == 0) return {};
  // Operands first, in the order the recursion of apply_at would reach them, so that
  // each call finds its operands memoized and long chains stay off the call stack.
  Memo memo;
  Value uses = consumers(inputs);
  Value v;
  for (std::int64_t id : evaluation_order(out, parts, inputs, uses, memo)) {
    v = apply_at(model, id, parts, inputs, uses, counter, symbolic, memo);
    if (v.is_empty()) return {};
  }
  if (v.present() && n.has("surface")) v = painted(v, n.get("surface"));
  return v;
}

Value apply_at(const Model& model, std::int64_t id, const Value& parts, const Value& inputs,
               const Value& uses, Counter& counter, bool symbolic, Memo& memo) {
  // When normal makes the calls in evaluation order, the operands end here, so the recursion below
  // does not grow with the length of a chain.
  if (const Value* known = memo.find(id)) return *known;
  const Value* node = memo.part(parts, id);
  if (!node) return {};
  if (!is_operator(*node)) {
    Value v = normal(model, *node, counter, symbolic);
    // Only results are stored; a failed part is not remembered.
    if (v.present()) memo.store(id, v);
    return v;
  }
  const Value& op = *node;
  std::vector<std::int64_t> terms = operands(id, parts, inputs, uses, memo);
  if (terms.empty()) return {};
  std::vector<Value> values;
  values.reserve(terms.size());
  for (std::int64_t t : terms) {
    Value v = apply_at(model, t, parts, inputs, uses, counter, symbolic, memo);
    if (v.is_empty()) return {};
    values.push_back(std::move(v));
  }
  // Three or more addends are laid out as one flat row instead of nested pairs. When row refuses,
  // for instance because one is a measure, the pairwise loop below takes over.
  if (terms.size() > 2 && propagates(op, op) && order(op.get("law")) == 1) {
    Value laid = row(values, counter);
    if (laid.present()) {
      memo.store(id, laid);
      return laid;
    }
  }
  // Folds from the left, so a, b, c become (a op b) op c.
  Value running = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) {
    running = apply_law(op, running, values[i], counter);
    if (running.is_empty()) return {};
  }
  memo.store(id, running);
  return running;
}

Value apply_law(const Value& op, const Value& a, const Value& b, Counter& counter) {
  const Value& law = op.get("law");
  if (is_material(a) || is_material(b)) return material_apply(law, a, b, counter);
  std::int64_t k = order(law);
  if (reversed_law(law)) {
    int port = static_cast<int>(law.get("port").as_int());
    // For a reversed seam, a is the whole and b the known operand, while port tells which argument
    // of the forward law is sought. With "+", a = 5 and b = 3 give 2.
    return from_form(Relation::determine(k, port, form(a), form(b)), counter);
  }
  return lift(k, a, b, counter);
}

Value lift(std::int64_t k, const Value& a, const Value& b, Counter& counter) {
  bool any_scalar = scalar(a) || scalar(b);
  if (k <= 2) {
    Form fa = form(a), fb = form(b);
    // Tested first for both paths: without a form for the result, no blocks are built either.
    Form f = Relation::apply(k, fa, fb);
    if (f.empty()) return {};
    if (!any_scalar) {
      Value blocks =
          k == 1 ? join_material(a, b, counter) : repeated(a, material_quantity(b), counter);
      // The builders refuse results above the block limit, and the number is then kept as a
      // measure.
      if (blocks.present()) return blocks;
    }
    Value v = from_form(f, counter);
    if (is_value_node(v) && Relation::read_rational(v.get("measure")).n > 0) {
      Color c = material_pigment(a);
      Rational q = constant_of(fa), w = constant_of(fb);
      if (k == 1 && q.n > 0 && w.n > 0) {
        double qd = static_cast<double>(q.n) / static_cast<double>(q.d);
        double wd = static_cast<double>(w.n) / static_cast<double>(w.d);
        // The colour is weighted by the share of each addend: for 30 + 10, b counts 10 / 40 =
        // 0.25.
        c = mix(c, material_pigment(b), wd / (qd + wd));
      }
      v.set("color", c);
    }
    return v;
  }
  // Above order 2 only blocks can be computed with, not measures or forms.
  if (any_scalar) return {};
  std::int64_t qa = material_quantity(a), qb = material_quantity(b);
  // From order 3 on, 1 raised to anything is 1 and a raised to 1 is a, so both cases are a copy of
  // a.
  if (qa == 1 || qb == 1) return instantiate(a, counter);
  // Two and two make 4 at each order: 2 * 2, 2 ^ 2 and so on, so the orders below need not be
  // built.
  if (qa == 2 && qb == 2) return repeated(a, 2, counter);
  for (std::int64_t level = 2; level < k; ++level) {
    // Each lower order is tried with a throwaway counter, so a result that cannot be built uses up
    // no ids of the real one.
    Counter scratch;
    if (lift_step(level, a, b, scratch).is_empty()) return {};
  }
  return lift_step(k, a, b, counter);
}

// Builds order k from order k - 1, applied one time less than b has blocks. For k = 3 with 3 and 3
// blocks, running goes from 3 to 3 * 3 = 9 and then to 3 * 9 = 27.
Value lift_step(std::int64_t k, const Value& a, const Value& b, Counter& counter) {
  std::int64_t qb = material_quantity(b);
  if (k <= 2) return repeated(a, qb, counter);
  std::int64_t qa = material_quantity(a);
  if (qa == 1 || qb == 1) return instantiate(a, counter);
  if (qa == 2 && qb == 2) return repeated(a, 2, counter);
  Value running = a;
  for (std::int64_t i = 1; i < qb; ++i) {
    // The running result is the right operand, since the laws from order 3 on group from the
    // right: 3 ^ (3 ^ 3), not (3 ^ 3) ^ 3.
    running = lift_step(k - 1, a, running, counter);
    if (running.is_empty()) return {};
  }
  return running;
}

}  // namespace tabrilo
