// tray.cpp: the key tray, the overlays that float above the table, key icons and the
// group result with its arrival burst.
#include "surface/drawing/tray.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "admission/slots.h"
#include "surface/drawing/frame.h"
#include "surface/drawing/goals.h"
#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/drawing/table_preview.h"
#include "surface/drawing/tones.h"
#include "surface/drawing/world_drawing.h"
#include "surface/view/layout.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr Color LIT_SLOT = hex_color("#ffe7a8");     // an active slot or tab
constexpr Color DELETE_FILL = hex_color("#f4dcd6");  // the deletion slot at rest
constexpr Color DELETE_LIT = hex_color("#eba99e");   // while a removal is previewed
constexpr Color REFUSAL = hex_color("#d9534f");      // the refusal mark
constexpr Color RECORDING = hex_color("#d9534f");    // the recording frame and trail
constexpr Color GLOW = hex_color("#7fd99a");         // a result's glow and ring
constexpr Color ARROW_INK = hex_color("#26474e");    // share and import arrows
constexpr Color FOLDER = hex_color("#f3dfae");       // a collection's folder
constexpr Color FOLDER_EDGE = hex_color("#c99a3c");
// The three dots of the second page tab in the sandbox, left to right.
constexpr Color DOT_COLORS[3] = {hex_color("#e0524a"), hex_color("#4fb366"), hex_color("#4a7fe0")};

Rect square_at(Vec2 c, double side) { return {c.x - side / 2, c.y - side / 2, side, side}; }

// The margin follows the smaller side and is equal all round: 0.12 of a 100 by 50 rectangle takes
// 6 px off each edge.
Rect shrunk_by(Rect r, double fraction) {
  double d = fraction * std::min(r.w, r.h);
  return grown(r, -d);
}

// Keeps the order of the geometry, on which draw_goal_flags relies when it takes a root's first
// face.
std::vector<Body> bodies_of(const Value& geometry) {
  std::vector<Body> out;
  out.reserve(geometry.size());
  for (const Value& g : geometry.items()) out.push_back(body_of(g));
  return out;
}

// The preview keeps into, or paints, this slot.
bool preview_fills(const Value& preview, std::int64_t slot) {
  return (preview.has("retain") && preview.get("retain").as_int() == slot) ||
         (preview.has("paint_key") && preview.get("paint_key").as_int() == slot);
}

// ---- page tabs ---------------------------------------------------------------------

void draw_page_tab(Toy& v, Drawing& d, std::size_t i) {
  Rect r = v.page_tabs[i];
  // A tab without area is not laid out at present and is skipped.
  if (!has_area(r)) return;
  bool current = std::int64_t(i) == v.page();
  box(d.canvas, d.styles, r, current ? LIT_SLOT : PAPER, 8, EDGE);
  bool sandbox = v.screen_mode() == "sandbox";
  // The text follows the tab's height within limits: 40 px gives 18, while 100 px stops at 24.
  double fs = std::clamp(r.h * 0.45, 10.0, 24.0);
  if (i == 0) {
    centered(d.canvas, r, "123", fs);
  } else if (i == 1 && sandbox) {
    // The width limits the radius too, so that three dots fit a narrow tab: 60 by 50 px gives 4.8,
    // with centres 13.44 px apart.
    double rad = std::min(r.h * 0.16, r.w * 0.08);
    for (int k = 0; k < 3; ++k)
      d.canvas.fill_disc({r.x + r.w / 2 + (k - 1) * rad * 2.8, r.y + r.h / 2}, rad, DOT_COLORS[k]);
  } else if (i == 2 && v.collections().size() > 0) {
    // Tested before the sandbox branch, so with collections present the third tab shows this sign
    // in any mode.
    centered(d.canvas, r, "\u2039", fs * 1.3);
  } else if (sandbox) {
    // Looks through eight slots from FIRST_RETAINED and draws the first filled key; when all eight
    // are empty the tab keeps its bare box.
    for (std::int64_t s = FIRST_RETAINED; s < FIRST_RETAINED + 8; ++s) {
      const Value& k = v.keys().get(s);
      if (k.size() == 0) continue;
      double side = r.h * 0.9;
      key_icon(v, d, square_at(center_of(r), side), k);
      break;
    }
  }
}

// ---- slots -------------------------------------------------------------------------

