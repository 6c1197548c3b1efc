// nodes.cpp: kinds, laws, group wiring, walks, copies and poses of construction nodes.
#include "model/nodes.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/materials.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

Vec2 add(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }

Vec2 pos_of(const Value& placed) { return placed.get("pos").as_vec2(); }

// Above this many parts, walks over a group index their look-ups instead of scanning.
constexpr std::size_t SMALL_GROUP = 64;

// k mod 4 in 0..3; reducing first keeps pose arithmetic on stored turns from overflowing.
std::int64_t quarter(std::int64_t k) { return ((k % 4) + 4) % 4; }

// A law may also be a list or a map, so its type is tested before it is read as text.
bool law_is(const Value& law, std::string_view text) {
  return law.is_string() && law.as_string() == text;
}

// Old id -> new id for the direct parts of one group being copied.
struct Renaming {
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  std::int64_t map(std::int64_t id) const {
    for (const auto& [from, to] : pairs)
      if (from == id) return to;
    // An id that names no direct part is kept as it is.
    return id;
  }
};

// Order is kept, since the position of an argument decides which side of the seam it is on.
Value renamed_ids(const Value& ids, const Renaming& renaming) {
  std::vector<Value> out;
  out.reserve(ids.size());
  for (const Value& a : ids.items()) out.emplace_back(renaming.map(a.as_int()));
  return Value::list(std::move(out));
}

// Ids are drawn parent first, then part by part. Copying group 7 with parts 3 and 4 when the
// counter stands at 10 gives 10, 11 and 12, and the record holds 7 to 10, 3 to 11 and 4 to 12.
Value instantiate_into(const Value& n, Counter& counter, std::vector<MapEntry>* record) {
  std::int64_t id = _next(counter);
  if (record) record->push_back(MapEntry{node_id(n), Value(id)});
  if (!is_group(n)) {
    Value copy = n;
    copy.set("id", id);
    return copy;
  }
  const Value& parts = n.get("parts");

  // Built entry by entry, so that nothing shared is copied only to be replaced.
  Renaming renaming;
  // All parts are copied before the entries of n are rebuilt, because `links` and `inputs` may
  // precede `parts` in the map and need the complete renaming.
  renaming.pairs.reserve(parts.size());
  std::vector<Value> new_parts;
  new_parts.reserve(parts.size());
  for (const Value& p : parts.items()) {
    const Value& node = p.get("node");
    Value made = instantiate_into(node, counter, record);
    // The new id is read here, since `made` is moved into its placed record below.
    renaming.pairs.emplace_back(node_id(node), node_id(made));
    std::vector<MapEntry> placed;
    placed.reserve(p.size());
    for (const MapEntry& e : p.entries())
      placed.push_back(e.key.matches("node") ? MapEntry{e.key, std::move(made)} : e);
    new_parts.push_back(Value::map(std::move(placed)));
  }

  std::vector<MapEntry> out;
  out.reserve(n.size() + 1);
  bool has_id = false;
  for (const MapEntry& e : n.entries()) {
    if (e.key.matches("id")) {
      out.push_back(MapEntry{e.key, Value(id)});
      has_id = true;
    } else if (e.key.matches("parts")) {
      out.push_back(MapEntry{e.key, Value::list(std::move(new_parts))});
    } else if (e.key.matches("links")) {
      std::vector<Value> links;
      links.reserve(e.value.size());
      for (const Value& edge : e.value.items()) {
        std::vector<Value> ends(edge.items().begin(), edge.items().end());
        // Only the first two elements of an edge are ids; further elements are carried over
        // untouched.
        for (std::size_t end = 0; end < 2 && end < ends.size(); ++end)
          ends[end] = Value(renaming.map(ends[end].as_int()));
        links.push_back(Value::list(std::move(ends)));
      }
      out.push_back(MapEntry{e.key, Value::list(std::move(links))});
    } else if (e.key.matches("inputs")) {
      std::vector<MapEntry> inputs;
      inputs.reserve(e.value.size());
      // The consumer in the key and its arguments are renamed together, or the copy would be wired
      // to parts of the source.
      for (const MapEntry& c : e.value.entries())
        inputs.push_back(
            MapEntry{Key(renaming.map(c.key.as_int())), renamed_ids(c.value, renaming)});
      out.push_back(MapEntry{e.key, Value::map(std::move(inputs))});
    } else {
      out.push_back(e);
    }
  }
  // A node that had no id entry gains one, so that the id drawn above is present on the copy.
  if (!has_id) out.push_back(MapEntry{Key("id"), Value(id)});
  return Value::map(std::move(out));
}

