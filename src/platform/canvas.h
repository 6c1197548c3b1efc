// canvas.h: `Canvas`, the immediate-mode drawing surface the view draws everything on.
//
// Coordinates are logical pixels (CSS pixels in the browser, points on a high-density
// desktop), x to the right and y downward; angles are radians and positive angles turn
// clockwise as seen on screen. The backing store holds `pixel_ratio()` device pixels per
// logical pixel, and the backend scales every call once, so callers never see the ratio.
// Every call goes through the current transform, which a save/restore stack keeps.
// Colours are tabrilo::Color with channels in 0..1; alpha blends over what is already drawn.
//
// Backends: cairo/ (native window, headless screenshots), web/ (Canvas 2D), and the
// recording canvas of headless/ that stores the calls for tests and benchmarks.
//
// Sections: Affine · colour helpers · Canvas.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "value/value.h"

namespace tabrilo {

// ---- Affine: a 2D affine transform -------------------------------------------------

// Maps (x, y) to (xx x + xy y + x0, yx x + yy y + y0), as Cairo and Canvas 2D do.
struct Affine {
  double xx = 1, yx = 0;  // image of the x axis
  double xy = 0, yy = 1;  // image of the y axis
  double x0 = 0, y0 = 0;  // translation, pixels

  Vec2 apply(Vec2 p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
  // This transform applied after `inner`.
  Affine after(const Affine& inner) const {
    return {xx * inner.xx + xy * inner.yx,      yx * inner.xx + yy * inner.yx,
            xx * inner.xy + xy * inner.yy,      yx * inner.xy + yy * inner.yy,
            xx * inner.x0 + xy * inner.y0 + x0, yx * inner.x0 + yy * inner.y0 + y0};
  }
  static Affine translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }
  friend bool operator==(const Affine&, const Affine&) = default;
};

// ---- colour helpers ----------------------------------------------------------------

// Each channel moved toward white by `amount` (0 none, 1 white); alpha kept.
inline Color lighten(Color c, double amount) {
  return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}
// Each channel moved toward black by `amount` (0 none, 1 black); alpha kept.
inline Color darken(Color c, double amount) {
  return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a};
}
// Channel by channel from `a` (t = 0) to `b` (t = 1), alpha included.
inline Color interpolate(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
// Hue in turns (0..1, wrapping), saturation and value in 0..1.
inline Color from_hsv(double h, double s, double v, double alpha = 1) {
  h = h - std::floor(h);
  double sector = h * 6;
  int i = static_cast<int>(sector) % 6;
  double f = sector - std::floor(sector);
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, alpha};
    case 1:
      return {q, v, p, alpha};
    case 2:
      return {p, v, t, alpha};
    case 3:
      return {p, q, v, alpha};
    case 4:
      return {t, p, v, alpha};
    default:
      return {v, p, q, alpha};
  }
}
// The hue of a colour in turns (0..1); 0 for greys.
inline double hue_of(Color c) {
  double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  double d = hi - lo;
  if (d <= 0) return 0;
  double h;
  if (hi == c.r)
    h = (c.g - c.b) / d;
  else if (hi == c.g)
    h = 2 + (c.b - c.r) / d;
  else
    h = 4 + (c.r - c.g) / d;
  h /= 6;
  return h < 0 ? h + 1 : h;
}
// "#rrggbb" or "#rrggbbaa" (the '#' optional); opaque black for anything else.
constexpr Color hex_color(std::string_view s) {
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6 && s.size() != 8) return {0, 0, 0, 1};
  double ch[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < s.size() / 2; ++i) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = s[2 * i + k];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return {0, 0, 0, 1};
      v = v * 16 + d;
    }
    ch[i] = v / 255.0;
  }
  return {ch[0], ch[1], ch[2], ch[3]};
}
constexpr Color with_alpha(Color c, double a) { return {c.r, c.g, c.b, a}; }

inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color BLACK{0, 0, 0, 1};

// ---- Canvas ------------------------------------------------------------------------

class Canvas {
 public:
  virtual ~Canvas() = default;