void draw_slot(Toy& v, Drawing& d, std::int64_t i) {
  Rect r = v.slots[std::size_t(i)];
  if (!has_area(r)) return;
  // The deletion slot is finished here and returns before the key lookup, so a key stored under
  // its number would not show.
  if (i == v.delete_slot()) {
    box(d.canvas, d.styles, r, v.preview.has("remove") ? DELETE_LIT : DELETE_FILL, 8, EDGE);
    delete_icon(d.canvas, r);
    return;
  }
  bool active = slot_active(v, i);
  box(d.canvas, d.styles, r, active ? LIT_SLOT : PAPER, 8, active ? hex_color("#e0b85a") : EDGE);
  // The preview may replace the stored key, so the slot shows the outcome before the finger is
  // lifted.
  Value k = slot_shows(v.preview, v.keys(), i);
  if (k.size() == 0) return;
  Rect inner = grown(r, -std::min(r.w, r.h) * 0.08);
  if (v.screen_mode() == "sandbox" && i < 10 && !k.has("surface")) {
    // The palette's digits show as the blocks they make.
    Rect sq = square_at(center_of(r), std::min(r.w, r.h) * 0.72);
    Color c = k.get("color").as_color(hex_color("#7ecbe0"));
    tile(d.canvas, sq, c);
    centered(d.canvas, sq, label(d.model, k), std::max(8.0, 0.42 * sq.w), ink_on(c));
  } else {
    key_icon(v, d, inner, k);
  }
  // Drawn after the icon so that the flag lies on top, with its foot at half the slot's height.
  if (k.get("goal").as_bool()) flag_mark(d.canvas, {r.x + 0.08 * r.w, r.y + r.h * 0.5}, 0.36 * r.h);
}

// ---- overlays ----------------------------------------------------------------------

void draw_goal_flags(Toy& v, Drawing& d, const std::vector<Body>& entries) {
  for (const Value& placed : v.model().roots.items()) {
    const Value& n = placed.get("node");
    if (!n.get("goal").as_bool()) continue;
    std::int64_t id = node_id(n);
    for (const Body& b : entries) {
      // The first face of the root carries the flag, and the break below keeps it to one flag for
      // a root.
      if (b.root != id || b.seam) continue;
      Rect r = screen_rect(d, b);
      // Foot offset and pole height are both 0.45 of a unit, so the pole's top meets the face's
      // top edge: at 60 px a unit both are 27 px.
      flag_mark(d.canvas, {r.x + 0.08 * r.w, r.y + 0.45 * v.scale_px}, 0.45 * v.scale_px);
      break;
    }
  }
}

void draw_recording(Toy& v, Drawing& d) {
  // A target of 0 means that nothing is being recorded.
  if (v.record_target == 0) return;
  std::int64_t target = v.record_target;
  Value target_node;
  for (const Value& placed : v.model().roots.items()) {
    // way_in serves as a membership test here: a non-empty answer means that the target is this
    // root or lies within it. The target may thus be a nested group, which group_by_id then
    // fetches.
    Value way = way_in(placed.get("node"), Vec2{}, target);
    if (way.size() > 0) {
      target_node = node_id(placed.get("node")) == target ? placed.get("node")
                                                          : group_by_id(placed.get("node"), target);
      break;
    }
  }
  Value framed = Value::list();
  for (const Value& g : v.geometry.items()) {
    std::int64_t id = node_id(g.get("node"));
    // A body belongs in the frame when its root is the target, when it is the target, or when it
    // lies inside the target's node. The last test is needed for a nested target, whose bodies
    // carry the id of the outer root.
    bool inside = g.get("root").as_int() == target || id == target ||
                  (target_node.size() > 0 && way_in(target_node, Vec2{}, id).size() > 0);
    if (inside) framed.push(g);
  }
  Rect frame = v.scope_frame(framed);
  // When no body was framed there may be no area, and then no frame is drawn.
  if (has_area(frame)) d.canvas.stroke_rounded(grown(frame, 4), 10, RECORDING, 3);
  // The path is stored relative to the start of the grab, so without a grab it cannot be placed,
  // and fewer than two points make no line.
  if (v.grab.size() == 0 || v.rec_path.size() <= 1) return;
  Vec2 start = v.grab.get("start").as_vec2();
  std::vector<Vec2> trail;
  // Offsets are in table units: (2, -1) at 50 px a unit from a start of (100, 100) lands at (200,
  // 50).
  for (const Value& p : v.rec_path.items())
    trail.push_back(
        {start.x + p.at(0).as_number() * v.scale_px, start.y + p.at(1).as_number() * v.scale_px});
  d.canvas.draw_polyline(trail, with_alpha(RECORDING, 0.8), 3);
  for (Vec2 p : trail) d.canvas.fill_disc(p, 3.5, RECORDING);
}

void draw_refusal(Toy& v, Drawing& d) {
  // A negative x marks that there is no refusal to show.
  if (v.refused.x < 0) return;
  refusal_mark(d, v.refused, refusal_opacity(v.flash));
}

void draw_hint(Toy& v, Drawing& d) {
  // A hint gives way as soon as something is grabbed.
  if (v.grab.size() > 0) return;
  const std::vector<Vec2>& points = v.hinted;
  double u = v.scale_px;
  // Two points give an arrow with the hand at its start, one point gives the hand alone, and other
  // counts give nothing. The arrow goes first so that the hand lies over it.
  if (points.size() == 2) hint_arrow(d.canvas, points[0], points[1], 0.3 * u, 6);
  if (points.size() == 1 || points.size() == 2) {
    HandPlace at = place_hand(v, points[0]);
    hand(d.canvas, at.tip, at.unit);
  }
}