Value posed_point(const Value& point, std::int64_t k, bool flip) {
  // The point is returned in the form it came in, a vector or a list of two numbers.
  if (point.is_vec2()) return Value(posed(point.as_vec2(), k, flip));
  Vec2 v = posed(Vec2{point.at(0).as_number(), point.at(1).as_number()}, k, flip);
  return Value::list({Value(v.x), Value(v.y)});
}

void way_into(const Value& n, Vec2 at, std::int64_t id, std::vector<Value>& path, bool& found) {
  // The node is pushed before it is tested and popped again only when its subtree fails. On
  // success the pops are skipped, which leaves the chain from the outermost node to the target,
  // with positions summed along the way.
  path.push_back(placed_node(n, at));
  if (node_id(n) == id) {
    found = true;
    return;
  }
  for (const Value& p : n.get("parts").items()) {
    way_into(p.get("node"), add(at, pos_of(p)), id, path, found);
    if (found) return;
  }
  path.pop_back();
}

void blocks_into(const Value& n, Vec2 at, const Value& within, std::vector<Value>& out) {
  if (is_operator(n)) return;
  if (!is_group(n)) {
    out.push_back(Value::map({{"node", n}, {"pos", at}, {"within", within}}));
    return;
  }
  // A longer list is made for the parts and `within` itself is left alone, so siblings of this
  // group do not see it. Enclosing groups are listed outermost first.
  Value inner = within.pushed(n);
  for (const Value& p : n.get("parts").items())
    blocks_into(p.get("node"), add(at, pos_of(p)), inner, out);
}

// The depth-first walk of `visit` with an explicit stack, so that a long chain of
// seams read from outside cannot exhaust the call stack. Marks: 1 in progress, 2 done.
template <class HasNode, class ArgsOf, class MarkOf, class SetMark>
bool walk(std::int64_t start, HasNode has_node, ArgsOf args_of, MarkOf mark_of, SetMark set_mark) {
  struct Frame {
    std::int64_t id;
    // `next` is the index of the argument to enter next, so a frame resumes where it stopped once
    // an argument is finished.
    std::size_t next;
  };
  std::vector<Frame> stack;
  // 0: fail, 1: entered, 2: already finished.
  auto enter = [&](std::int64_t id) {
    if (!has_node(id)) return 0;
    std::int64_t mark = mark_of(id);
    // Meeting an id that is still in progress means a seam feeds itself through its arguments. An
    // id already done is merely shared, and is accepted without a second walk.
    if (mark == 1) return 0;
    if (mark == 2) return 2;
    set_mark(id, 1);
    stack.push_back(Frame{id, 0});
    return 1;
  };
  // A start that is already done leaves the stack empty, so the loop is skipped and the walk
  // succeeds.
  if (enter(start) == 0) return false;
  while (!stack.empty()) {
    std::int64_t id = stack.back().id;
    const Value& args = args_of(id);
    if (stack.back().next < args.size()) {
      // The index is advanced before `enter`, which may push a frame and move the stack's storage;
      // no reference into the stack is held across that call.
      std::int64_t arg = args.at(stack.back().next++).as_int();
      // On failure the ids on the stack stay marked 1, so a later walk with the same marks fails
      // when it reaches one of them.
      if (enter(arg) == 0) return false;
    } else {
      set_mark(id, 2);
      stack.pop_back();
    }
  }
  return true;
}

}  // namespace

// ---- counters ----------------------------------------------------------------------

std::int64_t _next(Counter& counter) {
  std::int64_t id = counter.next;
  // The counter saturates through `ids_after` instead of wrapping round to negative ids.
  counter.next = ids_after(id, 1);
  return id;
}

std::int64_t ids_after(std::int64_t next, std::int64_t by) {
  constexpr std::int64_t LARGEST = std::numeric_limits<std::int64_t>::max();
  // The room left is compared first, because `next + by` could overflow. `by` must not be
  // negative, or the subtraction itself could overflow.
  return next > LARGEST - by ? LARGEST : next + by;
}

