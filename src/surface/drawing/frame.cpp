// frame.cpp: composing the whole frame in its order, and the station map's world icons.
#include "surface/drawing/frame.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "surface/drawing/goals.h"
#include "surface/drawing/menu.h"
#include "surface/drawing/outline.h"
#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/drawing/table_preview.h"
#include "surface/drawing/tray.h"
#include "surface/drawing/world_drawing.h"
#include "surface/view/focus.h"
#include "surface/view/layout.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

constexpr Color GREYED = hex_color("#a9b7b4");
constexpr Color WARNING = hex_color("#d9534f");
constexpr Color SUCCESS = hex_color("#8fd3a0");
constexpr Color NEXT_FILL = hex_color("#d8f0da");
constexpr Color FOUND_FILL = hex_color("#fff1c9");
constexpr Color LIT_GLOW = hex_color("#ffd76a");
constexpr Color BOARD_FILL = hex_color("#f6f3ea");
constexpr Color DOT = hex_color("#c9c4b4");
constexpr Color SELECTION = hex_color("#4fae6b");
constexpr Color INVALID_WASH = hex_color("#e0524a");
constexpr Color LEFT_BLOCK = hex_color("#65c9df");
constexpr Color RIGHT_BLOCK = hex_color("#ffbd62");

std::vector<Body> bodies_of(const Value& geometry) {
  std::vector<Body> out;
  out.reserve(geometry.size());
  for (const Value& g : geometry.items()) out.push_back(body_of(g));
  return out;
}

// Keeps the order of `entries`, so the first body of the result is the root's first one in the
// scene.
std::vector<Body> of_root(const std::vector<Body>& entries, std::int64_t root) {
  std::vector<Body> out;
  for (const Body& b : entries)
    if (b.root == root) out.push_back(b);
  return out;
}