void draw_carried(Toy& v, Drawing& d) {
  if (!v.grab.get("moving").as_bool()) return;
  Rect r = square_at(v.pointer, v.scale_px);
  // The deletion tool is tested first and returns, so it is shown as the bin whatever else the
  // grab or preview holds.
  if (v.grab.get("delete_tool").as_bool()) {
    delete_icon(d.canvas, r);
    return;
  }
  if (v.preview.has("retain") || v.grab.has("definition")) {
    // The definition may be empty, and then nothing is drawn at the pointer.
    Value held = v.definition();
    if (held.size() > 0) key_icon(v, d, r, held);
  }
}

// ---- icons -------------------------------------------------------------------------

void arrow_icon(Canvas& c, Rect sq, bool up) {
  double x = sq.x + sq.w / 2, top = sq.y + 0.12 * sq.h, bottom = sq.y + 0.7 * sq.h;
  double w = std::max(2.0, 0.09 * sq.w);
  Vec2 tip = up ? Vec2{x, top} : Vec2{x, bottom};
  Vec2 tail = up ? Vec2{x, bottom} : Vec2{x, top};
  // Screen y grows downwards, so the wings of an upward arrow lie at a larger y than its tip and
  // those of a downward arrow at a smaller one.
  double dir = up ? 1 : -1;
  c.draw_line(tail, tip, ARROW_INK, w);
  c.draw_line(tip, {x - 0.22 * sq.w, tip.y + dir * 0.22 * sq.w}, ARROW_INK, w);
  c.draw_line(tip, {x + 0.22 * sq.w, tip.y + dir * 0.22 * sq.w}, ARROW_INK, w);
  // The base line lies below the lower end of the shaft, 0.88 against 0.7 of the height, for both
  // directions.
  double base = sq.y + 0.88 * sq.h;
  c.draw_line({sq.x + 0.15 * sq.w, base}, {sq.x + 0.85 * sq.w, base}, ARROW_INK, w);
}

void zigzag_icon(Canvas& c, Rect sq) {
  std::vector<Vec2> pts;
  // Five points from 0.1 to 0.9 of the width: even ones low, odd ones high, so the line starts and
  // ends low.
  for (int k = 0; k <= 4; ++k)
    pts.push_back({sq.x + sq.w * (0.1 + 0.2 * k), sq.y + sq.h * (k % 2 ? 0.25 : 0.75)});
  c.draw_polyline(pts, INK, std::max(2.0, 0.1 * sq.w));
}

void folder_icon(Toy& v, Drawing& d, Rect sq, const Value& n) {
  Rect tab{sq.x, sq.y + 0.05 * sq.h, 0.4 * sq.w, 0.2 * sq.h};
  d.canvas.fill_rounded(tab, 3, FOLDER_EDGE);
  Rect body{sq.x, sq.y + 0.15 * sq.h, sq.w, 0.85 * sq.h};
  box(d.canvas, d.styles, body, FOLDER, 4, FOLDER_EDGE);
  std::vector<const MapEntry*> inside;
  for (const MapEntry& e : n.get("collection").entries()) inside.push_back(&e);
  // Sorting by the number of the key makes the four icons shown the four lowest keys, whatever
  // order the map yields. Pointers are sorted so that the values need not be copied.
  std::sort(inside.begin(), inside.end(),
            [](const MapEntry* a, const MapEntry* b) { return a->key.as_int() < b->key.as_int(); });
  Rect grid = grown(body, -0.06 * sq.w);
  // Two columns by two rows: k = 3 lands in the right column of the second row, and further keys
  // are not drawn. A folder inside a folder comes back here through key_icon, in a smaller cell.
  for (std::size_t k = 0; k < inside.size() && k < 4; ++k) {
    Rect cell{grid.x + (k % 2) * grid.w / 2, grid.y + (k / 2) * grid.h / 2, grid.w / 2, grid.h / 2};
    key_icon(v, d, cell, inside[k]->value);
  }
}

