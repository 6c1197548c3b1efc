// motion_goal.cpp: the motion goal: its area, one lane per piece that must move, each
// piece hopping along its lane with two faded earlier poses and its path, and a tick in
// every lane that a moving root already serves.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "admission/bays.h"
#include "surface/drawing/faded.h"
#include "surface/drawing/goals.h"
#include "surface/drawing/render.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

constexpr Color AREA = hex_color("#f6f3ea");
constexpr Color AREA_MET = hex_color("#d9f0d8");
constexpr Color PATH = hex_color("#8fa3a0");
constexpr Color TICK = hex_color("#3d9a52");
constexpr double CYCLE = 1.4;            // seconds of one hop
constexpr double LANE_INSET = 0.2;       // table units each lane is shrunk by
constexpr std::int64_t MOST_LANES = 12;  // a goal asking for more still shows this many

// One lane in pixels and the piece that hops along it.
struct Lane {
  Rect r;           // the lane
  Value cells;      // the piece's [x, y] cells
  Vec2 extent;      // the piece's size, cells
  double unit = 0;  // pixels per cell

  Vec2 size() const { return {extent.x * unit, extent.y * unit}; }
  // The piece's top-left corner at hop time t in [0, 1].
  Vec2 corner(double t) const {
    Vec2 s = size();
    return {r.x + (r.w - s.x) * t, r.y + (r.h - s.y) * (1 - 0.9 * std::sin(std::numbers::pi * t))};
  }
};

Value cells_of(const Value& piece) {
  if (piece.get("shape").is_list() && piece.get("shape").size() != 0) return piece.get("shape");
  return Value::list({Value::list({0, 0})});
}

void draw_piece(Canvas& c, const Lane& lane, double t, double bob = 0) {
  Vec2 at = lane.corner(t);
  bool first = true;
  for (const Value& cell : lane.cells.items()) {
    Rect r = {at.x + cell.at(0).as_number() * lane.unit,
              at.y + cell.at(1).as_number() * lane.unit - (first ? bob : 0), lane.unit, lane.unit};
    tile(c, grown(r, -0.04 * lane.unit), VALUE_COLOR);
    first = false;
  }
}

void draw_path(Canvas& c, const Lane& lane) {
  Vec2 half = {lane.size().x / 2, lane.size().y / 2};
  std::vector<Vec2> points;
  for (int i = 0; i <= 12; ++i) {
    Vec2 p = lane.corner(i / 12.0);
    points.push_back({p.x + half.x, p.y + half.y});
  }
  c.draw_polyline(points, PATH, 2);
  Vec2 tip = points[12], from = points[11];
  double len = std::hypot(tip.x - from.x, tip.y - from.y);
  if (!(len > 0)) return;
  Vec2 u = {(tip.x - from.x) / len, (tip.y - from.y) / len}, n = {-u.y, u.x};
  double s = std::max(6.0, 0.12 * std::min(lane.r.w, lane.r.h));
  c.fill_polygon(
      std::vector<Vec2>{tip,
                        {tip.x - u.x * s + n.x * s * 0.5, tip.y - u.y * s + n.y * s * 0.5},
                        {tip.x - u.x * s - n.x * s * 0.5, tip.y - u.y * s - n.y * s * 0.5}},
      PATH);
}

}  // namespace

void draw_motion_goal(Toy& view, Drawing& d) {
  const Value goal = view.station().get("goal");
  const Rect where = view.motion_area();
  if (!has_area(where)) return;
  Canvas& c = d.canvas;
  const double u = view.scale_px;
  Vec2 corner = view.screen({where.x, where.y});
  Rect area = {corner.x, corner.y, where.w * u, where.h * u};
  // See-through: the bays of a station that also has cars stand in this area.
  Color fill = view.session->motion_goal_met() ? AREA_MET : AREA;
  c.fill_rounded(area, 12, with_alpha(fill, 0.6));
  c.stroke_rounded(area, 12, darken(fill, 0.15), 1.5);

  auto lanes = static_cast<std::int64_t>(std::trunc(goal.get("moving").as_number(1)));
  lanes = std::clamp<std::int64_t>(lanes, 1, MOST_LANES);
  std::int64_t moving = 0;
  for (const Value& r : view.model().roots.items())
    if (Toy::moving_in(r.get("node"))) ++moving;
  const Value pieces = view.station().get("pieces");
  double now = d.clock ? double(d.clock->monotonic_ms()) / 1000.0 : 0;
  double clock = std::fmod(now, CYCLE) / CYCLE;
  bool relative = goal.get("relative").as_bool();

  double width = area.w / double(lanes);
  for (std::int64_t k = 0; k < lanes; ++k) {
    Lane lane;
    lane.r = grown({area.x + width * double(k), area.y, width, area.h}, -LANE_INSET * u);
    Value piece = Value::map();
    if (pieces.size() != 0)
      piece = pieces.at(std::min<std::size_t>(std::size_t(k), pieces.size() - 1));
    lane.cells = cells_of(piece);
    lane.extent = shape_extent(Value::map({{"shape", lane.cells}}));
    lane.unit = std::min(lane.r.w / 2 / lane.extent.x, lane.r.h / 2 / lane.extent.y);

    draw_path(c, lane);
    Faded first(c, 0.25), second(c, 0.4);
    draw_piece(first, lane, 0);
    draw_piece(second, lane, 0.35);
    // A relative goal's piece moves inside itself: its first cell bobs twice a hop.
    double bob = relative ? 0.5 * lane.unit * std::abs(std::sin(2 * std::numbers::pi * clock)) : 0;
    draw_piece(c, lane, clock, bob);
    if (moving > k)
      centered(c, {lane.r.x + lane.r.w - 0.4 * u, lane.r.y, 0.4 * u, 0.4 * u}, "\u2713",
               std::max(15.0, 0.34 * u), TICK);
  }
}

}  // namespace tabrilo
