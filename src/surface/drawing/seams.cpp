/*
 * Paints a seam from back to front: glow and rays when live, the token or its picture, then the
 * operator's glyph. Sizes follow the token's radius, with floors that keep small glyphs readable.
 * Real seams and the ghosts of a join share the glyph code and differ in the ink they pass.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "surface/drawing/render.h"

namespace tabrilo {

namespace {

constexpr double PI = std::numbers::pi;

// The operator's glyph: bars and dots for the four laws and "=", a chevron for "^", text
// for the others.
void glyph(Canvas& c, Vec2 m, double r, std::string_view token, Color ink) {
  auto thick = [](double t) { return std::max(1.0, t); };
  if (token == "−" || token == "÷") {
    fill_bar(c, m, 0.5 * r, thick(0.19 * r), 0, ink);
    if (token == "÷") {
      double dot = std::max(0.5, 0.115 * r);
      c.fill_disc({m.x, m.y - 0.48 * r}, dot, ink);
      c.fill_disc({m.x, m.y + 0.48 * r}, dot, ink);
    }
    return;
  }
  if (token == "=") {
    fill_bar(c, {m.x, m.y - 0.23 * r}, 0.5 * r, thick(0.17 * r), 0, ink);
    fill_bar(c, {m.x, m.y + 0.23 * r}, 0.5 * r, thick(0.17 * r), 0, ink);
    return;
  }
  if (token == "+" || token == "×") {
    // Two equal bars at right angles make both signs; an eighth of a turn makes the plus a times.
    double turn = token == "×" ? PI / 4 : 0;
    fill_bar(c, m, 0.44 * r, thick(0.22 * r), turn, ink);
    fill_bar(c, m, 0.44 * r, thick(0.22 * r), turn + PI / 2, ink);
    return;
  }
  if (token == "^") {
    // A chevron of the plus sign's stroke and width, centred as the other glyphs are.
    const Vec2 arms[] = {
        {m.x - 0.44 * r, m.y + 0.26 * r}, {m.x, m.y - 0.26 * r}, {m.x + 0.44 * r, m.y + 0.26 * r}};
    c.draw_polyline(arms, ink, thick(0.22 * r));
    return;
  }
  centered(c, {m.x - r, m.y - r, 2 * r, 2 * r}, token, std::max(6.0, 1.04 * r), ink);
}

}  // namespace

void seam(Drawing& d, Vec2 center, double diameter, bool live, std::string_view token, bool pending,
          bool conflict, const Value& n, double x) {
  Canvas& c = d.canvas;
  double r = diameter / 2;
  if (live) {
    c.fill_disc(center, 1.8 * r, with_alpha(SEAM_LIVE, 0.28));
    for (int i = 0; i < 6; ++i) {
      // Rays stand 60 degrees apart, and the angle follows the flash time left, so they turn while
      // it runs down.
      double a = i * PI / 3 + 4 * d.look.flash;
      Vec2 u{std::cos(a), std::sin(a)};
      c.draw_line({center.x + 1.05 * r * u.x, center.y + 1.05 * r * u.y},
                  {center.x + 1.65 * r * u.x, center.y + 1.65 * r * u.y}, SEAM_RAYS, 2);
    }
  }
  // Without a node the Value stays empty, with neither picture nor colour, and the state decides
  // the fill.
  Value shown = n.size() > 0 ? surface(d.model, n) : Value();
  Color ink = INK;
  if (shown.has("asset")) {
    double side = 2.7 * r;
    d.materials.draw(c, {center.x - side / 2, center.y - side / 2, side, side}, shown, x);
  } else {
    // The order of the tests is the priority: the seam's own paint hides its state, and a conflict
    // outranks pending and live. Ink is matched to a painted fill, while the state colours keep
    // INK.
    Color fill = shown.has("rgb") ? rgb_color(shown)
                 : conflict       ? SEAM_CONFLICT
                 : pending        ? SEAM_PENDING
                 : live           ? SEAM_LIVE
                                  : SEAM_REST;
    if (shown.has("rgb")) ink = ink_on(fill);
    c.fill_disc({center.x, center.y + 0.1 * r}, r, darken(fill, 0.38));
    c.draw_texture(SEAM_TEXTURE, on_pixels(c, {center.x - r, center.y - r, 2 * r, 2 * r}), fill);
  }
  glyph(c, center, r, token, ink);
}

void seam_ghost(Drawing& d, Vec2 center, double diameter, std::string_view token) {
  Canvas& c = d.canvas;
  double r = diameter / 2;
  // The translucent discs overlap, so the middle comes out denser than the glow around it.
  c.fill_disc(center, 1.5 * r, with_alpha(SEAM_LIVE, 0.25));
  c.fill_disc(center, r, with_alpha(SEAM_LIVE, 0.55));
  c.draw_arc(center, r, 0, 2 * PI, with_alpha(SEAM_RAYS, 0.9), std::max(1.0, 0.12 * r));
  glyph(c, center, r, token, with_alpha(INK, 0.55));
}

}  // namespace tabrilo
