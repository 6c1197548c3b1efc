// coordinates.cpp: the board's extent and projection, the mapping between table units and
// screen pixels, and the hit tests for bodies, key slots, group results and buttons.
#include <algorithm>
#include <cmath>

#include "admission/bays.h"
#include "session/keys.h"
#include "surface/view/layout.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

// Grows each axis on its own and never shrinks, so the callers can apply it item by item in any
// order.
Vec2 widened(Vec2 half, double x, double y) { return {std::max(half.x, x), std::max(half.y, y)}; }

}  // namespace

// ---- extent and projection ---------------------------------------------------------

Vec2 Toy::world_extent() {
  const Model& m = model();
  // The living table starts at WORLD_HALF and grows to hold each block: half of its unit size plus
  // 0.2 of room makes the 0.7. The cap is applied last, so blocks far out stop enlarging the
  // table.
  if (living()) {
    Vec2 half = WORLD_HALF;
    for (const Value& b : standing_blocks().items()) {
      Vec2 c = b.get("center").as_vec2();
      half = widened(half, std::abs(c.x) + 0.7, std::abs(c.y) + 0.7);
    }
    half = {std::min(half.x, WORLD_HALF_CAP.x), std::min(half.y, WORLD_HALF_CAP.y)};
    return half;
  }
  Vec2 half = NATURAL_HALF;
  if (playable()) {
    for (const Body& b : project_scene(m.roots, m.folded))
      half = widened(half, std::abs(b.center.x) + b.size.x / 2 + 0.9,
                     std::abs(b.center.y) + b.size.y / 2 + 0.9);
    // A floor on the width that depends on the number of roots alone, wherever they lie: 20 roots
    // ask for a half width of at least 5.4.
    half.x = std::max(half.x, 0.22 * double(m.roots.size()) + 1);
  }
  for (const Value& goal : train_goal().items()) {
    Vec2 pos = goal.get("pos").as_vec2();
    // A goal without a shape counts as a unit square.
    Vec2 reach = {0.5, 0.5};
    if (goal.has("shape")) {
      Vec2 extent = shape_extent(goal);
      reach = {extent.x / 2, extent.y / 2};
    }
    half = widened(half, std::abs(pos.x) + reach.x + 0.4, std::abs(pos.y) + reach.y + 0.4);
  }
  // The machine and the motion goal stand on the table too, wherever the train put them.
  for (Rect panel : {machine_area(), motion_area()}) {
    // A panel with no area is taken as absent; its position must not widen the table.
    if (!(panel.w > 0 && panel.h > 0)) continue;
    // The extent is symmetric about the origin, so the farther edge decides: a panel from x = -6
    // to -4 needs a half width of 6.3.
    half = widened(half, std::max(std::abs(panel.x), std::abs(panel.x + panel.w)) + 0.3,
                   std::max(std::abs(panel.y), std::abs(panel.y + panel.h)) + 0.3);
  }
  return half;
}

Rect Toy::world_area() const {
  const double m = 0.14;
  return {-table_half.x + m, -table_half.y + m, 2 * (table_half.x - m), 2 * (table_half.y - m)};
}

bool Toy::living() const { return model().folded.has(std::int64_t(0)); }

// Gives each block of each root its own entry, of unit size and never a seam. `refresh` uses the
// list as the geometry while `living` holds, and `world_extent` reads the centers from it. An
// entry keeps the id of its root, and `within` is a list even where the block has none.
Value Toy::standing_blocks() const {
  Value out = Value::list();
  for (const Value& r : model().roots.items()) {
    std::int64_t root = r.get("node").get("id").as_int();
    for (const Value& b : blocks(r.get("node"), r.get("pos").as_vec2()).items())
      out.push(
          Value::map({{"node", b.get("node")},
                      {"root", Value(root)},
                      {"center", b.get("pos")},
                      {"size", Value(Vec2{1, 1})},
                      {"seam", Value(false)},
                      {"repeat", Value(0)},
                      {"within", b.get("within").is_list() ? b.get("within") : Value::list()}}));
  }
  return out;
}