void steps_icon(Toy& v, Drawing& d, Rect sq, const Value& n) {
  const Value& list = n.get("acts");
  double k = double(list.size());
  // The list must not be empty, or this divides by zero; icon_at checks that before it calls.
  double w = sq.w / k;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Value& step = list.at(i);
    Rect cell{sq.x + double(i) * w, sq.y, w, sq.h};
    Rect pic = square_at(center_of(cell), std::min(cell.w, cell.h) * 0.9);
    // A step without a count fills its whole picture; a repeated one gives the lower 28 % to the
    // count.
    if (!step.has("times")) {
      icon_at(v, d, pic, step);
      continue;
    }
    const Value& acts = step.get("acts");
    // A single repeated act is shown as itself. Several are wrapped in a node that carries the
    // same variable, so that icon_at can lay them out as steps once more.
    Value shown =
        acts.size() == 1
            ? acts.at(0)
            : Value::map({{"id", node_id(step)}, {"variable", n.get("variable")}, {"acts", acts}});
    Rect upper{pic.x, pic.y, pic.w, pic.h * 0.72};
    icon_at(v, d, upper, shown);
    std::int64_t times = step.get("times").as_int();
    // A negative count has no number to show and appears as a question mark.
    std::string count = "\u00d7" + (times < 0 ? std::string("?") : std::to_string(times));
    centered(d.canvas, {pic.x, pic.y + pic.h * 0.72, pic.w, pic.h * 0.28}, count,
             std::max(7.0, pic.h * 0.24));
  }
}

void motion_icon(Canvas& c, Rect sq, const Value& motion) {
  const Value& path = motion.get("path");
  // Leaving here also guarantees that pts.back() below has a point to return.
  if (path.size() == 0) return;
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const Value& p : path.items()) {
    double x = p.at(0).as_number(), y = p.at(1).as_number();
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  // The floor of 0.5 keeps a path of one point from dividing by zero and a tiny motion from being
  // blown up. A path 4 by 2 units in a 50 px square is drawn at 10 px a unit.
  double extent = std::max({x1 - x0, y1 - y0, 0.5});
  double scale = 0.8 * sq.w / extent;
  Vec2 mid = center_of(sq);
  std::vector<Vec2> pts;
  for (const Value& p : path.items())
    pts.push_back({mid.x + (p.at(0).as_number() - (x0 + x1) / 2) * scale,
                   mid.y + (p.at(1).as_number() - (y0 + y1) / 2) * scale});
  double w = std::max(2.0, 0.07 * sq.w);
  if (pts.size() >= 2) c.draw_polyline(pts, INK, w);
  // The disc marks where the motion ends; for a path of one point it is the whole icon.
  c.fill_disc(pts.back(), std::max(2.5, 0.09 * sq.w), INK);
}

void mirror_icon(Canvas& c, Rect sq) {
  double x = sq.x + sq.w / 2;
  c.draw_dashed_line({x, sq.y + 0.05 * sq.h}, {x, sq.y + 0.95 * sq.h}, INK, 2, 4, 3);
  Color fill = hex_color("#7ecbe0");
  std::vector<Vec2> left = {{x - 0.08 * sq.w, sq.y + 0.2 * sq.h},
                            {x - 0.08 * sq.w, sq.y + 0.8 * sq.h},
                            {x - 0.42 * sq.w, sq.y + 0.8 * sq.h}};
  // The left triangle reflected in the dashed line: the same offsets with the opposite sign, and a
  // paler fill.
  std::vector<Vec2> right = {{x + 0.08 * sq.w, sq.y + 0.2 * sq.h},
                             {x + 0.08 * sq.w, sq.y + 0.8 * sq.h},
                             {x + 0.42 * sq.w, sq.y + 0.8 * sq.h}};
  c.fill_polygon(left, fill);
  c.fill_polygon(right, lighten(fill, 0.4));
}

void turn_icon(Canvas& c, Rect sq, std::int64_t rotate) {
  // The remainder of a negative number is negative in C++, hence the added 4 and second remainder:
  // -1 becomes 3, 6 becomes 2. A remainder of 0 is drawn as one quarter, so that there is an arc
  // to see.
  std::int64_t quarters = ((rotate % 4) + 4) % 4;
  if (quarters == 0) quarters = 1;
  Vec2 mid = center_of(sq);
  double radius = 0.36 * sq.w, w = std::max(2.0, 0.08 * sq.w);
  double start = -PI / 2;
  double end = start + double(quarters) * PI / 2 - (quarters == 4 ? 0.3 : 0.0);
  c.draw_arc(mid, radius, start, end, INK, w);
  for (std::int64_t q = 1; q <= quarters; ++q) {
    // An open head at the end of each quarter, pointing along the turn.
    double a = start + double(q) * PI / 2 - 0.05;
    Vec2 tip{mid.x + radius * std::cos(a), mid.y + radius * std::sin(a)};
    // The direction of growing angle, clockwise on the screen. The wings go back along it by h and
    // to either side by 0.6 h: 8 and 4.8 px in a 50 px square.
    Vec2 along{-std::sin(a), std::cos(a)};
    Vec2 out{std::cos(a), std::sin(a)};
    double h = 0.16 * sq.w;
    c.draw_line(tip, {tip.x - along.x * h + out.x * h * 0.6, tip.y - along.y * h + out.y * h * 0.6},
                INK, w);
    c.draw_line(tip, {tip.x - along.x * h - out.x * h * 0.6, tip.y - along.y * h - out.y * h * 0.6},
                INK, w);
  }
}

