/*
 * Turns a construction into a small grid picture by working its arithmetic on cells. units and
 * units_at recurse from a group's output through each operator's two inputs, and the step helpers
 * combine the operands' cells, marking in `out` those that no longer count. laid_out tries painted
 * copies, worked arithmetic, blocks as they lie, then the value's own unit cells, and normalises
 * the first that yields any. shown_picture recolours the units for the groups around them and lays
 * out again. Layouts keeps both results per pair.
 */
#include "surface/view/pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "admission/bays.h"
#include "admission/tools.h"
#include "model/toy_model.h"
#include "surface/view/palette.h"
#include "value/hash.h"

namespace tabrilo {

namespace {

Value cell(Vec2 pos, Color color, Value by, std::string_view out = "") {
  return Value::map({{"pos", pos}, {"color", color}, {"by", std::move(by)}, {"out", out}});
}

// An empty `out` means the cell is part of the value; taken, share and left cells may be carried
// along but the next step does not count them.
bool counted(const Value& c) { return c.get("out").as_string().empty(); }

Vec2 pos_of(const Value& c) { return c.get("pos").as_vec2(); }

Value moved(const Value& c, Vec2 d) {
  Vec2 p = pos_of(c);
  return c.with("pos", Vec2{p.x + d.x, p.y + d.y});
}

// c's producers followed by those of `other`.
Value adding(const Value& c, const Value& other) {
  Value by = c.get("by");
  for (const Value& id : other.get("by").items()) by.push(id);
  return c.with("by", by);
}

std::vector<Value> counted_of(const Value& cells) {
  std::vector<Value> out;
  for (const Value& c : cells.items())
    if (counted(c)) out.push_back(c);
  return out;
}

// Highest x + 1 and highest y + 1 of the cells.
Vec2 extent(const Value& cells) {
  Vec2 e{0, 0};
  for (const Value& c : cells.items()) {
    Vec2 p = pos_of(c);
    e.x = std::max(e.x, p.x + 1);
    e.y = std::max(e.y, p.y + 1);
  }
  return e;
}

// Rows of 3 and 2 join into one row, b at x 3 and 4. If either operand has a second row, b starts
// at 3.5 instead, half a cell clear of a.
Value sum_cells(const Value& a, const Value& b) {
  Vec2 ea = extent(a);
  bool one_row = ea.y <= 1;
  for (const Value& c : b.items()) one_row = one_row && pos_of(c).y == 0;
  double shift = ea.x + (one_row ? 0 : 0.5);
  Value out = a;
  for (const Value& c : b.items()) out.push(moved(c, {shift, 0}));
  return out;
}

// Each counted cell of b gets a whole copy of a, uncounted cells included, set `depth` rows below
// the last: 3 × 4 with a as one row fills rows 0 to 3.
Value product_cells(const Value& a, const std::vector<Value>& b) {
  double depth = extent(a).y;
  Value out = Value::list();
  for (std::size_t i = 0; i < b.size(); ++i)
    for (const Value& c : a.items()) out.push(adding(moved(c, {0, double(i) * depth}), b[i]));
  return out;
}

// Takes from the end of a: for 7 − 2, left is 5, so cells 0 to 4 stay counted and cells 5 and 6
// become taken, paired with cb 0 and 1. A result of zero or less has no picture.
Value difference_cells(const Value& a, const std::vector<Value>& ca, const std::vector<Value>& cb) {
  std::int64_t left = std::int64_t(ca.size()) - std::int64_t(cb.size());
  if (left <= 0) return Value::list();
  Value out = Value::list();
  for (const Value& c : a.items())
    if (!counted(c)) out.push(c);
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if (std::int64_t(i) < left) {
      out.push(ca[i]);
      continue;
    }
    out.push(adding(ca[i], cb[i - std::size_t(left)]).with("out", "taken"));
  }
  return out;
}

// cb must not be empty, which units_at checks first. For 7 ÷ 2, each is 3 and dealt is 6: cells 0
// to 2 fill row 0, cells 3 to 5 row 1, and cell 6 stands apart at x 3.5. Only row 0 keeps an empty
// `out`, so the result counts as 3.
Value quotient_cells(const std::vector<Value>& ca, const std::vector<Value>& cb) {
  std::size_t each = ca.size() / cb.size();
  if (each == 0) return Value::list();
  Value out = Value::list();
  std::size_t dealt = each * cb.size();
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if (i < dealt) {
      std::size_t share = i / each;
      Value c = adding(ca[i], cb[share]).with("pos", Vec2{double(i % each), double(share)});
      out.push(c.with("out", share == 0 ? "" : "share"));
    } else {
      Vec2 at{double(each) + 0.5, double(i - dealt)};
      out.push(ca[i].with("pos", at).with("out", "left"));
    }
  }
  return out;
}

