// goals.cpp: the train: the rail, the bays and the engine's bay with what each wants and
// whether it is filled, and the filled cars leaving once the station is solved.
#include "surface/drawing/goals.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "admission/bays.h"
#include "surface/drawing/faded.h"
#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

constexpr Color BAY_READY = hex_color("#a9dfb1");   // filled
constexpr Color BAY_WRONG = hex_color("#f2b8ae");   // something that does not fit stands in it
constexpr Color BAY_OPEN = hex_color("#f3f1e8");    // waiting
constexpr Color CELL_WRONG = hex_color("#d9534f");  // a shaped bay's cells, wrongly filled
constexpr Color CELL_OPEN = hex_color("#e3a13a");   // a shaped bay's cells, still open
constexpr Color TICK = hex_color("#3d9a52");        // the "✓" of a filled bay

constexpr double RAIL_DROP = 0.48;   // the rail runs this far below the first bay
constexpr double RAIL_REACH = 0.65;  // and reaches this far past the end bays
constexpr double RAIL_SIDE = 0.36;   // height of a rail segment
constexpr double NEAR_BAY = 0.26;    // a root this close stands in the bay
constexpr double CELL_SIDE = 0.92;   // a shaped bay's cell outline
constexpr double LABEL_BAND = 0.38;  // the band above a bay that tells its want
constexpr double FAINT = 0.25;       // opacity of the picture in an empty bay
constexpr double BAY_OPACITY = 0.6;

Rect centred(Vec2 c, double w, double h) { return {c.x - w / 2, c.y - h / 2, w, h}; }

bool inside(Rect outer, Rect r) {
  return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w &&
         r.y + r.h <= outer.y + outer.h;
}

// Something stands within NEAR_BAY of the bay without filling it.
bool crowded(Toy& toy, const Value& goal) {
  Vec2 at = goal.get("pos").as_vec2();
  for (const Value& r : toy.model().roots.items()) {
    Vec2 p = r.get("pos").as_vec2();
    if (std::hypot(p.x - at.x, p.y - at.y) <= NEAR_BAY) return true;
  }
  return false;
}

// A bay on screen: its square (or its shape's extent) and the band above it with its want.
struct BaySpot {
  Rect r, band;
  double fs = 0;  // the want's font size
};

BaySpot bay_spot(const Toy& toy, const Value& goal) {
  const double u = toy.scale_px;
  Vec2 extent = goal.has("shape") ? shape_extent(goal) : Vec2{BAY_SIDE, BAY_SIDE};
  BaySpot s;
  s.r = centred(toy.screen(goal.get("pos").as_vec2()), extent.x * u, extent.y * u);
  s.band = {s.r.x, s.r.y - WANT_RISE * u, s.r.w, LABEL_BAND * u};
  s.fs = std::max(15.0, 0.8 * s.band.h);
  return s;
}

void draw_bay(Toy& toy, Drawing& d, const Value& goal) {
  Canvas& c = d.canvas;
  const double u = toy.scale_px;
  const bool shaped = goal.has("shape");
  const Vec2 pos = goal.get("pos").as_vec2();
  const Vec2 at = toy.screen(pos);
  const bool ready = toy.goal_occupant(goal).size() != 0;
  const bool wrong = !ready && crowded(toy, goal);

  BaySpot spot = bay_spot(toy, goal);
  Rect r = spot.r;
  Color fill = ready ? BAY_READY : wrong ? BAY_WRONG : BAY_OPEN;
  // See-through, so the rail still runs under the bay.
  c.fill_rounded(r, 0.12 * u, with_alpha(fill, BAY_OPACITY));
  c.stroke_rounded(r, 0.12 * u, darken(fill, 0.22), 2);

  Rect band = spot.band;
  double fs = spot.fs;
  if (ready)
    centered(c, band, "\u2713", fs, TICK);
  else if (!shaped)
    centered(c, band, std::to_string(goal.get("quantity").as_int()), fs, INK);
  if (ready) return;

  if (shaped) {
    // The cells centred on the bay, as a piece of that shape stands when it fills it.
    double max_x = 0, max_y = 0;
    for (const Value& cell : goal.get("shape").items()) {
      max_x = std::max(max_x, cell.at(0).as_number());
      max_y = std::max(max_y, cell.at(1).as_number());
    }
    for (const Value& cell : goal.get("shape").items()) {
      Vec2 p = toy.screen(
          {pos.x + cell.at(0).as_number() - max_x / 2, pos.y + cell.at(1).as_number() - max_y / 2});
      c.stroke_rect(centred(p, CELL_SIDE * u, CELL_SIDE * u), wrong ? CELL_WRONG : CELL_OPEN, 2);
    }
    return;
  }
  Faded faint(c, FAINT);
  toy.materials.draw(faint, centred(at, u, u), Value::map({{"asset", goal.get("asset")}}), pos.x,
                     0);
}

}  // namespace

