// board_items.cpp: laying station pieces and authored challenges out as board items and
// building them; the motion and work predicates; the phase of a motion.
#include <algorithm>
#include <cmath>
#include <vector>

#include "admission/bays.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// A piece may be a bare number or a list as well as a map. Without a shape it takes one cell,
// whatever its quantity.
Vec2 piece_extent(const Value& piece) {
  return piece.is_map() && piece.has("shape") ? shape_extent(piece) : Vec2{1, 1};
}

// The cells of a shape as positions.
std::vector<Vec2> cells_of(const Value& shape) {
  std::vector<Vec2> out;
  out.reserve(shape.size());
  for (const Value& c : shape.items())
    out.push_back(Vec2{c.at(0).as_number(), c.at(1).as_number()});
  return out;
}

// Builds a shape as a chain of unit blocks, one per cell, without reading its quantity. Other
// items become a single value node, or an empty Value when the quantity is out of range.
Value built_node(const Value& item, Counter& counter) {
  if (item.has("shape")) {
    std::vector<Vec2> cells = cells_of(item.get("shape"));
    std::vector<Value> units;
    units.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
      units.push_back(value_node(Relation::rational(1), counter));
    return chained(units, counter, cells);
  }
  double q = std::trunc(item.get("quantity").as_number());
  // The comparison is negated so that NaN fails it too, and never reaches the integer cast.
  if (!(std::abs(q) <= static_cast<double>(Relation::LIMIT))) return Value();
  return value_node(Relation::rational(static_cast<std::int64_t>(q)), counter);
}

}  // namespace

// ---- board items -------------------------------------------------------------------

Value laid_out(const Value& pieces, double top, std::int64_t per, double gap) {
  Value out = Value::list();
  // The step must be at least 1 or the loop would not advance, so a zero or negative per gives one
  // piece per row.
  std::size_t row_size = per > 0 ? static_cast<std::size_t>(per) : 1;
  const auto all = pieces.items();
  for (std::size_t start = 0; start < all.size(); start += row_size) {
    std::size_t end = std::min(all.size(), start + row_size);
    double width = 0, height = 1.0;
    bool shaped = false;
    for (std::size_t i = start; i < end; ++i) {
      Vec2 e = piece_extent(all[i]);
      // Gaps count only between pieces. Two unit pieces with gap 0.5 give width 2.5, so left
      // starts at -1.25 and their centres fall at -0.75 and 0.75.
      width += e.x + (i > start ? gap : 0);
      height = std::max(height, e.y);
      shaped = shaped || (all[i].is_map() && all[i].has("shape"));
    }
    // One shape is enough to lower the whole row, and the rows after it follow, since top carries
    // on.
    if (shaped) top += 0.7;
    double left = -width / 2;
    for (std::size_t i = start; i < end; ++i) {
      const Value& piece = all[i];
      Vec2 e = piece_extent(piece);
      Value item = Value::map({{"pos", Vec2{left + e.x / 2, top + height / 2}},
                               {"quantity", piece.is_map() ? piece.get("q") : piece}});
      // A shaped piece without q gets 0 here; built_node looks at the shape first and never reads
      // it.
      if (!item.get("quantity").is_number()) item.set("quantity", 0);
      if (piece.has("shape")) item.set("shape", piece.get("shape"));
      if (piece.has("paint")) item.set("asset", piece.get("paint"));
      out.push(std::move(item));
      left += e.x + gap;
    }
    top += height + 0.4;
  }
  return out;
}

// Items that build nothing are skipped, so the result can be shorter than the input and indices
// need not match.
Value built_items(const Value& items, Counter& counter) {
  Value out = Value::list();
  for (const Value& item : items.items()) {
    Value node = built_node(item, counter);
    // A quantity beyond what a value can hold builds nothing.
    if (node.size() == 0) continue;
    // Painting comes before the goal and motion marks, so that they are set on the node painted
    // returns.
    if (item.has("asset"))
      node = painted(node, Value::map({{"id", _next(counter)}, {"asset", item.get("asset")}}));
    if (item.get("goal").as_bool()) node.set("goal", true);
    if (item.has("moves")) {
      node.set("motion", SAMPLE_MOTION);
      // The second motion, on the first part, is what makes moves_within true: it wants motion on
      // the group and also inside it.
      if (item.get("moves").as_string() == "within" && is_group(node)) {
        Value* parts = node.edit("parts");
        Value* first = parts != nullptr ? parts->edit_at(0) : nullptr;
        Value* inner = first != nullptr ? first->edit("node") : nullptr;
        if (inner != nullptr) inner->set("motion", SAMPLE_MOTION);
      }
    }
    out.push(Value::map(
        {{"node", std::move(node)}, {"pos", item.get("pos")}, {"open", item.has("shape")}}));
  }
  return out;
}

// Cells count from 0, so the extent is the largest coordinate plus one: (0,0), (1,0), (2,0) give 3
// by 1. An empty shape gives 1 by 1.
Vec2 shape_extent(const Value& piece) {
  double x = 0, y = 0;
  for (const Value& c : piece.get("shape").items()) {
    x = std::max(x, c.at(0).as_number());
    y = std::max(y, c.at(1).as_number());
  }
  return Vec2{x + 1, y + 1};
}

// ---- predicates --------------------------------------------------------------------

bool moves(const Value& n) {
  if (n.has("motion")) return true;
  for (const Value& p : n.get("parts").items())
    if (moves(p.get("node"))) return true;
  return false;
}

// An operator answers for itself and its parts are not searched; equality and "+" do not count as
// work.
bool worked(const Value& n) {
  if (is_operator(n)) return !is_equality(n) && symbol(n) != "+";
  for (const Value& p : n.get("parts").items())
    if (worked(p.get("node"))) return true;
  return false;
}

bool moves_within(const Value& n) {
  if (!n.has("motion") || !is_group(n)) return false;
  for (const Value& p : n.get("parts").items())
    if (moves(p.get("node"))) return true;
  return false;
}

// ---- motion phase ------------------------------------------------------------------

double motion_phase(const Value& m, double now, double uptime) {
  // The floor of 0.2 also keeps a missing or zero period from dividing by zero.
  double period = std::max(m.get("period").as_number(), 0.2);
  bool paused = m.get("paused").as_bool();
  double phase;
  if (m.has("epoch")) {
    // A pause holds the stored phase, and a clock set back counts as no time passed. With phase
    // 0.5, period 2 and 5 seconds elapsed, the sum 3.0 wraps to 1.0.
    double elapsed = paused ? 0 : std::max(now - m.get("epoch").as_number(), 0.0);
    phase = std::fmod(m.get("phase").as_number() + elapsed / period, 2.0);
  } else {
    double time = paused ? m.get("since").as_number() / 1000 : uptime;
    phase = std::fmod(time / period, 2.0);
  }
  if (!std::isfinite(phase)) return 0;
  // fmod keeps the sign, so -0.5 becomes 1.5. A tiny negative can round up to exactly 2, which the
  // return turns into 0 to stay below 2.
  if (phase < 0) phase += 2;
  return phase < 2 ? phase : 0;
}

}  // namespace tabrilo