// A plain group whose blocks lie in rows other than full rows of five keeps its shape.
Value plain_cells(const Value& n) {
  Value leaves = blocks(n);
  if (leaves.size() == 0) return Value();
  double lo_x = INFINITY, lo_y = INFINITY;
  for (const Value& b : leaves.items()) {
    Vec2 p = b.get("pos").as_vec2();
    lo_x = std::min(lo_x, p.x);
    lo_y = std::min(lo_y, p.y);
  }
  std::map<long, int> rows;
  long last = 0;
  for (const Value& b : leaves.items()) {
    long r = std::lround(b.get("pos").as_vec2().y - lo_y);
    ++rows[r];
    last = std::max(last, r);
  }
  if (last == 0) return Value();
  bool uneven = false;
  // rows[r] creates a missing row with count 0, so a gap is uneven too. The last row may be short:
  // rows of 5 and 3 return null, which sends units on to the arithmetic, while rows of 3 and 4
  // keep their shape.
  for (long r = 0; r < last; ++r) uneven = uneven || rows[r] != 5;
  if (!uneven) return Value();
  Value out = Value::list();
  for (const Value& b : leaves.items()) {
    Vec2 p = b.get("pos").as_vec2();
    const Value& node = b.get("node");
    out.push(cell({p.x - lo_x, p.y - lo_y}, material_pigment(node), Value::list({node_id(node)})));
  }
  return out;
}

}  // namespace

Value units(const Value& n) {
  if (is_group(n)) {
    if (set_out(n)) {
      Value kept = plain_cells(n);
      if (kept.is_list()) return kept;
    }
    return units_at(n, output(n.get("parts"), n.get("inputs")));
  }
  if (!is_unit_block(n) || is_material(n)) return Value::list();
  return Value::list({cell({0, 0}, material_pigment(n), Value::list({node_id(n)}))});
}

// Recurses through the inputs down to parts that are not operators, which units handles. An
// operand without counted cells empties its step, and so the steps built on it.
Value units_at(const Value& n, std::int64_t id) {
  const Value& part = by_id(n.get("parts"), id).get("node");
  if (part.size() == 0) return Value::list();
  if (!is_operator(part)) return units(part);
  const Value& args = n.get("inputs").get(id);
  if (is_equality(part) || args.size() != 2) return Value::list();
  Value a = units_at(n, args.at(0).as_int()), b = units_at(n, args.at(1).as_int());
  std::vector<Value> ca = counted_of(a), cb = counted_of(b);
  // The limit holds for every operator, not only ×: 20 by 20 counted cells make 400 and pass, 21
  // by 20 do not.
  if (ca.empty() || cb.empty() || std::int64_t(ca.size() * cb.size()) > PAIR_LIMIT)
    return Value::list();
  std::string s = symbol(part);
  if (s == "+") return sum_cells(a, b);
  if (s == "×") return product_cells(a, cb);
  if (s == "−") return difference_cells(a, ca, cb);
  if (s == "÷") return quotient_cells(ca, cb);
  return Value::list();
}