Value placed_node(Value node, Vec2 pos) {
  return Value::map({{"node", std::move(node)}, {"pos", pos}});
}

// ---- kinds -------------------------------------------------------------------------

bool is_operator(const Value& n) { return n.has("law"); }
bool is_equality(const Value& n) { return law_is(n.get("law"), "="); }
bool is_variable(const Value& n) { return n.has("variable"); }
bool is_group(const Value& n) { return n.has("parts"); }
bool is_material(const Value& n) { return n.has("rgb") || n.has("asset"); }
bool is_transform(const Value& n) { return n.has("rotate"); }

bool moving(const Value& n) {
  if (!n.has("motion")) return false;
  // A bare motion has no entries besides `id` and `motion`; a node that also carries a colour or
  // parts does not count.
  for (const MapEntry& e : n.entries())
    if (!e.key.matches("id") && !e.key.matches("motion")) return false;
  return true;
}

// Defined by what is absent: a colour, tint or paint leaves a node a unit block. The empty value
// is no map and fails first.
bool is_unit_block(const Value& n) {
  if (!n.is_map()) return false;
  for (const char* key : {"law", "parts", "variable", "measure", "form", "rgb", "asset"})
    if (n.has(key)) return false;
  return true;
}

// ---- laws --------------------------------------------------------------------------

std::int64_t order(const Value& law) {
  // Any text counts as 1, "=" included, so callers that care test for equality first. Pairs add
  // up: a pair of two texts has order 2, and pairing that with a third text gives 3.
  if (law.is_string()) return 1;
  if (law.is_list()) return law.size() == 2 ? order(law.at(0)) + order(law.at(1)) : 0;
  if (reversed_law(law)) return order(law.get("forward"));
  return 0;
}

bool reversed_law(const Value& law) { return law.is_map() && law.has("forward"); }

std::string symbol(const Value& op) {
  const Value& law = op.get("law");
  // Equality comes first, since its law is text and would otherwise be shown as "+".
  if (law_is(law, "=")) return "=";
  std::int64_t k = order(law);
  if (reversed_law(law)) {
    if (k == 1) return "\u2212";
    if (k == 2) return "\u00f7";
    return "?";
  }
  if (k == 1) return "+";
  if (k == 2) return "\u00d7";
  if (k == 3) return "^";
  // The count of arrows starts at 2: order 4 is written with 2 after the arrow, order 5 with 3.
  if (k >= 4) return "\u2191" + std::to_string(k - 2);
  return "?";
}

Value effective_args(const Value& op, const Value& args) {
  // A seam with one side still free has fewer than two arguments and gives the empty value, as do
  // equality seams and nodes that are no seams.
  if (is_operator(op) && !is_equality(op) && args.is_list() && args.size() == 2) return args;
  return Value();
}

bool propagates(const Value& a, const Value& b) {
  if (!is_operator(a) || !is_operator(b) || is_equality(a) || is_equality(b)) return false;
  const Value& la = a.get("law");
  const Value& lb = b.get("law");
  // Only plain sums and plain products can be regrouped freely: (8 - 4) - 2 is 2 but 8 - (4 - 2)
  // is 6, and powers depend on grouping too.
  if (reversed_law(la) || reversed_law(lb)) return false;
  std::int64_t k = order(la);
  return k == order(lb) && k <= 2;
}

Value stacked(const Value& a, const Value& b) {
  if (!is_operator(a) || !is_operator(b) || is_equality(a) || is_equality(b)) return Value();
  const Value& la = a.get("law");
  const Value& lb = b.get("law");
  bool ra = reversed_law(la);
  bool rb = reversed_law(lb);
  // The orders of two forward laws add up: "+" on "+" gives order 2, a product, and a product with
  // "+" gives order 3. The result keeps everything else of a, its id included.
  if (!ra && !rb) return a.with("law", Value::list({la, lb}));
  // Two reversed laws stack only on the same port and up to order 2, so two subtractions make a
  // division. A forward law with a reversed one gives nothing.
  if (ra && rb && la.get("port") == lb.get("port") && order(la) + order(lb) <= 2) {
    Value law = Value::map({{"forward", Value::list({la.get("forward"), lb.get("forward")})},
                            {"port", la.get("port")}});
    return a.with("law", std::move(law));
  }
  return Value();
}

