// stroke.cpp: the path stroke that a path shape key draws over the table, one unit cell
// at a time.
#include <algorithm>
#include <cmath>
#include <vector>

#include "surface/input/gestures.h"

namespace tabrilo {

namespace {

struct Cell {
  std::int64_t x = 0, y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// An empty list becomes the single cell [0, 0], so the result is never empty and extend_stroke may
// call back() on it.
std::vector<Cell> cells_of(const Value& cells) {
  std::vector<Cell> out;
  for (const Value& c : cells.items()) out.push_back({c.at(0).as_int(), c.at(1).as_int()});
  if (out.empty()) out.push_back({0, 0});
  return out;
}

Value cells_value(const std::vector<Cell>& cells) {
  std::vector<Value> out;
  out.reserve(cells.size());
  for (const Cell& c : cells) out.push_back(Value::list({c.x, c.y}));
  return Value::list(std::move(out));
}

// Overlap with positive area; rectangles that only touch do not overlap.
bool overlaps(Rect a, Rect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect unit_square(Vec2 c, double shrink) {
  return {c.x - 0.5 + shrink, c.y - 0.5 + shrink, 1 - 2 * shrink, 1 - 2 * shrink};
}

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

Vec2 stroke_origin(Vec2 press, Rect area) {
  // In an area narrower than one cell the upper bound would fall below the lower, which std::clamp
  // forbids. For x = 0 and w = 0.6 both bounds become 0.5.
  double lo_x = area.x + 0.5, hi_x = std::max(lo_x, area.x + area.w - 0.5);
  double lo_y = area.y + 0.5, hi_y = std::max(lo_y, area.y + area.h - 0.5);
  return {std::clamp(press.x, lo_x, hi_x), std::clamp(press.y, lo_y, hi_y)};
}

bool stroke_cell_free(Vec2 center, Rect area, const Value& geometry) {
  // The small growth absorbs rounding at the area's edge; the shrunken square below lets a cell
  // lie flush against a body.
  Rect outer = grown(area, 0.001);
  Rect cell = unit_square(center, 0);
  if (cell.x < outer.x || cell.y < outer.y || cell.x + cell.w > outer.x + outer.w ||
      cell.y + cell.h > outer.y + outer.h)
    return false;
  Rect inner = unit_square(center, 0.01);
  for (const Value& g : geometry.items()) {
    Vec2 c = g.get("center").as_vec2(), s = g.get("size").as_vec2();
    if (overlaps(inner, {c.x - s.x / 2, c.y - s.y / 2, s.x, s.y})) return false;
  }
  return true;
}

Value extend_stroke(Value cells_in, Vec2 origin, Vec2 at, Rect area, const Value& geometry) {
  std::vector<Cell> cells = cells_of(cells_in);
  // Backing up never grows the stroke, so it stays possible at the limit: a full stroke
  // can still be drawn back.
  for (;;) {
    const Cell last = cells.back();
    Vec2 off{at.x - origin.x - static_cast<double>(last.x),
             at.y - origin.y - static_cast<double>(last.y)};
    // The limit is 0.6, not 0.5, so a pointer resting near a cell border does not flicker. At 0.61
    // the stroke steps on, leaving an offset of -0.39, and it steps back only once the pointer is
    // below 0.4. Each step also shortens the distance on its axis, so the loop ends.
    if (std::abs(off.x) <= 0.6 && std::abs(off.y) <= 0.6) break;
    Cell horizontal{last.x + sign(off.x), last.y}, vertical{last.x, last.y + sign(off.y)};
    bool h_wanted = std::abs(off.x) > 0.6, v_wanted = std::abs(off.y) > 0.6;
    std::vector<Cell> tries;
    // The axis with the larger offset is tried first and the other is the way round an obstacle.
    // An offset of (2.3, 0.8) tries x, then y; (2.3, 0.4) tries only x.
    if (std::abs(off.x) >= std::abs(off.y)) {
      if (h_wanted) tries.push_back(horizontal);
      if (v_wanted) tries.push_back(vertical);
    } else {
      if (v_wanted) tries.push_back(vertical);
      if (h_wanted) tries.push_back(horizontal);
    }
    bool taken = false;
    for (const Cell& next : tries) {
      if (cells.size() >= 2 && next == cells[cells.size() - 2]) {
        cells.pop_back();
        taken = true;
        break;
      }
      // This skips the candidate instead of ending the search, since the other axis may still be a
      // step back.
      if (cells.size() >= STROKE_LIMIT) continue;
      if (std::find(cells.begin(), cells.end(), next) != cells.end()) continue;
      Vec2 center{origin.x + static_cast<double>(next.x), origin.y + static_cast<double>(next.y)};
      if (!stroke_cell_free(center, area, geometry)) continue;
      cells.push_back(next);
      taken = true;
      break;
    }
    if (!taken) break;
  }
  return cells_value(cells);
}

Value stroke_record(const Value& cells, Vec2 origin) {
  std::vector<Cell> list = cells_of(cells);
  // Starting the bounds at 0 is right because the first cell is [0, 0]. Cells [0, 0], [1, 0], [2,
  // 0], [2, 1] span 0 to 2 and 0 to 1, so the centre is the origin plus (1, 0.5).
  std::int64_t lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
  for (const Cell& c : list) {
    lo_x = std::min(lo_x, c.x);
    hi_x = std::max(hi_x, c.x);
    lo_y = std::min(lo_y, c.y);
    hi_y = std::max(hi_y, c.y);
  }
  Vec2 center{origin.x + static_cast<double>(lo_x + hi_x) / 2,
              origin.y + static_cast<double>(lo_y + hi_y) / 2};
  return Value::map({{"cells", cells_value(list)}, {"center", center}});
}

}  // namespace tabrilo