// Rebuilds `geometry` from the model, so it has to run after a change to the roots or folds for
// `hit` to answer with current entries. The observations are refreshed before the scene is
// projected.
void Toy::refresh() {
  told.reset();
  Model& m = model();
  refresh_observations(m);
  if (living()) {
    geometry = standing_blocks();
  } else {
    std::vector<Body> bodies = project_scene(m.roots, m.folded);
    std::vector<Value> entries;
    entries.reserve(bodies.size());
    for (const Body& b : bodies) entries.push_back(body_value(b));
    geometry = Value::list(std::move(entries));
  }
  redraw();
}

// ---- mapping -----------------------------------------------------------------------

Vec2 Toy::screen(Vec2 p) const { return {origin.x + p.x * scale_px, origin.y + p.y * scale_px}; }

Vec2 Toy::world(Vec2 p) const {
  // Guards the division; without a positive scale every point maps to the origin.
  if (scale_px <= 0) return {};
  return {(p.x - origin.x) / scale_px, (p.y - origin.y) / scale_px};
}

// Scales the size and center to pixels and steps back half the size to the top left corner. The
// animation's shift is added after scaling, so it is in pixels, not table units.
Rect Toy::rect(const Value& g) const {
  Vec2 size_u = g.get("size").as_vec2();
  Vec2 c = screen(g.get("center").as_vec2());
  Vec2 shift = animated(g);
  double w = size_u.x * scale_px, h = size_u.y * scale_px;
  return {c.x - w / 2 + shift.x, c.y - h / 2 + shift.y, w, h};
}

// ---- hit tests ---------------------------------------------------------------------

Value Toy::hit(Vec2 p) const {
  // The index ties the two together: entry i of the placed rectangles and seams must describe
  // entry i of `geometry`. Seams are tried first, so a seam wins over the body it lies on.
  const Placed& shown = placed();
  const std::size_t count = shown.rects.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!shown.seams[i]) continue;
    Rect r = shown.rects[i];
    double dx = p.x - (r.x + r.w / 2), dy = p.y - (r.y + r.h / 2);
    // A round target slightly larger than the drawn token.
    double reach = r.w / 2 + 0.035 * scale_px;
    // Comparing squares spares the root. At 100 pixels per unit a token 24 wide is hit within 12 +
    // 3.5 = 15.5 pixels of its center.
    if (dx * dx + dy * dy <= reach * reach) return geometry.at(i);
  }
  // Runs from the last entry to the first, so the later of two overlapping bodies is hit. The test
  // before the decrement keeps the unsigned index from wrapping, also with no entries. A miss
  // answers an empty map, which `on_result` recognizes by its size of 0.
  for (std::size_t i = count; i-- > 0;)
    if (!shown.seams[i] && rect_contains(shown.rects[i], p)) return geometry.at(i);
  return Value::map();
}

std::int64_t Toy::key_at(Vec2 p) const {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (rect_contains(slots[i], p)) return std::int64_t(i);
  return -1;
}

// Answers at most one entry, the first result frontier of the selected root, unless that root is
// in `skip`. The list is empty while the table is living, nothing is selected or the context has
// fewer than three rectangles.
Value Toy::group_results(const std::vector<std::int64_t>& skip) const {
  Value out = Value::list();
  if (context.size() < 3 || living() || selected == 0) return out;
  const Rect panel = context[0];
  Model m = model();  // a copy shares the caches; the query leaves the view as it was
  for (const Value& f : result_frontiers(m).items()) {
    std::int64_t root = f.get("root").as_int();
    if (root != selected || std::find(skip.begin(), skip.end(), root) != skip.end()) continue;
    // The largest centered square, with a margin: a panel of 200 by 100 gives a side of 90, set in
    // by 55 and 5. The joint is the middle of its lower edge.
    double side = 0.9 * std::min(panel.w, panel.h);
    Rect square = {panel.x + (panel.w - side) / 2, panel.y + (panel.h - side) / 2, side, side};
    out.push(Value::map({{"root", Value(root)},
                         {"node", f.get("node")},
                         {"rect", Value(square)},
                         {"joint", Value(Vec2{square.x + side / 2, square.y + side})},
                         {"diameter", Value(0.23 * scale_px)},
                         {"bounds", Value(panel)}}));
    break;
  }
  return out;
}