bool open_join(const Value& n) { return is_operator(n); }
Value open_form(const Value& n) { return is_operator(n) ? n : Value(); }

// ---- group wiring ------------------------------------------------------------------

std::int64_t output(const Value& parts, const Value& inputs) {
  // The output is the one part that no seam consumes. With parts 1, 2, 3 and inputs {2: [1, 3]},
  // parts 1 and 3 are marked as arguments and the output is 2.
  struct Part {
    std::int64_t id;
    bool equality;
    bool argument = false;
  };
  std::vector<Part> all;
  all.reserve(parts.size());
  for (const Value& p : parts.items()) {
    const Value& node = p.get("node");
    all.push_back(Part{node_id(node), is_equality(node)});
  }
  if (all.size() <= SMALL_GROUP) {
    for (const MapEntry& e : inputs.entries()) {
      std::int64_t consumer = e.key.as_int();
      auto it =
          std::find_if(all.begin(), all.end(), [&](const Part& p) { return p.id == consumer; });
      // An equality seam does not consume its sides: in a group with one, each side keeps its own
      // output, and two sides make the result 0.
      if (it != all.end() && it->equality) continue;
      for (const Value& a : e.value.items())
        for (Part& p : all)
          if (p.id == a.as_int()) p.argument = true;
    }
  } else {
    // Parts by id (stable: the first of equal ids stays first), for long chains.
    std::vector<std::size_t> by_id(all.size());
    for (std::size_t i = 0; i < by_id.size(); ++i) by_id[i] = i;
    std::stable_sort(by_id.begin(), by_id.end(),
                     [&](std::size_t a, std::size_t b) { return all[a].id < all[b].id; });
    auto first_of = [&](std::int64_t id) {
      // Because the sort is stable, this finds the same part as the scan above when ids repeat:
      // the first in the list.
      return std::lower_bound(by_id.begin(), by_id.end(), id,
                              [&](std::size_t i, std::int64_t v) { return all[i].id < v; });
    };
    for (const MapEntry& e : inputs.entries()) {
      auto consumer = first_of(e.key.as_int());
      if (consumer != by_id.end() && all[*consumer].id == e.key.as_int() && all[*consumer].equality)
        continue;
      for (const Value& a : e.value.items()) {
        std::int64_t arg = a.as_int();
        // Equal ids are adjacent in the index, so each part with this id is marked, as in the
        // scan.
        for (auto it = first_of(arg); it != by_id.end() && all[*it].id == arg; ++it)
          all[*it].argument = true;
      }
    }
  }
  std::int64_t found = 0;
  for (const Part& p : all) {
    if (p.equality || p.argument) continue;
    // Two different candidates mean there is no single output. The result 0 therefore covers both
    // none and several; a repeated id is no conflict.
    if (found != 0 && found != p.id) return 0;
    found = p.id;
  }
  return found;
}

// Links have no direction: the id may be at either end. Neighbours come in edge order, and one
// that is linked twice is listed twice.
Value neighbors(const Value& edges, std::int64_t id) {
  std::vector<Value> out;
  for (const Value& e : edges.items()) {
    if (e.at(0).as_int() == id)
      out.push_back(e.at(1));
    else if (e.at(1).as_int() == id)
      out.push_back(e.at(0));
  }
  return Value::list(std::move(out));
}

Value primary(const Value& edges) {
  std::vector<Value> out;
  // Edges with more than two elements are left out here, although `valid_links` accepts them.
  for (const Value& e : edges.items())
    if (e.size() == 2) out.push_back(e);
  return Value::list(std::move(out));
}

Value consumers(const Value& inputs) {
  std::vector<MapEntry> counts;
  std::unordered_map<std::int64_t, std::size_t> slot;
  for (const MapEntry& e : inputs.entries())
    for (const Value& a : e.value.items()) {
      // `slot` remembers where an id sits in `counts`, so the result lists arguments in order of
      // first use. Inputs {4: [1, 2], 5: [2, 3]} give {1: 1, 2: 2, 3: 1}; an id that nothing takes
      // is absent.
      auto [it, fresh] = slot.emplace(a.as_int(), counts.size());
      if (fresh)
        counts.push_back(MapEntry{Key(a.as_int()), Value(1)});
      else
        counts[it->second].value = Value(counts[it->second].value.as_int() + 1);
    }
  return Value::map(std::move(counts));
}

