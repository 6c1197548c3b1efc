// distribution.cpp: dealing a division out into equal rows, and the cells of a shape.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/nodes.h"
#include "model/separation.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Reading order: top row first, left to right within a row. Rows are gathered first so
// that the tolerance on "the same row" never has to be a sort order.
bool same_row(double a, double b) {
  // The tolerance is relative above 1 and fixed at 1e-9 below it: at y = 1000 two units may differ
  // by 1e-6 and still share a row.
  return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

void sort_reading(std::vector<Value>& units) {
  auto pos = [](const Value& u) { return u.get("pos").as_vec2(); };
  std::stable_sort(units.begin(), units.end(),
                   [&](const Value& a, const Value& b) { return pos(a).y < pos(b).y; });
  for (std::size_t start = 0; start < units.size();) {
    // Each unit is compared with the first of its row, not with its neighbour, so small
    // differences cannot add up and merge distant rows.
    std::size_t end = start + 1;
    while (end < units.size() && same_row(pos(units[start]).y, pos(units[end]).y)) ++end;
    std::stable_sort(units.begin() + static_cast<std::ptrdiff_t>(start),
                     units.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const Value& a, const Value& b) { return pos(a).x < pos(b).x; });
    start = end;
  }
}

// Units from..to-1 joined into one row; a row of several is shown closed.
Value dealt_row(const std::vector<Value>& units, std::size_t from, std::size_t to, Counter& counter,
                Value& closed) {
  std::vector<Value> nodes;
  nodes.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) nodes.push_back(units[i].get("node"));
  Value row = chained(nodes, counter);
  if (is_group(row)) closed.set(node_id(row), true);
  return row;
}

}  // namespace

// Appends the units under n in absolute positions. A part that is no plain unit, such as a measure
// or variable, leaves an empty map as a marker, and callers give up when they meet one; operators
// add nothing.
void unit_occurrences(const Value& n, Vec2 at, Value& out) {
  if (is_operator(n)) return;
  if (is_group(n)) {
    for (const Value& p : n.get("parts").items()) {
      Vec2 rel = p.get("pos").as_vec2();
      unit_occurrences(p.get("node"), Vec2{at.x + rel.x, at.y + rel.y}, out);
    }
    return;
  }
  if (n.has("measure") || n.has("variable") || n.has("form")) {
    out.push(Value::map());
    return;
  }
  out.push(placed_node(n, at));
}

// Deals only when the group's output is a reversed law of order 2 whose divisor measures a whole
// number of at least 1. Otherwise, or when the units are too few or not all plain, the answer is
// an empty Value and the model's roots stay as they are.
Value distribution(Model& model, std::int64_t root_id, Vec2 at, Counter& counter) {
  Value root = model.root(root_id);
  const Value& node = root.get("node");
  if (!is_group(node)) return Value();
  const Value& parts = node.get("parts");
  const Value& inputs = node.get("inputs");
  std::int64_t out = output(parts, inputs);
  Value seam = by_id(parts, out).get("node");
  const Value& law = seam.get("law");
  if (!is_operator(seam) || !reversed_law(law) || order(law) != 2) return Value();
  const Value& args = inputs.get(out);
  // A whole divided by itself would be dealt out and set aside at once: two owners.
  if (args.size() != 2 || args.at(0).as_int() == args.at(1).as_int()) return Value();
  Value whole = by_id(parts, args.at(0).as_int());
  Value divisor = by_id(parts, args.at(1).as_int());
  if (whole.size() == 0 || divisor.size() == 0) return Value();
  Rational k = measure(model, divisor.get("node"));
  if (k.empty() || k.d != 1 || k.n < 1) return Value();

  Value found = Value::list();
  unit_occurrences(whole.get("node"), whole.get("pos").as_vec2(), found);
  std::vector<Value> units(found.items().begin(), found.items().end());
  auto shares = static_cast<std::size_t>(k.n);
  if (units.size() < shares) return Value();
  for (const Value& u : units)
    if (u.size() == 0) return Value();
  sort_reading(units);

  Value closed = model.folded.is_map() ? model.folded : Value::map();
  // Seven units in three shares give q = 2: the rows take units 0-1, 2-3 and 4-5, and unit 6 is
  // left for the rest row.
  std::size_t q = units.size() / shares;
  std::vector<Value> placed;
  for (std::size_t g = 0; g < shares; ++g) {
    Value row = dealt_row(units, g * q, (g + 1) * q, counter, closed);
    // Centres the rows on `at`: three shares stand at -1, 0 and 1 pitches, two at -0.5 and 0.5.
    // The casts come before the subtraction because the unsigned difference would wrap for the
    // upper rows.
    double dy = (static_cast<double>(g) - static_cast<double>(shares - 1) / 2) * SHARE_PITCH;
    placed.push_back(placed_node(std::move(row), Vec2{at.x, at.y + dy}));
  }
  // The remainder stands to the right of the rows and the divisor to the left, so the two do not
  // land on the same point.
  if (shares * q < units.size()) {
    Value rest = dealt_row(units, shares * q, units.size(), counter, closed);
    placed.push_back(placed_node(std::move(rest), Vec2{at.x + DEALT_ASIDE, at.y}));
  }
  const Value& divisor_node = divisor.get("node");
  if (is_group(divisor_node)) closed.set(node_id(divisor_node), true);
  placed.push_back(placed_node(divisor_node, Vec2{at.x - DEALT_ASIDE, at.y}));

  return Value::map({{"parts", Value::list(std::move(placed))},
                     {"closed", std::move(closed)},
                     {"next_id", counter.next}});
}

// Gives a shape as sorted whole-number cells counted from its lowest x and y, so the same shape
// gives the same list wherever it stands and however its parts are ordered. Units at (2.5, 1) and
// (1.5, 1) become [0, 0] and [1, 0]. The list is empty when there are no units or one part is no
// plain unit.
Value shape_cells(const Value& n) {
  Value found = Value::list();
  unit_occurrences(n, Vec2{}, found);
  if (found.size() == 0) return Value::list();
  double x0 = 0, y0 = 0;
  bool first = true;
  for (const Value& u : found.items()) {
    if (u.size() == 0) return Value::list();
    Vec2 p = u.get("pos").as_vec2();
    // The first unit seeds the minimum; starting from the zeros would leave a shape lying wholly
    // at positive coordinates with an offset.
    x0 = first ? p.x : std::min(x0, p.x);
    y0 = first ? p.y : std::min(y0, p.y);
    first = false;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> cells;
  cells.reserve(found.size());
  for (const Value& u : found.items()) {
    Vec2 p = u.get("pos").as_vec2();
    cells.emplace_back(static_cast<std::int64_t>(std::llround(p.x - x0)),
                       static_cast<std::int64_t>(std::llround(p.y - y0)));
  }
  // Pairs sort by x and then y, and units that round to the same cell each keep their entry.
  std::sort(cells.begin(), cells.end());
  std::vector<Value> out;
  out.reserve(cells.size());
  for (auto [x, y] : cells) out.push_back(Value::list({x, y}));
  return Value::list(std::move(out));
}

}  // namespace tabrilo