bool holds(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

Rect square_at(Vec2 c, double side) { return {c.x - side / 2, c.y - side / 2, side, side}; }

// ---- the top bar -------------------------------------------------------------------

void labelled(Drawing& d, Rect r, std::string_view text, Color fill, Color ink = INK) {
  if (!has_area(r)) return;
  box(d.canvas, d.styles, r, fill, 9, EDGE);
  // The text follows the button's height within limits: a 50 px button gets 21 px text, while one
  // under about 33 px high stays at 14.
  centered(d.canvas, r, text, std::clamp(0.42 * r.h, 14.0, 30.0), ink);
}

void top_bar(Toy& v, Drawing& d) {
  draw_home(d.canvas, d.styles, v.home_rect);
  history_icon(d.canvas, d.styles, v.undo_rect, true, v.past().size() > 0);
  history_icon(d.canvas, d.styles, v.redo_rect, false, v.future().size() > 0);
  // The sandbox shows no reset button, which is why `information_strip` starts from the home
  // button there.
  if (v.screen_mode() != "sandbox") labelled(d, v.reset_rect, "\u21bb", PAPER);
}

// The "!" of a failed save at the information strip's left end, over whatever shares it.
void save_mark(Toy& v, Drawing& d) {
  if (!v.save_failed()) return;
  Rect strip = information_strip(v);
  double fs = std::clamp(0.6 * strip.h, 16.0, 40.0);
  centered(d.canvas, {strip.x + 4, strip.y, fs * 0.8, strip.h}, "!", fs, WARNING);
}

// The discovery strip has no band of its own above the table and shares the top bar.
bool strip_in_bar(const Toy& v) { return v.board.y - (v.home_rect.y + v.home_rect.h + 4) < 26; }

// The right end of the next button, where its label stands when the discovery strip
// shares the button.
Rect next_label(const Toy& v) {
  Rect r = v.next_rect;
  // The label takes three targets or 180 px, whichever is more, but never more than the button's
  // own width.
  double w = std::min(r.w, std::max(3 * v.target, 180.0));
  return {r.x + r.w - w, r.y, w, r.h};
}

// The next button fills `next_rect`, which is what a press on it hits.
void next_button(Toy& v, Drawing& d, Color fill) {
  Rect r = v.next_rect;
  if (!has_area(r)) return;
  box(d.canvas, d.styles, r, fill, 9, EDGE);
  // The discovery strip is drawn after this button and may run over its left part, so in that case
  // the label moves to the right end that the strip leaves free.
  bool shared = v.screen_mode() == "addition" && strip_in_bar(v);
  Rect at = shared ? next_label(v) : r;
  centered(d.canvas, at, "\u2713  \u2192", std::clamp(0.42 * r.h, 14.0, 30.0));
}

// Draws one box per entry of DISCOVERIES, in a band of its own between the top bar and the table
// if that gap is at least 26 px, and otherwise inside the top bar between the buttons.
void discovery_strip(Toy& v, Drawing& d) {
  std::vector<bool> found = found_tokens(v);
  double band_top = v.home_rect.y + v.home_rect.h + 4, band = v.board.y - band_top;
  Rect strip;
  if (!strip_in_bar(v)) {
    double h = std::min(40.0, band);
    strip = {v.board.x, band_top + (band - h) / 2, v.board.w, h};
  } else {
    strip = information_strip(v);
    // The "!" of a failed save takes at most 4 + 0.8 * 40 = 36 px at this end, so moving the strip
    // by 40 px clears it.
    if (v.save_failed()) strip = {strip.x + 40, strip.y, std::max(0.0, strip.w - 40), strip.h};
    // Once "addition" is solved the next button is on screen, and the strip must stop 4 px before
    // its label.
    if (v.solved().has("addition")) strip.w = std::max(0.0, next_label(v).x - strip.x - 4);
    strip = grown(strip, -6);
  }
  double count = double(DISCOVERIES.size());
  // Boxes shrink from 44 px until all of them fit the strip's width, and the row is then centred
  // in it.
  double w = std::min(44.0, strip.w / count);
  double h = std::min(strip.h, 40.0);
  // Too small a strip draws nothing. This also catches the negative sizes that shrinking by 6 px
  // can leave, and keeps the box width `w - 4` from going below zero.
  if (w < 4 || h < 4) return;
  double x = strip.x + (strip.w - w * count) / 2, y = strip.y + (strip.h - h) / 2;
  for (std::size_t i = 0; i < DISCOVERIES.size(); ++i, x += w) {
    Rect r = {x + 2, y, w - 4, h};
    std::string_view t = DISCOVERIES[i];
    // The glow goes down before the box, so that only its edge shows around the token just lit.
    if (t == v.lit_token) result_glow(v, d, grown(r, 4), with_alpha(LIT_GLOW, 0.7));
    box(d.canvas, d.styles, r, found[i] ? FOUND_FILL : PAPER, 6, found[i] ? LIT_GLOW : EDGE);
    centered(d.canvas, r, t, std::min(h, w) * 0.55, found[i] ? INK : GREYED);
  }
}

// ---- the table ---------------------------------------------------------------------

void table(Toy& v, Drawing& d) {
  box(d.canvas, d.styles, v.board, BOARD_FILL, 14, EDGE);
  // The floor of 1 px keeps the grid's pitch positive at a very small scale.
  double pitch = std::max(1.0, 1.33 * v.scale_px);
  d.canvas.fill_dot_grid({v.board.x + pitch / 2, v.board.y + pitch / 2},
                         {v.board.x + v.board.w, v.board.y + v.board.h}, pitch, 1, DOT);
}

// The bay a root stands in as a carriage or the engine, or an empty map.
Value quantity_bay(Toy& v, std::int64_t root) {
  // Looks for the first goal without a "shape" whose occupant is this root. Shaped goals are
  // passed over because `constructions` paints the bay's "asset" onto the root it finds here,
  // while a root in a shaped bay keeps its own look.
  for (const Value& goal : v.train_goal().items()) {
    if (goal.has("shape")) continue;
    if (node_id(v.goal_occupant(goal).get("node")) == root) return goal;
  }
  return Value::map();
}

// The root fills some bay, shaped or not.
bool in_bay(Toy& v, std::int64_t root) {
  for (const Value& goal : v.train_goal().items())
    if (node_id(v.goal_occupant(goal).get("node")) == root) return true;
  return false;
}

void wash(Drawing& d, const std::vector<Body>& entries, Color c) {
  for (const Body& b : entries) {
    Rect r = screen_rect(d, b);
    // A radius of half the width makes the wash round over a seam; a face gets slightly rounded
    // corners.
    d.canvas.fill_rounded(r, b.seam ? r.w / 2 : std::max(2.0, 0.15 * r.w), c);
  }
}

// The outline of a selected body, 4 px outside it: round a seam; round a face with the
// lip under it and the seams that sit on its edges, so it never cuts across them.
void selection_outline(Drawing& d, const Body& b, const std::vector<Body>& entries) {
  const double AWAY = 4, WIDTH = 3;
  Rect r = screen_rect(d, b);
  if (b.seam) {
    Rect sel = grown(r, AWAY);
    d.canvas.stroke_rounded(sel, sel.w / 2, SELECTION, WIDTH);
    return;
  }
  std::vector<RoundedRect> shapes;
  Rect sel = grown(r, AWAY);
  // The lip hangs below the face's rectangle, so only the height grows.
  sel.h += LIP * r.w;
  shapes.push_back({sel, 8});
  for (const Body& s : entries) {
    if (!s.seam) continue;
    Rect disc = screen_rect(d, s);
    Vec2 c = center_of(disc);
    double radius = disc.w / 2;
    // `dx` and `dy` measure how far the seam's centre lies outside the face, and are 0 within its
    // span. For a face from x = 100 to 150 and a seam of radius 16 level with it, a centre at 155
    // gives 5, within the limit of 8, and joins the outline; a centre at 160 gives 10 and is left
    // out.
    double dx = std::max({r.x - c.x, 0.0, c.x - (r.x + r.w)});
    double dy = std::max({r.y - c.y, 0.0, c.y - (r.y + r.h)});
    if (std::hypot(dx, dy) > 0.5 * radius) continue;  // not on this face's edge
    shapes.push_back({grown(disc, AWAY), radius + AWAY});
  }
  // Stroking the union gives one line around the face and its seams, where separate strokes would
  // cross each other.
  stroke_union(d.canvas, shapes, SELECTION, WIDTH);
}

// One kept part for as long as it lives.
class Kept {
 public:
  // The destructor ends the part, so it is closed on every way out of a scope, including the
  // `continue` statements in `constructions`. A copy would end the same part twice, hence the
  // deleted copy operations.
  Kept(Canvas& canvas, int slot) : canvas_(canvas) { canvas_.begin_kept(slot); }
  ~Kept() { canvas_.end_kept(); }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

 private:
  Canvas& canvas_;
};

// Draws in two passes: first the committed roots, each in its own kept part and placed as the
// preview would have them, then in one more part whatever the preview, the hand or a departing
// train lays over them.
void constructions(Toy& v, Drawing& d, const std::vector<Body>& present) {
  const Value& preview = v.preview;
  std::vector<std::int64_t> skipped = left_out(v);
  const Model& m = v.model();
  // The scene: the remaining roots plus the parts the preview would put in their place.
  Value extra = Value::list();
  // The folded set of the model holds unless the preview or its plan brings its own.
  Value closed = m.folded;
  const bool removal = preview.has("remove");
  if (preview.has("parts")) {
    extra = preview.get("parts");
    if (preview.has("closed")) closed = preview.get("closed");
  } else if (removal) {
    extra = preview.get("plan").get("parts");
    if (preview.get("plan").has("closed")) closed = preview.get("plan").get("closed");
  }
  std::vector<Body> scene;
  // With nothing taken out, added or folded differently, the bodies already projected are the
  // scene, and projecting again is spared.
  if (skipped.empty() && extra.size() == 0 && closed == m.folded) {
    scene = present;
  } else {
    Value items = Value::list();
    for (const Value& r : m.roots.items())
      if (!holds(skipped, node_id(r.get("node")))) items.push(r);
    for (const Value& p : extra.items()) items.push(p);
    // Roots and preview parts are projected together, so the scene holds both under one folded
    // set.
    scene = project_scene(items, closed);
  }

  const bool moving = v.grab.get("moving").as_bool();
  const bool departing = v.is_station() && v.departure > 0;
  int place = 0;
  for (const Value& r : m.roots.items()) {
    const Value& n = r.get("node");
    std::int64_t id = node_id(n);
    // Each root a part of its own, so that a change to one spares the others' pixels.
    Kept part(d.canvas, KEPT_ROOTS + place++);
    // By now the part is open and `place` has moved on, so a root that is left out yields an empty
    // part and does not shift the slots of the roots behind it.
    if (holds(skipped, id)) continue;
    // A departing train carries what fills its bays (draw_departure).
    if (departing && in_bay(v, id)) continue;
    std::vector<Body> mine = of_root(scene, id);
    // A root counts as active in two cases: the preview has a target and names this root, or the
    // preview joins something to it and its parts include it.
    bool active = (node_id(preview.get("root").get("node")) == id && preview.has("target")) ||
                  (preview.get("focus").as_int() == id && preview.get("joined").as_int() != 0 &&
                   by_id(preview.get("parts"), id).size() > 0);
    // Plates go down before the bodies, which would otherwise be covered by them. A folded group
    // shows no inner boundaries.
    if (is_group(n) && !exposure_closed(id, closed, false)) draw_boundaries(d, n, mine);
    Value bay = v.is_station() ? quantity_bay(v, id) : Value::map();
    if (bay.size() > 0) {
      // A root can have no bodies in the scene, and `front()` on an empty vector is undefined.
      if (mine.empty()) continue;
      const Body& first = mine.front();
      // The whole root appears as a single face with the bay's picture, in the rectangle of its
      // first body. Only this derived node carries the picture; the model's node stays as it is.
      Value painted = first.node.with("surface", Value::map({{"asset", bay.get("asset")}}));
      face(d, screen_rect(d, first), painted, first.center.x);
    } else {
      render(d, mine, active || (id == v.selected && v.flash > 0));
    }
    draw_locks(d, n, mine);
    // The outline is hidden while something is being moved, and it stops at the first body whose
    // id matches the selected part.
    if (!moving && id == v.selected && v.selected_part.size() > 0)
      for (const Body& b : mine)
        if (node_id(b.node) == node_id(v.selected_part)) {
          selection_outline(d, b, mine);
          break;
        }
  }

  // The preview laid over the table.
  Kept over(d.canvas, KEPT_OVER);
  // The loop above walks only the model's roots, so a part with a new root id is drawn here alone.
  if (preview.has("parts")) {
    std::vector<Body> parts;
    for (const Body& b : scene)
      if (by_id(preview.get("parts"), b.root).size() > 0) parts.push_back(b);
    render(d, parts);
    if (preview.get("invalid").as_bool())
      wash(d, of_root(scene, preview.get("focus").as_int()), with_alpha(INVALID_WASH, 0.3));
  }
  if (removal) {
    // The removed root comes from `present`, because `left_out` took it from the roots the scene
    // was built from.
    std::vector<Body> gone = of_root(present, preview.get("remove").as_int());
    render(d, gone);
    wash(d, gone, with_alpha(INVALID_WASH, 0.5));
    std::vector<Body> remain;
    const Value& parts = preview.get("plan").get("parts");
    for (const Body& b : scene)
      if (by_id(parts, b.root).size() > 0) remain.push_back(b);
    // What stays after the removal is drawn last, so it lies over the red wash and keeps its own
    // colours.
    render(d, remain);
  }
  // Under the hand: where the carried thing would join, and the path being drawn.
  draw_join_site(v, d, present);
  draw_stroke(v, d);
  // The carried root is drawn here only if it was left out above, the preview has no parts to show
  // in its place, and it is not the root being removed, which was drawn already.
  std::int64_t carried = v.held();
  if (holds(skipped, carried) && !preview.has("parts") &&
      carried != preview.get("remove").as_int()) {
    Vec2 start = v.grab.get("start").as_vec2();
    // The root moves by the pointer's way since the grab: from (100, 100) to (130, 90) it is drawn
    // 30 px right and 10 px up.
    render(d, of_root(present, carried), false, {v.pointer.x - start.x, v.pointer.y - start.y});
  }
  if (v.is_station() && v.departure > 0) draw_departure(v, d);
}

// ---- the dock's panels -------------------------------------------------------------

void value_panel(Toy& v, Drawing& d) {
  Value results = v.group_results();
  // A group result takes the whole panel before any focused value, and only the first one is
  // shown.
  if (results.size() > 0) {
    draw_group_result(v, d, results.at(0), v.flash > 0);
    return;
  }
  Rect r = grown(v.context[0], -6);
  Value n = v.focused();
  if (is_variable(v.selected_part)) {
    Model& m = d.model;
    // A selected variable that can be measured shows its observed value instead of the focused
    // node.
    if (!measure(m, v.selected_part).empty()) n = observe(m, v.selected_part);
  }
  if (n.size() > 0) icon_at(v, d, r, n);
}

void operator_panel(Toy& v, Drawing& d) {
  Value op = v.focused_operator();
  if (op.size() == 0) return;
  Rect r = v.context[1];
  // An equality fills the panel alone. Any other operator shares it with an "=" seam at the right,
  // in the rectangle that `equality_rect` gives.
  if (is_equality(op)) {
    icon_at(v, d, r, op);
    return;
  }
  Rect eq = v.equality_rect();
  icon_at(v, d, {r.x, r.y, eq.x - r.x, r.h}, op);
  seam(d, center_of(eq), 0.55 * std::min(eq.w, eq.h), false, "=");
}

void structure_panel(Toy& v, Drawing& d) {
  Rect r = v.context[2];
  const Value& part = v.selected_part;
  bool surfaced = part.get("surface").size() > 0;
  Rect surface = v.surface_rect();
  if (surfaced) icon_at(v, d, surface, part.get("surface"));
  if (is_variable(part)) {
    // The variable takes the room left of its surface picture, or the whole panel if it has none.
    icon_at(v, d, surfaced ? Rect{r.x, r.y, surface.x - r.x, r.h} : r, part);
    return;
  }
  Value n = v.focused();
  if (!is_group(n)) return;
  std::vector<PreviewEntry> entries = structure_entries(d, n);
  // A link holds the ids of its two ends. It is drawn only if both are among the entries, and
  // before the icons, so that they cover the line's ends.
  for (const Value& link : n.get("links").items()) {
    const PreviewEntry *a = nullptr, *b = nullptr;
    for (const PreviewEntry& e : entries) {
      if (!a && node_id(e.body.node) == link.at(0).as_int()) a = &e;
      if (!b && node_id(e.body.node) == link.at(1).as_int()) b = &e;
    }
    if (a && b) d.canvas.draw_line(center_of(a->preview_rect), center_of(b->preview_rect), EDGE, 2);
  }
  for (const PreviewEntry& e : entries) icon_at(v, d, e.preview_rect, e.body.node);
}

void panels(Toy& v, Drawing& d) {
  // The three panels index `context` directly up to 2, so fewer rectangles draw nothing.
  if (v.context.size() < 3) return;
  bool shown = false;
  // The dock shows the first of these that applies: the preview's outcome, the effect of a key, or
  // the three standing panels. Each step may decline by returning false, and the next one is then
  // tried.
  if (v.preview_model && v.preview.size() > 0) {
    // While the outcome is drawn every model query of the view reads the projected model.
    v.drawn = *v.preview_model;
    shown = draw_outcome(d, v.preview, *v.drawn);
    // Without this reset the panels below would go on reading the projected model instead of the
    // committed one.
    v.drawn.reset();
  }
  if (!shown) {
    Value key = v.grab.get("definition");
    // A dragged definition comes first. The selected key counts only while nothing is grabbed and
    // nothing is focused, so it does not hide the panels of a focused thing.
    if (v.grab.size() == 0 && v.focused().size() == 0 && v.selected_key >= 0)
      key = v.keys().get(v.selected_key);
    if (key.size() > 0) shown = draw_key_effect(d, key);
  }
  if (shown) return;
  for (Rect r : v.context) box(d.canvas, d.styles, r, PAPER, 10, EDGE);
  value_panel(v, d);
  operator_panel(v, d);
  structure_panel(v, d);
}

// ---- world icons -------------------------------------------------------------------

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). The text "+×" has three
  // bytes, the last of them 0x97, and gives 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The first code point of s and the rest.