Value node_map(const Value& parts) {
  std::vector<MapEntry> out;
  out.reserve(parts.size());
  for (const Value& p : parts.items()) {
    const Value& node = p.get("node");
    out.push_back(MapEntry{Key(node_id(node)), node});
  }
  return Value::map(std::move(out));
}

bool visit(std::int64_t id, const Value& nodes, const Value& inputs, Value& marks) {
  // `marks` is read as well as written: ids finished by an earlier call are not walked again. Both
  // branches must leave the same marks behind.
  if (nodes.size() <= SMALL_GROUP)
    return walk(
        id, [&](std::int64_t n) { return nodes.has(n); },
        [&](std::int64_t n) -> const Value& { return inputs.get(n); },
        [&](std::int64_t n) { return marks.get(n).as_int(); },
        [&](std::int64_t n, int mark) { marks.set(n, mark); });

  // A long chain: hashed look-ups, and the marks written back once at the end.
  std::unordered_map<std::int64_t, const Value*> args_of;
  // The table points into `inputs` rather than copying the argument lists; `inputs` is not changed
  // during the walk.
  for (const MapEntry& e : inputs.entries()) args_of.emplace(e.key.as_int(), &e.value);
  std::unordered_map<std::int64_t, int> local;
  for (const MapEntry& e : marks.entries()) local.emplace(e.key.as_int(), e.value.as_int());
  std::vector<std::int64_t> fresh;  // ids marked for the first time, in order
  std::unordered_set<std::int64_t> node_ids;
  for (const MapEntry& e : nodes.entries())
    if (e.key.is_int()) node_ids.insert(e.key.as_int());
  auto has_node = [&](std::int64_t n) { return node_ids.count(n) != 0; };
  bool ok = walk(
      id, has_node,
      [&](std::int64_t n) -> const Value& {
        auto it = args_of.find(n);
        return it == args_of.end() ? empty_value() : *it->second;
      },
      [&](std::int64_t n) {
        auto it = local.find(n);
        return it == local.end() ? 0 : it->second;
      },
      [&](std::int64_t n, int mark) {
        // `emplace` keeps an existing mark, so a change from 1 to 2 goes through the iterator, and
        // the id enters `fresh` only the first time.
        auto [it, added] = local.emplace(n, mark);
        if (added)
          fresh.push_back(n);
        else
          it->second = mark;
      });
  std::vector<MapEntry> out;
  out.reserve(marks.size() + fresh.size());
  // Earlier marks keep their order and new ones follow as they were reached. They are written back
  // on failure too, as in the small case, where each mark is set at once.
  for (const MapEntry& e : marks.entries())
    out.push_back(MapEntry{e.key, Value(local[e.key.as_int()])});
  for (std::int64_t n : fresh) out.push_back(MapEntry{Key(n), Value(local[n])});
  marks = Value::map(std::move(out));
  return ok;
}

bool valid_links(const Value& parts, const Value& edges) {
  // The empty value counts as no links; another kind of value that is not a list is refused.
  if (!edges.is_list() && !edges.is_empty()) return false;
  std::unordered_set<std::int64_t> ids;
  for (const Value& p : parts.items()) ids.insert(node_id(p.get("node")));
  for (const Value& e : edges.items()) {
    // Elements after the two ends are allowed and not examined.
    if (e.size() < 2 || !e.at(0).is_int() || !e.at(1).is_int()) return false;
    std::int64_t a = e.at(0).as_int();
    std::int64_t b = e.at(1).as_int();
    // Both ends must be direct parts of this group, and a part cannot be linked to itself.
    if (a == b || !ids.count(a) || !ids.count(b)) return false;
  }
  return true;
}

