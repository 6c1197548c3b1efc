/*
 * Turns a path construction into one or more thick smoothed strands. Links run from term to seam
 * to term, so they are first reduced to direct neighbours among terms with a known point. Strands
 * are then walked greedily, starting from the ends, smoothed and painted, and the beads go on
 * last.
 */
#include <algorithm>
#include <unordered_map>

#include "surface/drawing/render.h"
#include "surface/drawing/tones.h"

namespace tabrilo {

namespace {

// The curve passes through p1 at t = 0 and p2 at t = 1; the outer two points just bend it, so
// consecutive segments join smoothly.
Vec2 catmull_rom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double t) {
  double t2 = t * t, t3 = t2 * t;
  auto f = [&](double a, double b, double c, double e) {
    return 0.5 *
           (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - e) * t2 + (3 * b - a - 3 * c + e) * t3);
  };
  return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}

// The strand's points smoothed, 8 steps a segment; a closed strand wraps around.
std::vector<Vec2> smoothed(const std::vector<Vec2>& pts, bool closed) {
  if (pts.size() < 2) return pts;
  std::size_t n = pts.size();
  auto point = [&](std::ptrdiff_t i) {
    if (closed) {
      // The last point repeats the first: wrap over the n - 1 distinct ones.
      std::ptrdiff_t m = std::ptrdiff_t(n) - 1;
      // The remainder of a negative index is negative in C++, so m is added: with m = 4, index -1
      // gives 3, the last distinct point.
      return pts[std::size_t(((i % m) + m) % m)];
    }
    return pts[std::size_t(std::clamp<std::ptrdiff_t>(i, 0, std::ptrdiff_t(n) - 1))];
  };
  std::vector<Vec2> out;
  out.reserve((n - 1) * 8 + 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::ptrdiff_t k = std::ptrdiff_t(i);
    for (int s = 0; s < 8; ++s)
      out.push_back(catmull_rom(point(k - 1), point(k), point(k + 1), point(k + 2), s / 8.0));
  }
  // Segments stop at step 7 of 8, so the end point is added here: 3 points give 17.
  out.push_back(pts.back());
  return out;
}

}  // namespace

void draw_ribbon(Drawing& d, const Value& whole, const Points& at, double unit) {
  std::unordered_map<std::int64_t, Vec2> point;
  for (const auto& [id, p] : at) point.emplace(id, p);
  const Value& links = whole.get("links");

  // Terms joined through one seam are neighbours along the path.
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> near;
  std::vector<std::int64_t> ids;
  for (const Value& part : whole.get("parts").items()) {
    const Value& node = part.get("node");
    if (is_operator(node)) continue;
    std::int64_t id = node_id(node);
    std::vector<std::int64_t>& list = near[id];
    for (const Value& s : neighbors(links, id).items())
      for (const Value& t : neighbors(links, s.as_int()).items()) {
        std::int64_t other = t.as_int();
        if (other != id && point.count(other) &&
            std::find(list.begin(), list.end(), other) == list.end())
          list.push_back(other);
      }
  }
  for (const auto& [id, p] : at)
    if (near.count(id)) ids.push_back(id);
  // Terms with one neighbour are ends and come early, so a line is walked from its tip and not
  // from its middle. Ties keep the order the points were found in.
  std::stable_sort(ids.begin(), ids.end(),
                   [&](std::int64_t a, std::int64_t b) { return near[a].size() < near[b].size(); });

  // Strands from the ends of the path; a strand starting beside a used id meets it there.
  std::vector<std::int64_t> remaining = ids;
  std::unordered_map<std::int64_t, bool> used;
  std::vector<std::vector<std::int64_t>> strands;
  while (!remaining.empty()) {
    std::int64_t first = remaining.front();
    remaining.erase(remaining.begin());
    std::vector<std::int64_t> strand;
    // With B between A, C and D, the first strand may be A, B, C; D then borrows the used B,
    // giving B, D, so the branch has no gap.
    for (std::int64_t nb : near[first])
      if (used[nb]) {
        strand.push_back(nb);
        break;
      }
    strand.push_back(first);
    used[first] = true;
    for (;;) {
      std::int64_t next = 0;
      for (std::int64_t nb : near[strand.back()]) {
        auto it = std::find(remaining.begin(), remaining.end(), nb);
        if (it != remaining.end()) {
          next = nb;
          remaining.erase(it);
          break;
        }
      }
      if (next == 0) break;
      strand.push_back(next);
      used[next] = true;
    }
    const std::vector<std::int64_t>& ends = near[strand.front()];
    // The first id is repeated to close a ring: 1, 2, 3, 4 becomes 1, 2, 3, 4, 1. A strand of
    // three stays open.
    if (strand.size() > 3 && std::find(ends.begin(), ends.end(), strand.back()) != ends.end())
      strand.push_back(strand.front());
    strands.push_back(std::move(strand));
  }

  Color pig = shown_pigment(d.model, whole);
  for (const std::vector<std::int64_t>& strand : strands) {
    std::vector<Vec2> pts;
    for (std::int64_t id : strand) pts.push_back(point[id]);
    bool closed = strand.size() > 3 && strand.front() == strand.back();
    std::vector<Vec2> line = smoothed(pts, closed);
    // The darker copy, lowered by 0.06 unit, must go first to look like depth under the strand.
    // Discs half the stroke's width in radius round the bends and show a strand of one point.
    for (int pass = 0; pass < 2; ++pass) {
      double dy = pass == 0 ? 0.06 * unit : 0;
      Color c = pass == 0 ? darken(pig, 0.3) : pig;
      std::vector<Vec2> moved = line;
      for (Vec2& p : moved) p.y += dy;
      d.canvas.draw_polyline(moved, c, 0.5 * unit);
      for (const Vec2& p : moved) d.canvas.fill_disc(p, 0.25 * unit, c);
    }
  }
  Color bead = lighten(pig, 0.45);
  for (const auto& [id, p] : at) d.canvas.fill_disc(p, 0.13 * unit, bead);
}

}  // namespace tabrilo
