/*
 * Finds the visible outline of overlapping rounded rectangles and strokes it. Each shape's edge is
 * sampled into points, the points lying inside or on another shape are dropped by a signed
 * distance test, and what remains is joined into runs drawn as separate polylines.
 */
#include "surface/drawing/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tabrilo {

namespace {

constexpr double PI = std::numbers::pi;

// The edge of a rounded rectangle, clockwise from the top left corner's end, about
// `step` px between points.
std::vector<Vec2> edge_points(const RoundedRect& s, double step) {
  Rect r = s.r;
  // A radius over half the shorter side would make the straight parts run backwards, so it is cut
  // to that half.
  double k = std::clamp(s.radius, 0.0, std::min(r.w, r.h) / 2);
  std::vector<Vec2> out;
  // Leaves out the end point, as the next piece starts there. A length of 10 with step 4 gives 3
  // points, at 0, 3.33 and 6.67.
  auto line = [&](Vec2 a, Vec2 b) {
    double len = std::hypot(b.x - a.x, b.y - a.y);
    int n = std::max(1, int(std::ceil(len / step)));
    for (int i = 0; i < n; ++i)
      out.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
  };
  auto arc = [&](Vec2 c, double from) {
    int n = std::max(1, int(std::ceil(k * PI / 2 / step)));
    for (int i = 0; i < n; ++i) {
      double a = from + PI / 2 * i / n;
      out.push_back({c.x + k * std::cos(a), c.y + k * std::sin(a)});
    }
  };
  double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  line({x0 + k, y0}, {x1 - k, y0});
  arc({x1 - k, y0 + k}, -PI / 2);
  line({x1, y0 + k}, {x1, y1 - k});
  arc({x1 - k, y1 - k}, 0);
  line({x1 - k, y1}, {x0 + k, y1});
  arc({x0 + k, y1 - k}, PI / 2);
  line({x0, y1 - k}, {x0, y0 + k});
  arc({x0 + k, y0 + k}, PI);
  return out;
}

}  // namespace

// Negative inside, zero on the edge, positive outside. For a 10 by 10 square at the origin with
// radius 0, the point (13, 14) gives hypot(3, 4) = 5 and the centre gives -5.
double edge_distance(const RoundedRect& s, Vec2 p) {
  double k = std::clamp(s.radius, 0.0, std::min(s.r.w, s.r.h) / 2);
  double qx = std::fabs(p.x - (s.r.x + s.r.w / 2)) - (s.r.w / 2 - k);
  double qy = std::fabs(p.y - (s.r.y + s.r.h / 2)) - (s.r.h / 2 - k);
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - k;
}

std::vector<std::vector<Vec2>> union_outline(std::span<const RoundedRect> shapes, double step) {
  std::vector<std::vector<Vec2>> runs;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    std::vector<Vec2> edge = edge_points(shapes[i], step);
    std::vector<bool> out(edge.size(), true);
    for (std::size_t p = 0; p < edge.size(); ++p)
      for (std::size_t j = 0; j < shapes.size() && out[p]; ++j)
        if (j != i && edge_distance(shapes[j], edge[p]) <= 0.25) out[p] = false;
    std::size_t n = edge.size();
    auto first_in = std::find(out.begin(), out.end(), false);
    if (first_in == out.end()) {
      // An edge no other shape touches is closed by repeating its first point.
      edge.push_back(edge.front());
      runs.push_back(std::move(edge));
      continue;
    }
    // Walk once round from a point inside another shape, so a run crossing the start
    // stays whole.
    std::size_t start = std::size_t(first_in - out.begin());
    std::vector<Vec2> run;
    // Ends on the starting point again, which is inside, so the last run is flushed there.
    for (std::size_t k = 1; k <= n; ++k) {
      std::size_t p = (start + k) % n;
      if (out[p]) {
        run.push_back(edge[p]);
        continue;
      }
      // A single point makes no line, so it is dropped.
      if (run.size() >= 2) runs.push_back(run);
      run.clear();
    }
    if (run.size() >= 2) runs.push_back(run);
  }
  return runs;
}

void stroke_union(Canvas& canvas, std::span<const RoundedRect> shapes, Color c, double width) {
  for (const std::vector<Vec2>& run : union_outline(shapes)) canvas.draw_polyline(run, c, width);
}

}  // namespace tabrilo