void challenge_icon(Toy& v, Drawing& d, Rect sq) {
  Rect car{sq.x, sq.y + 0.35 * sq.h, 0.5 * sq.w, 0.5 * sq.h};
  Rect engine{sq.x + 0.5 * sq.w, sq.y + 0.35 * sq.h, 0.5 * sq.w, 0.5 * sq.h};
  v.materials.draw(d.canvas, car, Value::map({{"asset", "carriage"}}), 0, 0);
  v.materials.draw(d.canvas, engine, Value::map({{"asset", "engine"}}));
  // Drawn last, so that the flag stands over the carriage in the left half.
  flag_mark(d.canvas, {sq.x + 0.2 * sq.w, sq.y + 0.4 * sq.h}, 0.38 * sq.h);
}

}  // namespace

namespace {

// Strict comparisons: rectangles that merely share an edge do not cover each other, so the hand
// may lie right beside a key.
bool covers(Rect a, Rect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// The edges count as inside here, unlike in covers.
bool holds(Rect r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace

// Collects the rectangles to keep clear, picks the one being pointed at as the target, and then
// tries fingertip positions on that target until the hand's whole box fits the window without
// covering another rectangle. Positions are tried from the nearest outwards, and a smaller hand is
// tried once the larger one has failed everywhere.
HandPlace place_hand(const Toy& v, Vec2 point) {
  const double u = v.scale_px;
  // The preferred place, with the tip just under the point: at 60 px a unit it is 10.2 px lower
  // with a hand unit of 9, which makes a hand of about 35 by 42 px.
  const HandPlace first = {{point.x, point.y + 0.17 * u}, 0.15 * u};
  // What the hand may not cover: the keys, tabs, panels and buttons, the machine's cells and
  // the bodies on the table; all but the one it points at.
  std::vector<Rect> things;
  for (const Rect& r : v.slots) things.push_back(r);
  for (const Rect& r : v.page_tabs) things.push_back(r);
  for (const Rect& r : v.context) things.push_back(r);
  for (Rect r : {v.home_rect, v.undo_rect, v.redo_rect, v.reset_rect, v.next_rect})
    things.push_back(r);
  std::vector<Rect> cells = machine_cells(v);
  things.insert(things.end(), cells.begin(), cells.end());
  for (const Value& g : v.geometry.items()) things.push_back(v.rect(g));
  // covers can hold for a rectangle without size that lies within the hand's box, so hidden keys
  // and buttons must go or they would block places that look free.
  things.erase(std::remove_if(things.begin(), things.end(),
                              [](const Rect& r) { return !(r.w > 0 && r.h > 0); }),
               things.end());

  // The hand stays on what it points at: the key or button under the point, or the machine
  // when the point is on it (its cells are then to be kept clear), else the body there.
  Rect machine{};
  if (has_area(v.machine_area())) {
    // The machine's area is in table units: its corner goes through the view's transform and its
    // size is multiplied by the scale.
    Rect a = v.machine_area();
    Vec2 c = v.screen({a.x, a.y});
    machine = {c.x, c.y, a.w * u, a.h * u};
  }
  // With nothing under the point the tip may move within a square of 0.6 units round it.
  Rect target = {point.x - 0.3 * u, point.y - 0.3 * u, 0.6 * u, 0.6 * u};
  bool on_machine = has_area(machine) && holds(machine, point);
  if (on_machine) target = machine;
  std::vector<Rect> others;
  // On the machine the target is settled already, so the thing under the point stays an obstacle.
  // Elsewhere the first match in the order of collection becomes the target, and a second one
  // under the same point is still kept clear.
  bool found = on_machine;
  for (const Rect& r : things) {
    if (!found && holds(r, point)) {
      target = r;
      found = true;
      continue;
    }
    others.push_back(r);
  }

  Vec2 room = v.size;
  auto fits = [&](const HandPlace& h) {
    Rect box = hand_box(h.tip, h.unit);
    // The box includes the ink outline, so no part of the hand may pass the window's edge.
    if (box.x < 0 || box.y < 0 || box.x + box.w > room.x || box.y + box.h > room.y) return false;
    for (const Rect& r : others)
      if (covers(box, r)) return false;
    return true;
  };
  // The fingertip anywhere on the target, nearest the point first, at the full size and
  // then smaller.
  std::vector<Vec2> tips;
  // Eight steps each way give 9 by 9 = 81 positions, the target's edges and corners among them.
  const int STEPS = 8;
  for (int i = 0; i <= STEPS; ++i)
    for (int j = 0; j <= STEPS; ++j)
      tips.push_back({target.x + target.w * j / STEPS, target.y + target.h * i / STEPS});
  // A stable sort keeps positions at equal distance in row order, so that the same layout gives
  // the same choice.
  std::stable_sort(tips.begin(), tips.end(), [&](Vec2 a, Vec2 b) {
    return std::hypot(a.x - point.x, a.y - point.y) < std::hypot(b.x - point.x, b.y - point.y);
  });
  // Size matters more than nearness: the 82 positions, the preferred one included, are tried at
  // one size before the next. That is at most 4 * 82 = 328 tests, each running over the obstacles.
  for (double size : {1.0, 0.8, 0.6, 0.45}) {
    HandPlace h = {first.tip, first.unit * size};
    if (fits(h)) return h;
    for (Vec2 tip : tips) {
      h.tip = tip;
      if (fits(h)) return h;
    }
  }
  // When nothing fits, the hand is shown at the preferred place in full size, even though it then
  // covers something or passes the window's edge.
  return first;
}

// ---- the tray ----------------------------------------------------------------------

Value slot_shows(const Value& preview, const Value& keys, std::int64_t slot) {
  // A slot the plan fills comes before a swap, and both come before the stored key. In a swap the
  // slot shows what the plan holds as prior.
  if (preview_fills(preview, slot)) return preview.get("definition");
  if (preview.has("swap") && preview.get("swap").as_int() == slot) return preview.get("prior");
  return keys.get(slot);
}

bool slot_active(const Toy& v, std::int64_t slot) {
  if (slot == v.selected_key || slot == v.lit_slot) return true;
  if (v.grab.has("slot") && v.grab.get("slot").as_int() == slot) return true;
  // A slot that the plan merely swaps is not lit by this test, though slot_shows already changes
  // its picture.
  return preview_fills(v.preview, slot);
}

// Fades with the flash and stops at 0.45: a full flash gives 1, half of it 0.5, and a tenth 0.45.
double refusal_opacity(double flash) { return std::max(flash / FLASH, 0.45); }

void refusal_mark(Drawing& d, Vec2 at, double opacity) {
  double unit = d.look.scale_px;
  // The ring widens a little as it fades: 0.4 units at full opacity, 0.4825 at 0.45.
  double radius = (0.55 - 0.15 * opacity) * unit;
  double w = std::max(3.0, 0.08 * unit);
  Color red = with_alpha(REFUSAL, opacity);
  // Near the window's edge the mark moves in, so that all of it shows.
  Vec2 room = d.canvas.size();
  double reach = radius + w / 2;
  auto inward = [reach](double x, double side) {
    // std::clamp needs a lower bound no greater than the upper one, so a window too narrow for the
    // mark gets it in the middle. With reach 30 and side 400, x = 10 moves to 30 and x = 395 to
    // 370.
    return side > 2 * reach ? std::clamp(x, reach, side - reach) : side / 2;
  };
  Vec2 c = {inward(at.x, room.x), inward(at.y, room.y)};
  d.canvas.draw_arc(c, radius, 0, 2 * PI, red, w);
  double s = radius * 0.5;
  d.canvas.draw_line({c.x - s, c.y - s}, {c.x + s, c.y + s}, red, w);
  d.canvas.draw_line({c.x - s, c.y + s}, {c.x + s, c.y - s}, red, w);
}

// Later calls paint over earlier ones: the facts lie at the bottom, then tabs and slots, then the
// flags, the recording, the marks and hints, and what the pointer carries. The refusal mark at the
// pointer comes last, or the carried icon would hide it. begin_kept and end_kept must stay paired
// round the tabs and slots alone.
void draw_tray(Toy& v, Drawing& d) {
  if (v.living()) draw_facts(v, d);
  d.canvas.begin_kept(KEPT_TRAY);
  for (std::size_t i = 0; i < v.page_tabs.size(); ++i) draw_page_tab(v, d, i);
  for (std::size_t i = 0; i < v.slots.size(); ++i) draw_slot(v, d, std::int64_t(i));
  d.canvas.end_kept();
  std::vector<Body> entries = bodies_of(v.geometry);
  draw_goal_flags(v, d, entries);
  draw_recording(v, d);
  draw_refusal(v, d);
  draw_hint(v, d);
  draw_carried(v, d);
  draw_refusal_ahead(v, d);
}

// ---- key icons ---------------------------------------------------------------------

void key_icon(Toy& v, Drawing& d, Rect r, const Value& n) {
  // In a living view a plain thing is drawn as such; transforms, records, variables and things
  // that contain variables go on to the icons below.
  if (v.living() && !is_transform(n) && !n.has("record") && !is_variable(n) &&
      variables(n).size() == 0) {
    draw_thing(v, d, shrunk_by(r, 0.12), n);
    return;
  }
  if (is_group(n) && n.get("surface").get("shape").as_string() == "path") {
    std::vector<PreviewEntry> laid = entries_in(r, n);
    Points at;
    double unit = 0;
    for (const PreviewEntry& e : laid) {
      if (e.body.seam) continue;
      at.push_back({node_id(e.body.node), center_of(e.preview_rect)});
      // Pixels per unit, taken from the last face with a width: a body 1 unit wide drawn 12 px
      // wide gives 12. The test avoids a division by zero.
      if (e.body.size.x > 0) unit = e.preview_rect.w / e.body.size.x;
    }
    // A layout without faces falls through to the general icons.
    if (!at.empty()) {
      draw_ribbon(d, n, at, unit);
      return;
    }
  }
  if (is_group(n) && variables(n).size() > 0) {
    std::vector<PreviewEntry> laid = entries_in(shrunk_by(r, 0.07 / 2), n);
    // Faces first and seams in a second pass, so that the seams lie on top of the faces they join.
    for (int pass = 0; pass < 2; ++pass)
      for (const PreviewEntry& e : laid) {
        if (e.body.seam != (pass == 1)) continue;
        // icon_at uses just 0.75 of its box, so the boxes are enlarged beforehand: a 40 px face
        // gets 46 and shows at 34.5 px, a 20 px seam gets 34 and shows at 25.5 px.
        double grow = pass == 0 ? 0.15 : 0.7;
        Rect pr = e.preview_rect;
        Rect big = {pr.x - pr.w * grow / 2, pr.y - pr.h * grow / 2, pr.w * (1 + grow),
                    pr.h * (1 + grow)};
        icon_at(v, d, big, e.body.node);
      }
    return;
  }
  icon_at(v, d, r, n);
}

// The first test that matches decides, so the order matters for a node with several of these
// fields: a record wins over the rest, and a node with both shape and parts passes the shape
// branch. What nothing claims is drawn as a face.
void icon_at(Toy& v, Drawing& d, Rect r, const Value& n) {
  Canvas& c = d.canvas;
  double side = 0.75 * std::min(r.w, r.h);
  Vec2 mid = center_of(r);
  Rect sq = square_at(mid, side);
  if (n.has("record")) {
    c.fill_disc(mid, 0.32 * side, RECORDING);
  } else if (n.has("shape") && !n.has("parts")) {
    // A value of 5 is passed to shape_outline, so a kind other than path, rect or ellipse is shown
    // with five corners.
    std::string_view kind = n.get("shape").as_string();
    if (kind == "path")
      zigzag_icon(c, sq);
    else
      shape_outline(c, sq, kind, Relation::rational(5), hex_color("#cfe8e6"), INK);
  } else if (n.has("share")) {
    arrow_icon(c, sq, true);
  } else if (n.has("import")) {
    arrow_icon(c, sq, false);
  } else if (n.has("flag")) {
    flag_mark(c, {sq.x + 0.3 * side, sq.y + side}, side);
  } else if (n.has("challenge")) {
    challenge_icon(v, d, sq);
  } else if (n.has("collection")) {
    folder_icon(v, d, sq, n);
  } else if (n.has("stop")) {
    c.fill_rect(square_at(mid, 0.56 * side), INK);
  } else if (is_variable(n) && n.get("acts").size() > 0) {
    steps_icon(v, d, sq, n);
  } else if (n.has("motion")) {
    motion_icon(c, sq, n.get("motion"));
  } else if ((n.get("flip").as_bool() || is_transform(n)) && acted_icon(d, sq, n)) {
  } else if (n.get("flip").as_bool()) {
    // Reached when acted_icon in the test above returned false; when it returns true it counts as
    // the icon and its branch is empty. A flip is tested before a plain transform, so a node that
    // is both shows the mirror.
    mirror_icon(c, sq);
  } else if (is_transform(n)) {
    turn_icon(c, sq, n.get("rotate").as_int());
  } else if (is_operator(n)) {
    seam(d, mid, side, false, symbol(n), false, false, n);
  } else {
    face(d, sq, n);
  }
}

// ---- group results -----------------------------------------------------------------

namespace {

// The distance from `r` to the nearest panel, page tab or key slot beside it.
double gap_around(const Toy& v, Rect r) {
  double gap = 1e9;
  auto consider = [&](Rect o) {
    // The panel may be in the list itself and is recognised by its equal coordinates; otherwise
    // the gap to itself, 0, would win.
    if (!has_area(o) || (o.x == r.x && o.y == r.y && o.w == r.w && o.h == r.h)) return;
    double dx = std::max({o.x - (r.x + r.w), r.x - (o.x + o.w), 0.0});
    double dy = std::max({o.y - (r.y + r.h), r.y - (o.y + o.h), 0.0});
    gap = std::min(gap, std::hypot(dx, dy));
  };
  for (Rect o : v.context) consider(o);
  for (Rect o : v.page_tabs) consider(o);
  for (Rect o : v.slots) consider(o);
  // With nothing else laid out this is still 1e9, which the caller's minimum turns into no limit.
  return gap;
}

}  // namespace

// The corner follows the table's scale with a floor: 60 px a unit gives 10.8, and small scales
// stay at 5.
void result_glow(Toy& v, Drawing& d, Rect r, Color color) {
  d.canvas.fill_rounded(r, std::max(5.0, 0.18 * v.scale_px), color);
}

// Draws the glow of an active panel and then the result's face. A root that has just arrived gets
// a burst instead, whose sizes all derive from the progress t and from room, the space between the
// square's centre and the panel's nearest edge.
void draw_group_result(Toy& v, Drawing& d, const Value& result, bool active) {
  Rect sq = result.get("rect").as_rect();
  Rect panel = result.get("bounds").as_rect();
  double u = v.scale_px;
  if (active) {
    // The glow spreads past the panel, but only half way to its neighbours.
    double t = v.flash > 0 ? 1 - v.flash / FLASH : 0.4;
    // At rest t is 0.4 and the glow reaches 0.1 units: 6 px at 60 px a unit, but 4 px when a
    // neighbour is 8 px away.
    double spread = std::min((0.06 + 0.1 * t) * u, gap_around(v, panel) / 2);
    result_glow(v, d, grown(panel, spread), with_alpha(GLOW, 0.3 * (1 - t)));
  }
  std::int64_t root = result.get("root").as_int();
  const Value& node = result.get("node");
  // A burst needs a listed root, time left on the arrival clock and no preview model, so a mere
  // preview does not set it off.
  bool arriving = !v.preview_model &&
                  std::find(v.arrivals.begin(), v.arrivals.end(), root) != v.arrivals.end() &&
                  v.arrival > 0;
  if (!arriving) {
    face(d, sq, node, 0, false);
    return;
  }
  // The burst keeps inside the value panel, whose edge lies only a little beyond the
  // result square: the square grows in from 0.62 of its size (just past its size, at
  // most to the panel's edge, and settles back), and a ring round it and the flying
  // squares spread from its edge to the panel's nearest edge.
  double t = std::clamp(1 - v.arrival / ARRIVAL, 0.0, 1.0);
  Vec2 mid = center_of(sq);
  double w = sq.w;
  // Held at 0 or above in case the square's centre lies outside the panel.
  double room = std::max(0.0, std::min({mid.x - panel.x, panel.x + panel.w - mid.x, mid.y - panel.y,
                                        panel.y + panel.h - mid.y}));
  // The sine gives the overshoot and is gone at the end: 0.62 at t = 0, 1.0525 at t = 0.5 and 1 at
  // t = 1.
  double grow = 0.62 + 0.38 * (1 - std::pow(1 - t, 3)) + 0.1 * std::sin(PI * t);
  // The cap is at least 1, so the square still reaches its own size in a tight panel. With w = 50
  // and room 27 the cap is 1.04, a side of 52 px.
  double side = w * std::min(grow, std::max(1.0, 2 * (room - 1) / w));
  double edge = side / 2;
  result_glow(v, d, square_at(mid, 2 * std::min(edge + 0.08 * w, room)),
              with_alpha(GLOW, 0.35 * (1 - t)));
  face(d, square_at(mid, side), node, 0, false);
  Color pig = shown_pigment(d.model, node);
  // Ten squares 36 degrees apart, turned by 0.3 radians so that none flies straight along an axis.
  for (int k = 0; k < 10; ++k) {
    double a = 0.3 + k * 36.0 * PI / 180;
    double s = std::min(0.16 * (1 - t) * w, std::max(0.0, room - edge));
    // s / sqrt(2) is half the diagonal of a flying square, so its corners stay within room in
    // whatever direction it flies.
    double far = room - s / std::sqrt(2.0);
    // An exponent below 1 makes the squares start fast and slow down: at t = 0.5 they have gone
    // about 0.62 of the way.
    double dist = edge + (far - edge) * std::pow(t, 0.7);
    Vec2 p{mid.x + dist * std::cos(a), mid.y + dist * std::sin(a)};
    if (s > 0.2) d.canvas.fill_rect(square_at(p, s), with_alpha(pig, pig.a * (1 - t)));
  }
  // The ring is the square's own rounded outline, spreading to the panel's edge.
  const double RING = 3;  // the ring's width, px
  // Half the ring's side, measured to the middle of its line. It starts just outside the square
  // and ends at room - 1.5, where the line's outer side meets the panel's nearest edge.
  double ring = std::min(room - RING / 2, edge + RING / 2 + (room - RING - edge) * t);
  // A ring no larger than its own line width would be a blot, so it is left out.
  if (ring > RING)
    d.canvas.stroke_rounded(square_at(mid, 2 * ring), std::max(5.0, 0.18 * v.scale_px),
                            with_alpha(GLOW, 1 - t), RING);
}

}  // namespace tabrilo