std::pair<std::string_view, std::string_view> split_first(std::string_view s) {
  std::size_t i = 1;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  // `s` must not be empty, since `substr(1)` on an empty view throws. `world_icon` calls this only
  // after counting two code points.
  return {s.substr(0, i), s.substr(i)};
}

void variable_block(Drawing& d, Rect r) {
  Color c = variable_color(1);
  tile(d.canvas, r, c);
  centered(d.canvas, r, "?", 0.6 * r.w, ink_on(c));
}

}  // namespace

// ---- the frame ---------------------------------------------------------------------

namespace {

// Fixes the order of the frame: ground and table, top bar, board, constructions, panels, tray. The
// menu and the living screen leave early, after closing the kept part they began with.
void compose(Toy& v, Canvas& canvas) {
  Toy::Still still(v);  // every body drawn at one instant
  // Cleared before drawing starts, so that a change flagged during the drawing still leads to
  // another frame.
  v.dirty = false;
  // The parts a canvas may keep from the last frame: the window's ground with the table,
  // the board's constructions, the dock's panels and the tray (tray.cpp). Each is drawn in
  // full every time; what is kept only spares the pixels of a part that is the same.
  std::vector<Body> present = bodies_of(v.geometry);
  Drawing d{canvas, v.model(), v.materials, *v.styles, v.layouts};
  // `d` keeps a pointer to this vector, so `present` must outlive it and stay unchanged.
  d.geometry = &present;
  d.clock = v.platform.clock;
  d.look.scale_px = v.scale_px;
  d.look.origin = v.origin;
  d.look.flash = v.flash;
  // The view may have fewer than three context rectangles; the remaining places keep what
  // `Drawing` gave them.
  for (std::size_t i = 0; i < 3 && i < v.context.size(); ++i) d.look.context[i] = v.context[i];
  d.look.selected_part = v.selected_part;
  d.animated = [&v](const Body& b) { return v.animated(b.root, b.node); };
  d.icon_at = [&v](Drawing& dd, Rect r, const Value& n) { icon_at(v, dd, r, n); };
  d.key_icon = [&v](Drawing& dd, Rect r, const Value& n) { key_icon(v, dd, r, n); };

  canvas.begin_kept(KEPT_GROUND, true);
  canvas.fill_rect({0, 0, v.size.x, v.size.y}, TABLE);
  // The table lies below the header: nothing drawn before it in the frame reaches it.
  if (v.playable()) table(v, d);
  canvas.end_kept();
  if (!v.playable()) {
    menu(v, d);
    return;
  }
  top_bar(v, d);
  const std::string& mode = v.screen_mode();
  if (mode == "addition") {
    if (v.solved().has("addition")) next_button(v, d, NEXT_FILL);
    discovery_strip(v, d);
  }
  if (v.is_station() && v.goal_ready()) next_button(v, d, SUCCESS);
  save_mark(v, d);

  // The table shows the committed model; the outcome comes back for the dock.
  std::optional<Model> outcome = std::move(v.preview_model);
  // Moving from an optional leaves it holding a moved-from model, so the reset is needed to make
  // it test as empty while the table is drawn.
  v.preview_model.reset();
  v.drawn.reset();
  if (v.living()) {
    draw_living(v, d);
    // This path returns early, so it must hand the outcome back itself, before the tray is drawn;
    // otherwise the view would lose it.
    v.preview_model = std::move(outcome);
    draw_tray(v, d);
    return;
  }
  canvas.begin_kept(KEPT_BOARD);
  if (v.is_station()) {
    draw_goals(v, d);
    if (has_area(v.machine_area())) draw_machine(v, d);
    if (v.station().get("goal").size() > 0) draw_motion_goal(v, d);
  }
  canvas.end_kept();
  // It opens a kept part for each root, so it runs between the board's part and the panels' part,
  // not inside either.
  constructions(v, d, present);
  // `panels` tests `preview_model` to decide whether to draw an outcome, so the model has to be
  // back before that call.
  v.preview_model = std::move(outcome);
  canvas.begin_kept(KEPT_PANELS);
  panels(v, d);
  canvas.end_kept();
  draw_tray(v, d);
}

}  // namespace

