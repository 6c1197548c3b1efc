/*
 * Turns rectangles, anchor points and pixel sizes into polygons, polylines and texture calls on a
 * Canvas. The glyphs are laid out in small local coordinates, which a scale taken from the target
 * rectangle turns into pixels. shape_outline paints what shape_points computes, and hand and
 * hand_box read one stroke table, so the reported box follows the drawn hand.
 */
#include "surface/drawing/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/relation.h"
#include "surface/drawing/primitives.h"

namespace tabrilo {

namespace {

constexpr double PI = std::numbers::pi;

Vec2 at(Vec2 p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

// A regular figure of n points inscribed in r, from the top, clockwise; ry of the height.
std::vector<Vec2> regular(Rect r, int n, double rx, double ry) {
  Vec2 c = center_of(r);
  std::vector<Vec2> out;
  out.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    // Screen y grows downwards, so starting at -PI / 2 puts the first point at the top and growing
    // angles run clockwise: n = 4 gives top, right, bottom, left.
    double a = -PI / 2 + 2 * PI * i / n;
    out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return out;
}

}  // namespace

// ---- rails and flags ---------------------------------------------------------------

void track(Canvas& c, double from, double to, double y, double side) {
  // The negated test also turns away a NaN side, and an infinite end would make the count
  // infinite.
  if (!(side > 0) || !std::isfinite(from) || !std::isfinite(to)) return;
  double count = std::max(1.0, std::round((to - from) / side));
  // Too long a rail would stall the frame; no board is wider than a few hundred sleepers.
  count = std::min(count, 1000.0);
  // The width is worked out again from the whole count so that no gap is left: 250 px with side 40
  // gives 6 textures of about 41.7 px.
  double w = (to - from) / count;
  for (int i = 0; i < int(count); ++i)
    c.draw_texture(TRACK_TEXTURE, {from + i * w, y - side / 2, w, side});
}

void flag_mark(Canvas& c, Vec2 foot, double height) {
  Vec2 top = at(foot, 0, -height);
  double pole = std::max(1.5, 0.07 * height);
  c.fill_polygon(std::vector<Vec2>{at(top, pole / 2, 0), at(top, 0.55 * height, 0.19 * height),
                                   at(top, pole / 2, 0.38 * height)},
                 PENNANT);
  // The pole comes last and covers the joint with the pennant.
  c.draw_line(foot, top, INK, pole);
}

// ---- surface shapes ----------------------------------------------------------------

std::vector<Vec2> shape_points(Rect r, std::string_view kind, const Rational& q) {
  if (kind == "rect") {
    double inset = 0.16 * r.h;
    return {{r.x, r.y + inset},
            {r.x + r.w, r.y + inset},
            {r.x + r.w, r.y + r.h - inset},
            {r.x, r.y + r.h - inset}};
  }
  if (kind == "ellipse") {
    // The smaller of the two heights keeps the figure inside r: 100 by 100 gives ry 36, 100 by 50
    // gives ry 25.
    double rx = r.w / 2, ry = std::min(0.72 * r.w, r.h) / 2;
    return regular(r, 40, rx, ry);
  }
  std::int64_t corners = !q.empty() && q.d == 1 ? q.n : 3;
  // Clamped before the narrowing to int: 5 stays 5, 20 becomes 12, and 5/2 has already fallen back
  // to 3.
  corners = std::clamp<std::int64_t>(corners, 3, 12);
  double radius = std::min(r.w, r.h) / 2;
  return regular(r, int(corners), radius, radius);
}

void shape_outline(Canvas& c, Rect r, std::string_view kind, const Rational& q, Color fill,
                   Color edge) {
  std::vector<Vec2> points = shape_points(grown(r, -1), kind, q);
  c.fill_polygon(points, fill);
  // A polyline stays open, so the first point is repeated. The list has at least 3 points for
  // every kind, so front() is valid.
  points.push_back(points.front());
  c.draw_polyline(points, edge, 2);
}

// ---- glyph buttons -----------------------------------------------------------------

void draw_home(Canvas& c, Styles& styles, Rect home_rect) {
  box(c, styles, home_rect, PAPER, 9, EDGE);
  Vec2 m = center_of(home_rect);
  // A roof 22 px wide over a body of 14 by 10 px.
  c.draw_polyline(std::vector<Vec2>{at(m, -11, -1), at(m, 0, -10), at(m, 11, -1)}, INK, 2.5);
  c.draw_polyline(std::vector<Vec2>{at(m, -7, -2), at(m, -7, 8), at(m, 7, 8), at(m, 7, -2)}, INK,
                  2.5);
}

void history_icon(Canvas& c, Styles& styles, Rect r, bool back, bool enabled) {
  box(c, styles, r, PAPER, 9, EDGE);
  Color ink = enabled ? INK : EDGE;
  Vec2 m = center_of(r);
  // A 62 px button gives s = 1, so the coordinates below read as pixels of a button that size.
  double s = std::min(r.w, r.h) / 62;
  double dir = back ? 1 : -1;  // redo is undo mirrored
  auto p = [&](double x, double y) { return Vec2{m.x + dir * x * s, m.y + y * s}; };
  // The shaft runs from the head over a half-turn hook and back under itself.
  Vec2 tip = p(-11, -6);
  std::vector<Vec2> hook{tip, p(3, -6)};
  // Half a circle of radius 7 round (3, 1): it starts after (3, -6), which is already in the list,
  // and ends at (3, 8), level with the tail.
  for (int i = 1; i <= 10; ++i) {
    double a = -PI / 2 + PI * i / 10;
    hook.push_back(p(3 + 7 * std::cos(a), 1 + 7 * std::sin(a)));
  }
  hook.push_back(p(-5, 8));
  c.draw_polyline(hook, ink, 2.5);
  c.draw_polyline(std::vector<Vec2>{p(-5, -12), tip, p(-5, 0)}, ink, 2.5);
}

void delete_icon(Canvas& c, Rect r) {
  // Coordinates are fractions of half the side: for a 100 px square s is 50 and the lid is 44 px
  // wide.
  double s = std::min(r.w, r.h) / 2;
  double w = std::max(2.0, 0.075 * s);
  Vec2 m = center_of(r);
  auto p = [&](double x, double y) { return Vec2{m.x + x * s, m.y + y * s}; };
  c.draw_polyline(std::vector<Vec2>{p(-0.32, -0.24), p(-0.26, 0.5), p(0.26, 0.5), p(0.32, -0.24)},
                  BIN, w);
  c.draw_line(p(-0.44, -0.32), p(0.44, -0.32), BIN, w);
  c.draw_polyline(
      std::vector<Vec2>{p(-0.13, -0.34), p(-0.13, -0.47), p(0.13, -0.47), p(0.13, -0.34)}, BIN, w);
  c.draw_line(p(-0.1, -0.1), p(-0.08, 0.36), BIN, w);
  c.draw_line(p(0.1, -0.1), p(0.08, 0.36), BIN, w);
}

// ---- hints -------------------------------------------------------------------------

void hint_arrow(Canvas& c, Vec2 from, Vec2 to, double margin, double width) {
  Vec2 d{to.x - from.x, to.y - from.y};
  double len = std::hypot(d.x, d.y);
  // With a margin of 0 two equal points pass the first test, so the second one prevents a division
  // by zero.
  if (!(len >= 2 * margin) || len <= 0) return;
  Vec2 u{d.x / len, d.y / len}, n{-u.y, u.x};
  Vec2 a = at(from, u.x * margin, u.y * margin), b = at(to, -u.x * margin, -u.y * margin);
  c.draw_dashed_line(a, b, HINT, width, 3 * width, 2 * width);
  // The head's wings start 4.3 widths back and 3 widths aside: 12.9 and 9 px at width 3.
  Vec2 back = at(b, -u.x * 4.3 * width, -u.y * 4.3 * width);
  c.draw_polyline(std::vector<Vec2>{at(back, n.x * 3 * width, n.y * 3 * width), b,
                                    at(back, -n.x * 3 * width, -n.y * 3 * width)},
                  HINT, width);
}

namespace {

struct Stroke {
  Vec2 a, b;
  double w;
};
// Finger, two folded fingers, thumb and palm, in units of u from the fingertip.
constexpr Stroke HAND[] = {
    {{0, 0.45}, {0, 2.7}, 0.9},       {{0.95, 2.45}, {0.95, 2.9}, 0.85},
    {{1.75, 2.7}, {1.75, 3.05}, 0.8}, {{-0.45, 3.35}, {-1.15, 2.55}, 0.75},
    {{0.35, 3.55}, {1.3, 3.55}, 1.7},
};
constexpr double OUTLINE = 0.22;  // of u: how much wider the ink outline is drawn

}  // namespace

void hand(Canvas& c, Vec2 tip, double u) {
  // The ink goes down for the whole hand before the fill, so the fills cover the ink where strokes
  // overlap and one outline is left round the whole.
  for (int pass = 0; pass < 2; ++pass)
    for (const Stroke& s : HAND)
      c.draw_line(at(tip, s.a.x * u, s.a.y * u), at(tip, s.b.x * u, s.b.y * u),
                  pass == 0 ? INK : HAND_FILL, pass == 0 ? (s.w + OUTLINE) * u : s.w * u);
}

Rect hand_box(Vec2 tip, double u) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The first end sets the bounds, so the initial zeros do not count. For u = 10 the box is 38.95
  // by 46.2 px and starts 1.1 px above the tip.
  bool first = true;
  for (const Stroke& s : HAND) {
    double half = (s.w + OUTLINE) / 2;
    for (Vec2 p : {s.a, s.b}) {
      x0 = first ? p.x - half : std::min(x0, p.x - half);
      y0 = first ? p.y - half : std::min(y0, p.y - half);
      x1 = first ? p.x + half : std::max(x1, p.x + half);
      y1 = first ? p.y + half : std::max(y1, p.y + half);
      first = false;
    }
  }
  return {tip.x + x0 * u, tip.y + y0 * u, (x1 - x0) * u, (y1 - y0) * u};
}

}  // namespace tabrilo