// The square itself counts even over a body, but the margin of 0.2 units around it gives way to
// whatever `hit` finds there.
bool Toy::on_result(const Value& result, Vec2 p) const {
  Rect square = result.get("rect").as_rect();
  if (rect_contains(square, p)) return true;
  Rect margin = {square.x - 0.2 * scale_px, square.y - 0.2 * scale_px, square.w + 0.4 * scale_px,
                 square.h + 0.4 * scale_px};
  return rect_contains(margin, p) && hit(p).size() == 0;
}

bool Toy::fits_one_page() const { return is_station() && ::tabrilo::fits_one_page(keys()); }

// Answers the name of the button's target or action, or an empty string. The tests run in order
// and the first match wins, so where rectangles overlap the earlier one takes the point.
std::string Toy::button_at(Vec2 p) const {
  const std::string& mode = screen_mode();
  const bool home = mode == "home";
  // Leads one level up, not always home: a custom table returns to the sandbox, and the addition
  // and the stations to the challenges.
  if (!home && rect_contains(home_rect, p)) {
    if (mode == "custom") return "sandbox";
    if (mode == "addition" || is_station()) return "challenges";
    return "home";
  }
  if (home && rect_contains(notice_rect, p)) return "notice";
  if (home && rect_contains(speaker_rect, p)) return "music";
  // Screens without a playable table end in here, so the undo, redo, next and page rectangles are
  // not consulted for them.
  if (!playable()) {
    if (home) {
      for (std::string_view name : {"world", "sandbox", "challenges"})
        if (rect_contains(menu_button(name), p)) return std::string(name);
      return "";
    }
    if (mode == "challenges") {
      if (rect_contains(menu_button("addition"), p)) return "addition";
      for (const Value& id : station_order().items())
        if (rect_contains(menu_button(id.as_string()), p)) return std::string(id.as_string());
    }
    return "";
  }
  if (rect_contains(undo_rect, p)) return "undo";
  if (rect_contains(redo_rect, p)) return "redo";
  if (mode != "sandbox" && rect_contains(reset_rect, p)) return "reset";
  // The button answers only when there is somewhere to go; until the goal is reached `next` stays
  // empty and the point falls through to the page tabs.
  if (rect_contains(next_rect, p)) {
    std::string next;
    if (mode == "custom") {
      if (goal_ready()) next = "sandbox";
    } else if (is_station()) {
      if (goal_ready()) {
        // Stands for the last station, or one not in the order; otherwise the following station
        // replaces it. In an order of three, the second leads to the third and the third to the
        // challenges.
        next = "challenges";
        std::span<const Value> order = station_order().items();
        for (std::size_t i = 0; i < order.size(); ++i)
          if (order[i].as_string() == mode) {
            if (i + 1 < order.size()) next = std::string(order[i + 1].as_string());
            break;
          }
      }
    } else if (mode == "addition") {
      if (solved().get("addition").as_bool() && station_order().size() > 0)
        next = std::string(station_order().at(0).as_string());
    }
    if (!next.empty()) return next;
  }
  for (std::size_t i = 0; i < page_tabs.size(); ++i)
    if (rect_contains(page_tabs[i], p)) return "page:" + std::to_string(i);
  return "";
}

}  // namespace tabrilo
