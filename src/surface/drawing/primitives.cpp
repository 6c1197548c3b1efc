/*
 * Draws the basic shapes of the surface straight onto the canvas: panels, block faces, centred
 * labels and turned bars. A panel's look is taken from `styles`; a block's texture is snapped to
 * device pixels first. Later calls paint over earlier ones, so the order within a shape decides
 * what stays visible.
 */
#include "surface/drawing/primitives.h"

#include <algorithm>
#include <cmath>

namespace tabrilo {

void box(Canvas& canvas, Styles& styles, Rect r, Color c, double radius, Color border) {
  const BoxStyle& s = styles.style(r, c, radius, border);
  if (s.raised) {
    // The lip along the lower edge makes the panel stand off the table.
    double lip = std::clamp(0.06 * r.h, 2.0, 4.0);
    // The full rectangle in the lip colour goes first and the shorter fill covers its top: at a
    // height of 50 the lip is 3 px.
    canvas.fill_rounded(r, s.radius, s.lip);
    canvas.fill_rounded({r.x, r.y, r.w, r.h - lip}, s.radius, s.fill);
    double inset = std::max(s.radius, 3.0);
    canvas.draw_line({r.x + inset, r.y + 1.5}, {r.x + r.w - inset, r.y + 1.5}, s.shine, 1.5);
    return;
  }
  canvas.fill_rounded(r, s.radius, s.fill);
  if (s.border.a > 0) canvas.stroke_rounded(grown(r, -0.5), s.radius, s.border, 1);
}

void tile(Canvas& canvas, Rect r, Color c, Color edge) {
  canvas.fill_rounded({r.x, r.y + LIP * r.w, r.w, r.h}, std::max(2.0, 0.15 * r.w), edge);
  canvas.draw_texture(BLOCK_TEXTURE, on_pixels(canvas, r), c);
}

Rect on_pixels(const Canvas& canvas, Rect r) {
  Affine m = canvas.transform();
  double k = canvas.pixel_ratio();
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !(k > 0)) return r;
  // Rounded where the backing store has its pixels, then brought back to logical ones.
  auto snap = [k](double v, double shift) { return std::round((v + shift) * k) / k - shift; };
  double x0 = snap(r.x, m.x0), y0 = snap(r.y, m.y0);
  // Both edges are snapped rather than the width, so rectangles sharing an edge still meet; at
  // ratio 2 with no shift, 10.3 becomes 10.5.
  double x1 = snap(r.x + r.w, m.x0), y1 = snap(r.y + r.h, m.y0);
  // A rectangle thinner than a device pixel can collapse to nothing here, so it keeps its own
  // edges.
  if (x1 <= x0 || y1 <= y0) return r;
  return {x0, y0, x1 - x0, y1 - y0};
}

void centered(Canvas& canvas, Rect r, std::string_view label, double fs, Color color) {
  double w = canvas.measure_text(label, fs);
  canvas.draw_text(label, {r.x + (r.w - w) / 2, r.y + r.h / 2 + 0.34 * fs}, fs, color);
}

void fill_bar(Canvas& canvas, Vec2 center, double half_length, double thickness, double angle,
              Color c) {
  double ux = std::cos(angle), uy = std::sin(angle);
  double t = thickness / 2;
  Vec2 a{ux * half_length, uy * half_length}, n{-uy * t, ux * t};
  const Vec2 corners[] = {{center.x - a.x - n.x, center.y - a.y - n.y},
                          {center.x + a.x - n.x, center.y + a.y - n.y},
                          {center.x + a.x + n.x, center.y + a.y + n.y},
                          {center.x - a.x + n.x, center.y - a.y + n.y}};
  canvas.fill_polygon(corners, c);
}

}  // namespace tabrilo