namespace {

bool near_whole(double v) { return std::fabs(v - std::round(v)) <= 0.01; }

// The copies of a value of painted pictures, five to a row.
Value copy_cells(const Value& value) {
  Value copies = appearance_copies(value);
  Value out = Value::list();
  std::size_t i = 0;
  for (const Value& copy : copies.items()) {
    Value c =
        cell({double(i % 5), double(i / 5)}, material_pigment(copy), Value::list({node_id(copy)}));
    c.set("asset", copy.get("surface"));
    c.set("quantity", double(material_quantity(copy)));
    out.push(c);
    ++i;
  }
  return out;
}

// The arithmetic picture without its taken cells; the first share stands out.
Value worked_cells(const Value& whole) {
  Value out = Value::list();
  bool shares = false;
  for (const Value& c : units(whole).items()) {
    std::string_view o = c.get("out").as_string();
    if (o == "taken") continue;
    shares = shares || o == "share";
    out.push(o == "left" ? c.with("color", REMAINDER).with("remainder", true) : c);
  }
  // The first share has the same empty `out` as an ordinary cell, so it is shaded only once
  // another share has been seen; 7 ÷ 1 gets no shade here.
  if (shares)
    for (std::size_t i = 0; i < out.size(); ++i) {
      std::string_view o = out.at(i).get("out").as_string();
      if (o == "share") out.set_at(i, out.at(i).with("shade", SHARE_SHADE));
      if (o.empty()) out.set_at(i, out.at(i).with("shade", FIRST_SHARE_SHADE));
    }
  return out;
}

// The unit blocks where they lie: on whole cells, or in rows of five.
Value lying_cells(const Value& whole) {
  Value occ = Value::list();
  unit_occurrences(whole, {0, 0}, occ);
  if (occ.size() == 0) return Value();
  for (const Value& o : occ.items())
    if (o.size() == 0 || !is_unit_block(o.get("node")) || is_material(o.get("node")))
      return Value();
  Vec2 first = occ.at(0).get("pos").as_vec2();
  bool whole_cells = true;
  std::map<std::pair<long, long>, int> taken;
  for (const Value& o : occ.items()) {
    Vec2 p = o.get("pos").as_vec2();
    double dx = p.x - first.x, dy = p.y - first.y;
    // The post-increment yields 0 on the first visit to a cell, so a second block on the same cell
    // ends the whole-cell reading, as does a block more than 0.01 off the first one's grid.
    if (!near_whole(dx) || !near_whole(dy) || taken[{std::lround(dx), std::lround(dy)}]++) {
      whole_cells = false;
      break;
    }
  }
  Value out = Value::list();
  if (whole_cells) {
    for (const Value& o : occ.items()) {
      Vec2 p = o.get("pos").as_vec2();
      const Value& node = o.get("node");
      out.push(cell({std::round(p.x - first.x), std::round(p.y - first.y)}, material_pigment(node),
                    Value::list({node_id(node)})));
    }
    return out;
  }
  // Rows by y rounded to halves, in increasing y.
  std::map<long, std::vector<const Value*>> rows;
  // Doubling before rounding puts y 1.0 and 1.2 under key 2, and 1.5 under key 3. The pointers
  // refer into occ, which must stay unchanged until the rows are read.
  for (const Value& o : occ.items()) rows[std::lround(o.get("pos").as_vec2().y * 2)].push_back(&o);
  if (rows.size() < 2) return Value();
  std::size_t r = 0;
  for (const auto& [key, row] : rows)
    if (++r < rows.size() && row.size() != 5) return Value();
  r = 0;
  for (auto& [key, row] : rows) {
    std::stable_sort(row.begin(), row.end(), [](const Value* a, const Value* b) {
      return a->get("pos").as_vec2().x < b->get("pos").as_vec2().x;
    });
    for (std::size_t col = 0; col < row.size(); ++col) {
      const Value& node = row[col]->get("node");
      out.push(
          cell({double(col), double(r)}, material_pigment(node), Value::list({node_id(node)})));
    }
    ++r;
  }
  return out;
}

}  // namespace

// The order of the tries is their priority. Positions from the first three are kept, halves
// included; only the fallback's are rounded and may be turned.
Value laid_out(const Value& whole, const Value& value) {
  Value cells = copy_cells(value);
  bool laid = cells.size() > 0;
  if (!laid && worked(whole)) {
    cells = worked_cells(whole);
    laid = cells.size() > 0;
  }
  if (!laid) {
    cells = lying_cells(whole);
    laid = cells.size() > 0;
  }
  if (!laid) {
    cells = Value::list();
    unit_cells(value, {0, 0}, cells);
  }
  if (cells.size() == 0 || cells.size() > PICTURE_CELL_LIMIT) return Value::map();
  double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
  for (const Value& c : cells.items()) {
    if (c.get("invalid").as_bool()) return Value::map();
    Vec2 p = pos_of(c);
    lo_x = std::min(lo_x, p.x);
    lo_y = std::min(lo_y, p.y);
    hi_x = std::max(hi_x, p.x);
    hi_y = std::max(hi_y, p.y);
  }
  // The 1 adds the last cell's own width: 7 ÷ 2 reaches from x 0 to 3.5 and y 0 to 1, so its span
  // is 4.5 by 2.
  Vec2 span{hi_x - lo_x + 1, hi_y - lo_y + 1};
  if (!laid) span = {std::round(span.x), std::round(span.y)};
  // A fallback column of 4 becomes a row of 4. Positions swap before the sort, which goes by final
  // place, and the span must swap with them.
  bool turn = !laid && span.y > span.x;
  std::vector<Value> out;
  out.reserve(cells.size());
  for (const Value& c : cells.items()) {
    Vec2 p = pos_of(c);
    Vec2 at{p.x - lo_x, p.y - lo_y};
    if (!laid) at = {std::round(at.x), std::round(at.y)};
    if (turn) at = {at.y, at.x};
    out.push_back(c.with("pos", at));
  }
  if (turn) span = {span.y, span.x};
  std::stable_sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
    Vec2 p = pos_of(a), q = pos_of(b);
    return p.y < q.y || (p.y == q.y && p.x < q.x);
  });
  return Value::map({{"cells", Value::list(std::move(out))}, {"span", span}});
}