// ---- parts of the frame ------------------------------------------------------------

std::vector<std::int64_t> left_out(const Toy& v) {
  // Collects the ids of the roots that must not stand at their own place: the one in the hand and
  // the one a preview removes. `constructions` drops them from the scene and from its pass over
  // the roots.
  std::vector<std::int64_t> out;
  const Value& p = v.preview;
  std::int64_t grabbed = v.held();
  // Carrying a seam does not lift its root off the table, so seams are excluded.
  bool carried_entry = v.grab.get("moving").as_bool() && v.grab.has("entry") &&
                       !v.grab.get("entry").get("seam").as_bool();
  // With these previews the carried root stays on the table. Preview parts override that, because
  // they stand in for the grabbed root whatever kind of grab it is.
  bool keeps_in_place =
      p.has("retain") || p.get("paint").as_bool() || p.has("paint_key") || p.has("forget");
  if (grabbed != 0 && ((carried_entry && !keeps_in_place) || p.has("parts")))
    out.push_back(grabbed);
  // A root both held and removed is listed once.
  if (p.has("remove") && !holds(out, p.get("remove").as_int()))
    out.push_back(p.get("remove").as_int());
  return out;
}

std::vector<bool> found_tokens(const Toy& v) {
  // The result has one flag per DISCOVERIES entry in the same order, which lets `discovery_strip`
  // index both with one counter.
  std::vector<std::string> have;
  for (const MapEntry& e : v.keys().entries()) have.push_back(v.discovery(e.value));
  std::vector<bool> out;
  for (std::string_view t : DISCOVERIES)
    out.push_back(std::find(have.begin(), have.end(), t) != have.end());
  return out;
}