bool valid_inputs(const Value& parts, const Value& inputs) {
  if (!inputs.is_map() && !inputs.is_empty()) return false;
  // Hashed look-ups keep this linear in the size of the group.
  std::unordered_map<std::int64_t, const Value*> nodes;
  // `emplace` reports a repeated id, which would make wiring by id ambiguous.
  for (const Value& p : parts.items())
    if (!nodes.emplace(node_id(p.get("node")), &p.get("node")).second) return false;
  std::unordered_map<std::int64_t, const Value*> args_of;
  for (const MapEntry& e : inputs.entries()) {
    if (!e.key.is_int()) return false;
    auto consumer = nodes.find(e.key.as_int());
    // Only seams take arguments, so a consumer must be an operator among the parts.
    if (consumer == nodes.end() || !is_operator(*consumer->second)) return false;
    // Fewer than two arguments are accepted: a seam may still have a free side.
    if (!e.value.is_list() || e.value.size() > 2) return false;
    for (const Value& a : e.value.items()) {
      if (!a.is_int()) return false;
      auto arg = nodes.find(a.as_int());
      // An equality seam may consume terms but may not be an argument itself.
      if (arg == nodes.end() || is_equality(*arg->second)) return false;
    }
    args_of[e.key.as_int()] = &e.value;
  }
  // The marks are shared by the walks from all parts, so each part is expanded once. Inputs {2:
  // [3], 3: [2]} fail: the walk from 2 enters 3 and meets 2 still in progress.
  std::unordered_map<std::int64_t, int> marks;
  auto has_node = [&](std::int64_t n) { return nodes.count(n) != 0; };
  auto args = [&](std::int64_t n) -> const Value& {
    auto it = args_of.find(n);
    return it == args_of.end() ? empty_value() : *it->second;
  };
  auto mark_of = [&](std::int64_t n) {
    auto it = marks.find(n);
    return it == marks.end() ? 0 : it->second;
  };
  auto set_mark = [&](std::int64_t n, int mark) { marks[n] = mark; };
  for (const Value& p : parts.items())
    if (!walk(node_id(p.get("node")), has_node, args, mark_of, set_mark)) return false;
  return true;
}

bool exposure_closed(std::int64_t id, const Value& closed, bool embedded) {
  // An entry of its own decides first, stored as a number or as a truth value. Without one, a root
  // is open and an embedded group closed, unless the map has a key 0, whose mere presence opens
  // the embedded groups that are not listed.
  if (closed.has(id)) {
    const Value& entry = closed.get(id);
    return entry.is_int() ? entry.as_int() != 0 : entry.as_bool();
  }
  return embedded && !closed.has(std::int64_t{0});
}

// ---- the model ---------------------------------------------------------------------

Value Model::unit(Color color) {
  Counter counter{next_id};
  Value block = Value::map({{"id", _next(counter)}, {"color", color}});
  // The advanced counter must be stored back, or the next block would get the same id.
  next_id = counter.next;
  return block;
}

Value Model::root(std::int64_t id) const { return by_id(roots, id); }

// ---- walks -------------------------------------------------------------------------

Value by_id(const Value& placed, std::int64_t id) {
  // Id 0 stands for no node, so it is not looked up. Only the top level of `placed` is searched,
  // and the placed record is returned with its position.
  if (id == 0) return Value();
  for (const Value& p : placed.items())
    if (node_id(p.get("node")) == id) return p;
  return Value();
}

Value group_by_id(const Value& n, std::int64_t id) {
  // A block or seam with this id gives the empty value: only groups are returned, and only groups
  // are searched.
  if (!is_group(n) || id == 0) return Value();
  if (node_id(n) == id) return n;
  for (const Value& p : n.get("parts").items()) {
    Value found = group_by_id(p.get("node"), id);
    if (found.size() != 0) return found;
  }
  return Value();
}

Value constituents(const Value& n) {
  // The empty value means n is no group; a group made of seams alone gives an empty list instead.
  if (!is_group(n)) return Value();
  std::vector<Value> out;
  for (const Value& p : n.get("parts").items())
    if (!is_operator(p.get("node"))) out.push_back(p.get("node"));
  return Value::list(std::move(out));
}

Value way_in(const Value& n, Vec2 at, std::int64_t id) {
  if (id == 0) return Value();
  std::vector<Value> path;
  bool found = false;
  way_into(n, at, id, path, found);
  // The last entry is the wanted node and positions are absolute: group 7 at (2, 1) with part 3 at
  // (1, 0) gives 7 at (2, 1), then 3 at (3, 1).
  return found ? Value::list(std::move(path)) : Value();
}

Value blocks(const Value& n, Vec2 at, const Value& within) {
  std::vector<Value> out;
  // `blocks_into` appends to this list, so anything that is no list is replaced by an empty one.
  blocks_into(n, at, within.is_list() ? within : Value::list(), out);
  return Value::list(std::move(out));
}