void draw_goals(Toy& toy, Drawing& d) {
  const Value& goals = toy.train_goal();
  if (goals.size() == 0) return;
  const Value& first = goals.at(0);
  const Value& last = goals.at(goals.size() - 1);
  double reach = RAIL_REACH;
  if (first.has("shape")) reach = std::max(reach, shape_extent(first).x / 2 + 0.1);
  Vec2 a = first.get("pos").as_vec2(), b = last.get("pos").as_vec2();
  Vec2 from = toy.screen({a.x - reach, a.y + RAIL_DROP});
  Vec2 to = toy.screen({b.x + RAIL_REACH, a.y + RAIL_DROP});
  track(d.canvas, from.x, to.x, from.y, RAIL_SIDE * toy.scale_px);
  for (const Value& goal : goals.items()) draw_bay(toy, d, goal);
}

void draw_departure(Toy& toy, Drawing& d) {
  if (!(toy.departure > 0)) return;
  double t = std::clamp(1 - toy.departure / DEPARTURE, 0.0, 1.0);
  double travel = toy.board.w * t * t;
  for (const Value& goal : toy.train_goal().items()) {
    Value occupant = toy.goal_occupant(goal);
    if (occupant.size() == 0) continue;
    Vec2 pos = goal.get("pos").as_vec2();
    Vec2 at = toy.screen(pos);
    Rect car = centred({at.x + travel, at.y}, toy.scale_px, toy.scale_px);
    if (!inside(toy.board, car)) continue;
    // A shaped bay's piece is its own load: it rides on the car as it stood in the bay, and
    // both go once either leaves the board.
    const bool shaped = goal.has("shape");
    std::vector<Body> piece;
    if (shaped && d.geometry)
      for (const Body& b : *d.geometry)
        if (b.root == node_id(occupant.get("node"))) piece.push_back(b);
    bool on_board = true;
    for (const Body& b : piece) {
      Rect r = screen_rect(d, b);
      on_board = on_board && inside(toy.board, {r.x + travel, r.y, r.w, r.h});
    }
    if (!on_board) continue;
    double loads = shaped ? 0 : quantity(toy.model(), occupant.get("node"));
    toy.materials.draw(d.canvas, car, Value::map({{"asset", goal.get("asset")}}), pos.x + 8 * t,
                       std::max(0.0, loads));
    render(d, piece, false, {travel, 0});
  }
}

// ---- the station's areas -----------------------------------------------------------

std::vector<StationArea> station_areas(Toy& toy) {
  std::vector<StationArea> out;
  if (!toy.is_station()) return out;
  const Value& goals = toy.train_goal();
  std::vector<std::int64_t> standing;  // roots that stand in a bay belong to it
  for (std::size_t i = 0; i < goals.size(); ++i) {
    const Value& goal = goals.at(i);
    BaySpot s = bay_spot(toy, goal);
    // The want's glyphs may stand taller than its band at a small scale.
    double mid = s.band.y + s.band.h / 2;
    double top = std::min(s.band.y, mid - 0.75 * s.fs + 0.34 * s.fs);
    Rect room = {s.r.x, top, s.r.w, s.r.y + s.r.h - top};
    out.push_back({"bay " + std::to_string(i), room});
    Vec2 at = goal.get("pos").as_vec2();
    for (const Value& r : toy.model().roots.items()) {
      Vec2 p = r.get("pos").as_vec2();
      if (std::hypot(p.x - at.x, p.y - at.y) <= NEAR_BAY)
        standing.push_back(node_id(r.get("node")));
    }
  }
  auto on_screen = [&](Rect t) {
    Vec2 a = toy.screen({t.x, t.y});
    return Rect{a.x, a.y, t.w * toy.scale_px, t.h * toy.scale_px};
  };
  if (has_area(toy.machine_area())) out.push_back({"machine", on_screen(toy.machine_area())});
  if (has_area(toy.motion_area())) out.push_back({"motion goal", on_screen(toy.motion_area())});
  for (const Value& r : toy.model().roots.items()) {
    std::int64_t id = node_id(r.get("node"));
    if (std::find(standing.begin(), standing.end(), id) != standing.end()) continue;
    Rect all{};
    bool any = false;
    for (const Value& g : toy.geometry.items()) {
      if (g.get("root").as_int() != id) continue;
      Rect b = toy.rect(g);
      all = any ? Rect{std::min(all.x, b.x), std::min(all.y, b.y),
                       std::max(all.x + all.w, b.x + b.w) - std::min(all.x, b.x),
                       std::max(all.y + all.h, b.y + b.h) - std::min(all.y, b.y)}
                : b;
      any = true;
    }
    if (any) out.push_back({"piece " + std::to_string(id), all});
  }
  return out;
}

}  // namespace tabrilo
