// frame_placeholder.cpp: a plain frame of the whole view, honest about the state but not
// yet the finished picture: the menus as labelled buttons, the top bar, the table with
// its constructions, the train's bays and the machine, the dock's panels and the tray's
// keys, and the mark of a refused drop. The finished frame composition replaces this file.
#include <algorithm>
#include <cmath>

#include "surface/layout.h"
#include "surface/render.h"
#include "surface/toy.h"

namespace tabrilo {

namespace {

constexpr Color GREY = hex_color("#9aa3a0");
constexpr Color SUCCESS = hex_color("#5fb36f");
constexpr Color WARNING = hex_color("#d9534f");
constexpr Color LIT = hex_color("#ffe39a");

void button(Canvas& c, Styles& styles, Rect r, std::string_view label, Color ink = INK,
            Color fill = PAPER) {
  // Nothing is drawn for an empty rectangle, so callers can pass the place of a button that the
  // current layout leaves out.
  if (!has_area(r)) return;
  box(c, styles, r, fill, 10, EDGE);
  // The label takes 42% of the height up to 30: a button 50 high gets 21, one 100 high gets 30.
  centered(c, r, label, std::min(r.h * 0.42, 30.0), ink);
}

std::vector<Body> bodies_of(const Value& geometry) {
  std::vector<Body> out;
  out.reserve(geometry.size());
  for (const Value& g : geometry.items()) out.push_back(body_of(g));
  return out;
}

}  // namespace

void Toy::draw(Canvas& canvas) {
  // Cleared before any drawing, so that a request for another frame raised meanwhile is not lost.
  dirty = false;
  canvas.fill_rect({0, 0, size.x, size.y}, TABLE);
  const std::string& mode = screen_mode();

  std::vector<Body> entries = bodies_of(geometry);
  Drawing d{canvas, model(), materials, styles, layouts};
  // The drawing record keeps a pointer to this local vector, so the vector must stay unchanged and
  // alive until the last use of `d`.
  d.geometry = &entries;
  d.clock = platform.clock;
  d.look.scale_px = scale_px;
  d.look.origin = origin;
  d.look.flash = flash;
  // Guards both ends: the record takes at most three panels, and the layout may have fewer.
  for (std::size_t i = 0; i < 3 && i < context.size(); ++i) d.look.context[i] = context[i];
  d.look.selected_part = selected_part;
  d.animated = [this](const Body& b) { return animated(body_value(b)); };
  d.icon_at = [](Drawing& dd, Rect r, const Value& n) { face(dd, r, n); };
  d.key_icon = d.icon_at;

  // The menus.
  if (!playable()) {
    if (mode == "home") {
      button(canvas, styles, menu_button("world"), "World");
      button(canvas, styles, menu_button("sandbox"), "Sandbox");
      button(canvas, styles, menu_button("challenges"), "Challenges");
      button(canvas, styles, speaker_rect, music_on() ? "\u266a" : "\u00d7");
      return;
    }
    button(canvas, styles, home_rect, "\u2302");
    button(canvas, styles, menu_button("addition"), "1 + 1", INK,
           solved().has("addition") ? lighten(SUCCESS, 0.5) : PAPER);
    for (const WorldRow& w : world_rows) button(canvas, styles, w.icon, w.kind, INK, EDGE);
    for (const Value& id : station_order().items()) {
      Rect r = menu_button(id.as_string());
      bool done = solved().has(id.as_string());
      button(canvas, styles, r, done ? "\u2713" : "", INK, done ? lighten(SUCCESS, 0.4) : PAPER);
      if (has_area(r))
        centered(canvas, {r.x, r.y + r.h * 0.72, r.w, r.h * 0.25}, id.as_string(),
                 std::min(12.0, r.h * 0.16), GREY);
    }
    return;
  }

  // The top bar.
  button(canvas, styles, home_rect, "\u2302");
  // An empty history only greys the arrow; the button keeps its place.
  button(canvas, styles, undo_rect, "\u21b6", past().size() > 0 ? INK : GREY);
  button(canvas, styles, redo_rect, "\u21b7", future().size() > 0 ? INK : GREY);
  if (mode != "sandbox") button(canvas, styles, reset_rect, "\u21bb");
  // The button asks what a press at its own centre would do. It is drawn only when the answer is a
  // name that doesn't begin with "page:", so both an empty answer and "page:2" leave it out, and
  // the picture agrees with the hit test.
  if (!button_at({next_rect.x + next_rect.w / 2, next_rect.y + next_rect.h / 2}).empty() &&
      button_at({next_rect.x + next_rect.w / 2, next_rect.y + next_rect.h / 2}).rfind("page:", 0) !=
          0)
    button(canvas, styles, next_rect, "\u2713  \u2192", INK, lighten(SUCCESS, 0.3));
  if (save_failed())
    canvas.draw_text("!", {next_rect.x + 6, next_rect.y + target * 0.7}, target * 0.6, WARNING);
  if (mode == "addition") {
    std::vector<std::string> have;
    for (const MapEntry& e : keys().entries()) have.push_back(discovery(e.value));
    // The band between the top bar and the table when it has room, else the bar's strip.
    double band_top = home_rect.y + home_rect.h, band = board.y - band_top;
    Rect strip = band >= 26 ? Rect{0, band_top, size.x, band}
                            : Rect{next_rect.x, next_rect.y, next_rect.w, next_rect.h};
    double count = double(DISCOVERIES.size());
    // Cells share the strip evenly up to 44 each: 10 tokens in a strip of 300 get 30 apiece. The
    // row is then centred in whatever width is left.
    double w = std::min(44.0, strip.w / count);
    double h = std::min(40.0, strip.h);
    double x = strip.x + (strip.w - w * count) / 2, y = strip.y + (strip.h - h) / 2;
    for (std::string_view t : DISCOVERIES) {
      bool found = std::find(have.begin(), have.end(), t) != have.end();
      Rect r = {x + 2, y, w - 4, h};
      if (has_area(r)) {
        // The lit token's colour wins over found and not found; the ink still shows whether it has
        // been found.
        box(canvas, styles, r, t == lit_token ? LIT : found ? PAPER : EDGE, 6);
        centered(canvas, r, t, std::min(h, w) * 0.55, found ? INK : GREY);
      }
      // Advances even when the cell was too narrow to draw, so the others keep their places.
      x += w;
    }
  }

  // The table.
  box(canvas, styles, board, lighten(TABLE, 0.35), 14, EDGE);
  if (is_station()) {
    for (const Value& goal : train_goal().items()) {
      Vec2 p = screen(goal.get("pos").as_vec2());
      // A goal's position is its centre, so half the extent is taken off on each side; a goal
      // without a shape gets a bay of 1.2 by 1 table units.
      Vec2 extent = goal.has("shape") ? shape_extent(goal) : Vec2{1.2, 1};
      Rect r = {p.x - extent.x * scale_px / 2, p.y - extent.y * scale_px / 2, extent.x * scale_px,
                extent.y * scale_px};
      canvas.stroke_rounded(r, 6, GREY, 2);
      centered(canvas, {r.x, r.y + r.h, r.w, 18}, std::to_string(goal.get("quantity").as_int()), 14,
               GREY);
    }
    Rect m = machine_area();
    if (has_area(m)) {
      Vec2 a = screen({m.x, m.y});
      canvas.stroke_rounded({a.x, a.y, m.w * scale_px, m.h * scale_px}, 10,
                            tool_ok() ? SUCCESS : GREY, 2);
    }
  }
  // Constructions, root by root; the carried root follows the pointer.
  std::int64_t carried =
      grab.get("moving").as_bool() && grab.has("entry") && !grab.get("entry").get("seam").as_bool()
          ? held()
          : 0;
  // Computed on every frame, but used only for the root whose id equals `carried`; with no gesture
  // carrying a root, nothing is displaced.
  Vec2 travel = {pointer.x - grab.get("start").as_vec2().x,
                 pointer.y - grab.get("start").as_vec2().y};
  for (const Value& r : model().roots.items()) {
    const Value& n = r.get("node");
    std::int64_t id = n.get("id").as_int();
    // The drawing calls below get only this root's bodies, in the geometry's order.
    std::vector<Body> mine;
    for (const Body& b : entries)
      if (b.root == id) mine.push_back(b);
    if (living()) {
      // Standing blocks carry their enclosing groups, whose motions move them.
      for (const Value& g : geometry.items())
        if (g.get("root").as_int() == id)
          tile(canvas, rect(g), g.get("node").get("color").as_color(hex_color("#7ecbe0")));
      continue;
    }
    // A root is lit while a previewed drop has a target in it, or while the flash lasts if it is
    // the selected one.
    bool lit = (preview.get("root").get("id").as_int() == id && preview.has("target")) ||
               (id == selected && flash > 0);
    // Boundaries come first so that the bodies cover them, and the locks come last so that they
    // stay on top. A closed group shows no boundaries.
    if (is_group(n) && !exposure_closed(id, model().folded, false)) draw_boundaries(d, n, mine);
    render(d, mine, lit, id == carried ? travel : Vec2{});
    draw_locks(d, n, mine);
  }
  // The selected part's outline.
  if (!grab.get("moving").as_bool() && selected_part.size() > 0)
    for (const Value& g : geometry.items())
      if (g.get("node").get("id").as_int() == selected_part.get("id").as_int() &&
          g.get("root").as_int() == selected) {
        canvas.stroke_rounded(grown(rect(g), 4), 8, SUCCESS, 2);
        break;
      }

  // The dock: panels with the outcome, else the focused construction.
  for (Rect r : context) box(canvas, styles, r, PAPER, 10, EDGE);
  bool shown = false;
  // The model is tested before it is dereferenced. If `draw_outcome` returns false, the panels
  // fall through to the focused construction.
  if (preview_model && preview.size() > 0) shown = draw_outcome(d, preview, *preview_model);
  // Exactly three panels are required because the first two are indexed below.
  if (!shown && context.size() == 3) {
    Value results = group_results();
    Value n = focused();
    // The selected construction's result takes precedence; the focused one is drawn only when
    // there is no result.
    if (results.size() > 0) {
      Rect sq = results.at(0).get("rect").as_rect();
      face(d, sq, results.at(0).get("node"));
    } else if (n.size() > 0) {
      face(d, grown(context[0], -8), n);
    }
    Value op = focused_operator();
    if (op.size() > 0)
      seam(d, center_of(context[1]), std::min(context[1].w, context[1].h) * 0.5, false, symbol(op));
  }

  // The tray.
  for (std::size_t i = 0; i < page_tabs.size(); ++i)
    button(canvas, styles, page_tabs[i], std::to_string(i + 1), INK,
           std::int64_t(i) == page() ? LIT : PAPER);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    Rect r = slots[i];
    if (!has_area(r)) continue;
    bool lit_here = std::int64_t(i) == selected_key || std::int64_t(i) == lit_slot;
    box(canvas, styles, r, lit_here ? LIT : PAPER, 8, EDGE);
    const Value& k = keys().get(std::int64_t(i));
    // Tested before the key, so the bin is drawn even if a key is stored under that number.
    if (std::int64_t(i) == delete_slot()) {
      centered(canvas, r, "\u2716", r.h * 0.4, BIN);
    } else if (k.size() > 0) {
      if (is_operator(k))
        seam(d, center_of(r), std::min(r.w, r.h) * 0.55, false, symbol(k), false, false, k);
      else
        face(d, grown(r, -std::min(r.w, r.h) * 0.14), k);
    }
  }

  // What is carried from the tray or the dock rides under the pointer.
  if (grab.get("moving").as_bool() && grab.has("definition") && !grab.has("entry")) {
    // One table unit wide, but at most 70 pixels when the table is enlarged.
    double side = std::min(scale_px, 70.0);
    Rect r = {pointer.x - side / 2, pointer.y - side / 2, side, side};
    const Value& k = grab.get("definition");
    if (is_operator(k))
      seam(d, pointer, side * 0.6, false, symbol(k));
    else
      face(d, r, k);
  }

  // The refusal mark fades with the flash.
  if (refused.x >= 0) {
    Color red = WARNING;
    // The opacity falls from 1 at full flash to 0.35 when the flash is over, so the cross stays
    // faintly visible until `refused` is reset to a negative x. The clamp keeps it in range for
    // any flash value.
    red.a = 0.35 + 0.65 * std::clamp(flash / FLASH, 0.0, 1.0);
    double s = 14;
    canvas.draw_line({refused.x - s, refused.y - s}, {refused.x + s, refused.y + s}, red, 5);
    canvas.draw_line({refused.x - s, refused.y + s}, {refused.x + s, refused.y - s}, red, 5);
  }
}

}  // namespace tabrilo