void unit_cells(const Value& n, Vec2 at, Value& out) {
  if (is_operator(n)) return;
  if (is_group(n)) {
    for (const Value& p : n.get("parts").items())
      unit_cells(p.get("node"), add(at, pos_of(p)), out);
    return;
  }
  // These nodes stand for a quantity that one cell cannot show, so the cell is reported as invalid
  // and transparent. It is still listed, which lets the caller know where it lies.
  if (n.has("measure") || n.has("variable") || n.has("form"))
    out.push(Value::map({{"pos", at}, {"color", Color{0, 0, 0, 0}}, {"invalid", true}}));
  else
    out.push(Value::map({{"pos", at}, {"color", material_pigment(n)}}));
}

// ---- copies ------------------------------------------------------------------------

Value instantiate(const Value& n, Counter& counter, Value* addresses) {
  if (!addresses) return instantiate_into(n, counter, nullptr);
  std::vector<MapEntry> record;
  Value copy = instantiate_into(n, counter, &record);
  // Several copies may share one address map: new entries are added to it, and a source id copied
  // twice points to its latest copy.
  if (addresses->size() == 0) {
    *addresses = Value::map(std::move(record));
  } else {
    for (MapEntry& e : record) addresses->set(std::move(e.key), std::move(e.value));
  }
  return copy;
}

// ---- poses -------------------------------------------------------------------------

Vec2 posed(Vec2 v, std::int64_t k, bool flip) {
  // The mirror comes before the turns, and the order matters. (1, 0) flipped and turned once
  // becomes (-1, 0), then (0, -1); turning first would give (0, 1).
  double x = flip ? -v.x : v.x;
  double y = v.y;
  for (std::int64_t i = quarter(k); i > 0; --i) {
    // One quarter turn takes (x, y) to (-y, x), so (2, 1) becomes (-1, 2). The new x is held aside
    // because y is overwritten first.
    double nx = -y;
    y = x;
    x = nx;
  }
  // Adding zero turns a negated zero into zero, so equal poses give equal records.
  return Vec2{x + 0.0, y + 0.0};
}

Value turned(const Value& n, std::int64_t k, bool flip) {
  Value copy = n;
  std::int64_t t = quarter(n.get("turn").as_int());
  // Mirroring reverses the sense of the turn already stored: a node at turn 1, flipped and turned
  // once more, ends at -1 + 1 = 0. Both terms are reduced first, so the sum stays small.
  copy.set("turn", quarter((flip ? -t : t) + quarter(k)));
  // The entry is written only when it is needed or already there, so a plain turn adds no `flip`
  // to a node without one.
  if (flip || n.has("flip")) copy.set("flip", n.get("flip").as_bool() != flip);
  if (n.has("motion")) {
    Value motion = n.get("motion");
    // The path is edited inside a copy of the motion, which is then stored back below; a motion
    // without a path is kept as it is.
    if (Value* path = motion.edit("path")) {
      std::vector<Value> points;
      points.reserve(path->size());
      for (const Value& point : path->items()) points.push_back(posed_point(point, k, flip));
      *path = Value::list(std::move(points));
    }
    copy.set("motion", std::move(motion));
  }
  if (is_group(n)) {
    std::vector<Value> parts;
    parts.reserve(n.get("parts").size());
    for (const Value& p : n.get("parts").items()) {
      Value placed = p;
      // Each nested node turns its own record and its place in the group turns with it. Ids do not
      // change, so links and inputs need no rewriting.
      placed.set("node", turned(p.get("node"), k, flip));
      placed.set("pos", posed(pos_of(p), k, flip));
      parts.push_back(std::move(placed));
    }
    copy.set("parts", Value::list(std::move(parts)));
  }
  return copy;
}

Pose between(const Value& from, const Value& to) {
  bool flip = from.get("flip").as_bool() != to.get("flip").as_bool();
  std::int64_t t = quarter(from.get("turn").as_int());
  // The inverse of the rule in `turned`: from turn 3 to turn 1 without a flip gives 1 - 3 = -2,
  // and 3 - 2 is 1. With a flip the stored turn is negated there, so it is added here. The result
  // may lie outside 0..3; `turned` and `posed` reduce it.
  std::int64_t turns = quarter(to.get("turn").as_int()) + (flip ? t : -t);
  return Pose{turns, flip};
}

}  // namespace tabrilo