namespace {

bool painted_rgb(const Value& n) { return n.has("surface") && rgb_color(n.get("surface")).a > 0; }

// The colour a unit shows inside the groups of `chain` (outermost first): a painted
// group is painted over as a whole, so the outermost paint decides, with its group's
// tint, else the unit's own pigment; the tints of the groups outside that add to it,
// innermost first.
Color shown_in(const Value& unit, const std::vector<const Value*>& chain) {
  // With A tinted around B painted around C painted, `outside` is 1: B's paint and tint, then A's
  // tint, while C plays no part. Without paint it is the chain's length, and the last loop runs
  // through every group.
  std::size_t outside = chain.size();
  for (std::size_t i = 0; i < chain.size(); ++i)
    if (painted_rgb(*chain[i])) {
      outside = i;
      break;
    }
  Color c = outside < chain.size()
                ? tinted(rgb_color(chain[outside]->get("surface")), *chain[outside])
                : material_pigment(unit);
  for (std::size_t i = outside; i-- > 0;) c = tinted(c, *chain[i]);
  return c;
}

// n with every unit block under a painted or tinted group of `chain` or of n given the
// colour it shows there as its own (its own paint and tint dropped); `changed` tells
// whether anything was.
Value recoloured(const Value& n, std::vector<const Value*>& chain, bool& changed) {
  // The chain grows by n on the way down and shrinks on the way up, so it is unchanged on return;
  // shown_picture relies on that to use it for a second walk.
  if (!is_group(n)) {
    bool under = std::any_of(chain.begin(), chain.end(),
                             [](const Value* g) { return g->has("tint") || painted_rgb(*g); });
    if (!under || !is_unit_block(n) || is_material(n) || n.get("surface").has("asset")) return n;
    changed = true;
    Value out = n.without("tint").with("color", shown_in(n, chain));
    if (n.get("surface").has("rgb")) out.set("surface", n.get("surface").without("rgb"));
    return out;
  }
  chain.push_back(&n);
  Value parts = Value::list();
  for (const Value& p : n.get("parts").items())
    parts.push(p.with("node", recoloured(p.get("node"), chain, changed)));
  chain.pop_back();
  return n.with("parts", parts);
}

}  // namespace

Value shown_picture(const Value& whole, const Value& value) {
  bool changed = false;
  std::vector<const Value*> chain;
  Value shown_whole = recoloured(whole, chain, changed);
  // The value is shown on the face of `whole`: its paint covers it too, and its tint
  // when the value does not carry that tint already.
  Value outer = Value::map();
  if (painted_rgb(whole)) outer.set("surface", whole.get("surface"));
  if (!value.has("tint") && whole.has("tint")) outer.set("tint", whole.get("tint"));
  // The chain holds a pointer, so `outer` must outlive the walk over the value, where it acts as
  // the outermost group.
  if (outer.size() > 0) chain.push_back(&outer);
  Value shown_value = recoloured(value, chain, changed);
  // `changed` covers both walks; null lets shown_layout reuse the plain layout instead of
  // computing the same one again.
  if (!changed) return Value();
  return laid_out(shown_whole, shown_value);
}

Layouts::Entry& Layouts::entry(const Value& whole, const Value& value) {
  std::uint64_t key = content_hash(whole) * 0x9e3779b97f4a7c15ull ^ content_hash(value);
  auto found = layouts_.find(key);
  if (found != layouts_.end()) return found->second;
  // Clearing destroys the entries, so a reference returned earlier is good only until a later miss
  // empties the table; a rehash alone leaves it valid.
  if (layouts_.size() > LAYOUT_LIMIT) layouts_.clear();
  return layouts_.emplace(key, Entry{laid_out(whole, value), Value(), false}).first->second;
}

const Value& Layouts::construction_layout(const Value& whole, const Value& value) {
  return entry(whole, value).layout;
}

const Value& Layouts::shown_layout(const Value& whole, const Value& value) {
  Entry& e = entry(whole, value);
  // has_shown marks the work as done whatever the result. An empty map from shown_picture is kept
  // as no picture, while null takes the plain layout.
  if (!e.has_shown) {
    Value shown = e.layout.size() > 0 ? shown_picture(whole, value) : Value();
    e.shown = shown.is_map() ? shown : e.layout;
    e.has_shown = true;
  }
  return e.shown;
}

}  // namespace tabrilo