Rect information_strip(const Toy& v) {
  Rect from = v.screen_mode() == "sandbox" ? v.home_rect : v.reset_rect;
  double x = from.x + from.w + 4, end = v.undo_rect.x - 4;
  // On a narrow window the buttons may meet; the width then stops at 0 instead of turning
  // negative.
  return {x, from.y, std::max(0.0, end - x), from.h};
}

// ---- world icons -------------------------------------------------------------------

void world_icon(Toy& v, Drawing& d, Rect r, std::string_view kind) {
  if (!has_area(r)) return;
  // The icon's measures follow from this side. At a height of 100 it is 42, so the "join" pair
  // spans 2 * 42 + 3.36, about 87 px, and the "split" pair 105 px.
  double s = 0.42 * r.h;
  Vec2 c = center_of(r);
  Canvas& canvas = d.canvas;
  if (kind == "join" || kind == "split") {
    double gap = kind == "join" ? 0.08 * s : 0.5 * s;
    tile(canvas, {c.x - gap / 2 - s, c.y - s / 2, s, s}, LEFT_BLOCK);
    tile(canvas, {c.x + gap / 2, c.y - s / 2, s, s}, RIGHT_BLOCK);
    if (kind == "join") seam(d, c, 0.45 * s, false, "+");
  } else if (code_points(kind) == 2) {
    // Kinds of exactly two code points are a pair of operators, drawn as two seams side by side.
    // Counting bytes would miss signs such as "×", which takes two.
    auto [first, second] = split_first(kind);
    seam(d, {c.x - 0.55 * s, c.y}, s, false, first);
    seam(d, {c.x + 0.55 * s, c.y}, s, false, second);
  } else if (kind == "live") {
    // The dots trail to the left of the block and fade with distance: opacity 0.5 for the nearest,
    // then 0.3 and 0.1.
    for (int k = 3; k >= 1; --k)
      canvas.fill_disc({c.x - 0.2 * s - k * 0.32 * s, c.y + 0.15 * s}, 0.09 * s,
                       with_alpha(INK, 0.7 - 0.2 * k));
    tile(canvas, {c.x - 0.2 * s, c.y - s / 2, s, s}, LEFT_BLOCK);
  } else if (kind == "cargo") {
    v.materials.draw(canvas, square_at(c, 1.5 * s), Value::map({{"asset", "carriage"}}), 0, 4);
  } else if (kind == "cars") {
    v.materials.draw(canvas, square_at({c.x - 0.55 * s, c.y}, 1.1 * s),
                     Value::map({{"asset", "carriage"}}), 0, 0);
    v.materials.draw(canvas, square_at({c.x + 0.55 * s, c.y}, 1.1 * s),
                     Value::map({{"asset", "carriage"}}), 0.5, 0);
  } else if (kind == "?") {
    variable_block(d, {c.x - 0.15 * s - s, c.y - s / 2, s, s});
    variable_block(d, {c.x + 0.15 * s, c.y - s / 2, s, s});
    seam(d, c, 0.45 * s, false, "+");
  } else {
    // Any other kind is shown as its own text on one large seam.
    seam(d, c, 1.6 * s, false, kind);
  }
}

// The keyboard's focus: a clear ring around the focused thing, over everything else; none
// while the keyboard hand carries it.
namespace {

void draw_focus(Toy& v, Canvas& canvas) {
  if (v.finger == KEYBOARD_ID) return;
  std::optional<Focusable> thing = focused_thing(v);
  // Without a focused thing there is no ring, and the optional must not be read.
  if (!thing) return;
  Rect r = grown(thing->rect, 4);
  // The ring is 3 px wide until `scale_px` passes 60, and then grows with the scale.
  const double w = std::max(3.0, 0.05 * v.scale_px);
  canvas.stroke_rounded(r, 8, FOCUS_RING, w);
}

}  // namespace

// The focus is drawn here and not in `compose`, whose early returns for the menu and the living
// screen would skip it.
void draw_frame(Toy& v, Canvas& canvas) {
  compose(v, canvas);
  draw_focus(v, canvas);
}

}  // namespace tabrilo
