#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/drawing/tones.h"

namespace tabrilo {

namespace {

// The fraction bar of a ratio of magnitude at most 1, with a tick per step of 1/d.
void fraction_bar(Drawing& d, Rect r, Rational q) {
  Rect bar{r.x + 0.12 * r.w, r.y + 0.67 * r.h, 0.76 * r.w, 0.19 * r.h};
  box(d.canvas, d.styles, bar, BAR_GROUND, 3);
  double share = std::fabs(double(q.n) / double(q.d));
  if (q.n != 0)
    d.canvas.fill_rounded({bar.x, bar.y, bar.w * share, bar.h}, std::min(3.0, bar.w * share / 2),
                          q.n < 0 ? BAR_NEGATIVE : BAR_POSITIVE);
  if (q.d <= 12)
    for (std::int64_t k = 1; k < q.d; ++k) {
      double x = bar.x + bar.w * double(k) / double(q.d);
      d.canvas.draw_line({x, bar.y + 1}, {x, bar.y + bar.h - 1}, darken(BAR_GROUND, 0.4), 1);
    }
}

// The variable's marker: a box in its colour with "?" in the top left corner.
void variable_marker(Drawing& d, Rect r, std::int64_t number) {
  Rect mark{r.x + 0.05 * r.w, r.y + 0.04 * r.h, 0.28 * r.w, 0.28 * r.h};
  Color c = variable_color(number);
  box(d.canvas, d.styles, mark, c, 4);
  centered(d.canvas, mark, "?", std::max(6.0, 0.16 * r.w), ink_on(c));
}

// The cell size of a construction picture drawn into `area`; 0 when it is not drawn
// (fewer than 2 cells, or cells under 6 px).
double picture_cell(Rect area, const Value& layout) {
  if (layout.get("cells").size() < 2) return 0;
  Vec2 span = layout.get("span").as_vec2();
  if (!(span.x > 0) || !(span.y > 0)) return 0;
  double side = std::min(area.w / span.x, area.h / span.y);
  return side >= 6 ? side : 0;
}

}  // namespace

void face(Drawing& d, Rect r, const Value& n, double x, bool pictured) {
  Model& m = d.model;
  Canvas& c = d.canvas;
  Value value = observe(m, n);
  Value shown = surface(m, n);
  Color pig = shown_pigment(m, n);

  if (shown.has("asset")) {
    bool bare = is_material(value);
    d.materials.draw(c, r, shown, x, bare ? 3 : quantity(m, n), int(n.get("turn").as_int()));
    if (!bare) {
      Rect plate{r.x + 0.34 * r.w, r.y + 0.02 * r.h, 0.32 * r.w, 0.25 * r.h};
      box(c, d.styles, plate, with_alpha(PAPER, 0.93), 5);
      centered(c, plate, label(m, n), std::max(7.0, 0.19 * r.w));
    }
    return;
  }

  Color fill = pig.a < 0.1 ? CLEAR_FACE : pig;
  if (is_variable(n) && !shown.has("rgb")) fill = variable_color(n.get("variable").as_int());
  Color edge = darken(fill, 0.26);
  std::string_view shape = n.get("surface").get("shape").as_string();
  Rational q = measure(m, n);
  if (shape == "rect" || shape == "ellipse" || shape == "polygon")
    shape_outline(c, r, shape, q, fill, edge);
  else
    tile(c, r, shown.has("rgb") ? fill : lighten(fill, 0.06), edge);

  if (is_material(value)) return;
  double fs = std::max(8.0, 0.35 * r.w);
  bool ratio = !q.empty() && (q.d != 1 || q.n <= 0);
  if (is_variable(n)) variable_marker(d, r, n.get("variable").as_int());

  // The label leaves room below only for a picture or bar that is drawn there: a small
  // face whose picture would be too fine keeps its label in the middle.
  Rect area{r.x + 0.1 * r.w, r.y + 0.55 * r.h, 0.8 * r.w, 0.38 * r.h};
  const Value* picture = nullptr;
  if (pictured && (is_group(n) || ratio)) {
    picture = &d.layouts.construction_layout(n, value);
    if (picture_cell(area, *picture) == 0) picture = nullptr;
  }
  bool bar = !picture && ratio && std::llabs(q.n) <= q.d;
  bool detail = picture || bar;

  std::string text = label(m, n);
  double width = c.measure_text(text, fs);
  if (width > 0) fs = std::min(fs, std::max(8.0, fs * 0.85 * r.w / width));
  width = c.measure_text(text, fs);
  double mid = r.y + r.h / 2;
  double baseline = detail ? mid - 0.02 * fs : mid + 0.34 * fs;
  c.draw_text(text, {r.x + (r.w - width) / 2, baseline}, fs, ink_on(fill));

  if (picture)
    draw_array(d, area, *picture, edge);
  else if (bar)
    fraction_bar(d, r, q);
}

bool draw_array(Drawing& d, Rect area, const Value& layout, Color edge) {
  double side = picture_cell(area, layout);
  if (side == 0) return false;
  const Value& cells = layout.get("cells");
  Vec2 span = layout.get("span").as_vec2();
  double left = area.x + (area.w - span.x * side) / 2, top = area.y + (area.h - span.y * side) / 2;
  Color rim = darken(edge, 0.2);
  double radius = std::max(1.0, 0.22 * side);
  for (const Value& cell : cells.items()) {
    Vec2 p = cell.get("pos").as_vec2();
    Rect whole{left + p.x * side, top + p.y * side, side, side};
    if (cell.has("asset")) {
      d.materials.draw(d.canvas, whole, cell.get("asset"), 0, cell.get("quantity").as_number(3));
      continue;
    }
    Rect r = grown(whole, -0.1 * side);
    Color color = cell.get("color").as_color();
    bool remainder = cell.get("remainder").as_bool();
    Color fill = remainder ? color : darken(color, cell.get("shade").as_number(SHADE));
    d.canvas.fill_rounded(r, radius, fill);
    d.canvas.stroke_rounded(grown(r, -0.5), radius, remainder ? REMAINDER_RIM : rim, 1);
  }
  return true;
}

}  // namespace tabrilo