  // The surface's size in logical pixels.
  virtual Vec2 size() const = 0;
  // Device pixels per logical pixel of the backing store (1 unless the backend says).
  virtual double pixel_ratio() const { return 1; }

  // Transform stack. save() pushes the current transform, restore() pops it (an
  // unbalanced restore does nothing). The others change the current transform in the
  // way Cairo and Canvas 2D do: the new step applies first to what is drawn next. The
  // transform maps to logical pixels: identity at the start of a frame, whatever the ratio.
  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void translate(double dx, double dy) = 0;
  virtual void scale(double sx, double sy) = 0;
  virtual void rotate(double radians) = 0;
  virtual void set_transform(const Affine& m) = 0;
  virtual Affine transform() const = 0;
  void reset_transform() { set_transform(Affine{}); }

  // Rectangles and rounded boxes; widths of outlines in pixels, centred on the edge.
  virtual void fill_rect(Rect r, Color c) = 0;
  virtual void stroke_rect(Rect r, Color c, double width) = 0;
  virtual void fill_rounded(Rect r, double radius, Color c) = 0;
  virtual void stroke_rounded(Rect r, double radius, Color c, double width) = 0;

  // Lines with round caps; a dashed line repeats `dash` pixels drawn, `gap` skipped.
  virtual void draw_line(Vec2 a, Vec2 b, Color c, double width) = 0;
  virtual void draw_dashed_line(Vec2 a, Vec2 b, Color c, double width, double dash, double gap) = 0;
  // An open path through the points, round joins and caps (fewer than 2 draw nothing).
  virtual void draw_polyline(std::span<const Vec2> points, Color c, double width) = 0;
  // A closed filled polygon, non-zero winding (fewer than 3 points draw nothing).
  virtual void fill_polygon(std::span<const Vec2> points, Color c) = 0;

  // An arc of a circle from angle `start` to `end` (radians, clockwise on screen, 0 along
  // +x), stroked; a disc is a filled circle.
  virtual void draw_arc(Vec2 center, double radius, double start, double end, Color c,
                        double width) = 0;
  virtual void fill_disc(Vec2 center, double radius, Color c) = 0;
  // The discs of a grid, row by row: centres at y = first.y, first.y + pitch, ... below
  // end.y, and on each row at x = first.x, first.x + pitch, ... left of end.x (each sum
  // taken step by step). The same as `fill_disc` for each, which a backend may do at once.
  virtual void fill_dot_grid(Vec2 first, Vec2 end, double pitch, double radius, Color c) {
    if (!std::isfinite(pitch) || pitch <= 0 || !std::isfinite(first.x) || !std::isfinite(first.y) ||
        !std::isfinite(end.x) || !std::isfinite(end.y))
      return;
    for (double y = first.y; y < end.y; y += pitch)
      for (double x = first.x; x < end.x; x += pitch) fill_disc({x, y}, radius, c);
  }

  // A texture (an asset path such as "materials/block.png" or "materials/wheel.svg")
  // stretched over `r`, its colour multiplied by `tint` and its alpha kept (times the
  // tint's alpha). A missing or unreadable texture draws nothing and answers false.
  virtual bool draw_texture(std::string_view texture, Rect r, Color tint = WHITE) = 0;

  // Text in the game's one font at `size_px` pixels, its baseline starting at `at`.
  virtual void draw_text(std::string_view text, Vec2 at, double size_px, Color c) = 0;
  // The advance width of the text in pixels at that size (untransformed).
  virtual double measure_text(std::string_view text, double size_px) = 0;

  // Kept parts. The calls between `begin_kept` and `end_kept` are one part of the frame,
  // drawn as usual; a canvas that keeps pixels may instead paint back what the same part
  // left the last time, when its calls and what lies beneath them are the same, so that
  // the result is the same either way (platform/kept/kept_parts.h says when). `slot`
  // names the part (a small number, one per part of a frame); `opaque` says that its
  // first call covers everything the part draws on with opaque paint. Parts do not nest.
  // A canvas that keeps nothing (the default, and the recording canvas) just draws.
  virtual void begin_kept(int slot, bool opaque = false) { (void)slot, (void)opaque; }
  virtual void end_kept() {}
};

}  // namespace tabrilo
