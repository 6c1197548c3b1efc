/*
 * Decides which of a group's boundaries must be visible and draws them as plates under the group's
 * outline. `groupings` picks the boundaries, `scope_frame` measures the bodies inside one, and
 * `group_frame` widens the outline until the plates fit. `draw_boundaries` then paints the plates
 * and strokes the outline last. Both of these call `groupings` with the same node and entries, so
 * the room made and the plates drawn agree.
 */
#include <algorithm>
#include <unordered_set>

#include "surface/drawing/render.h"

namespace tabrilo {

Rect scope_frame(const Drawing& d, const std::vector<Body>& entries) {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Body& g : entries) {
    Rect r = screen_rect(d, g);
    // Bodies without area are skipped, so they cannot drag the frame towards their position. If
    // none is left the result is an empty Rect, which callers recognise by its zero width.
    if (!(r.w > 0 && r.h > 0)) continue;
    if (!any) {
      x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
      any = true;
      continue;
    }
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
  }
  if (!any) return Rect{};
  return grown({x0, y0, x1 - x0, y1 - y0}, 5);
}

std::vector<std::vector<Body>> groupings(const Value& n, const std::vector<Body>& entries) {
  std::vector<std::vector<Body>> out;
  Value bounds = boundaries(n);
  if (bounds.size() == 0) return out;
  // The groups each entry lies inside, found once.
  Value placed = placed_node(n, {0, 0});
  std::vector<std::unordered_set<std::int64_t>> within(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::int64_t id = node_id(entries[i].node);
    // The entry's own id counts too, so a boundary may name a body directly as well as a group
    // around it.
    within[i].insert(id);
    for (const Value& g : scope_path(placed, id).items()) within[i].insert(node_id(g.get("node")));
  }
  for (const Value& bound : bounds.items()) {
    std::unordered_set<std::int64_t> ids;
    for (const Value& id : bound.items()) ids.insert(id.as_int());
    std::vector<Body> inside;
    std::vector<const Body*> outside;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      bool in = false;
      // The group `n` itself is left out of the match, since a boundary that listed it would take
      // in all that lies under it.
      for (std::int64_t id : within[i]) in = in || (id != node_id(n) && ids.count(id));
      if (in)
        inside.push_back(entries[i]);
      else if (entries[i].seam)
        outside.push_back(&entries[i]);
    }
    std::int64_t lowest = -1;
    for (const Body& g : inside)
      if (g.seam) {
        std::int64_t k = order(g.node.get("law"));
        lowest = lowest < 0 ? k : std::min(lowest, k);
      }
    // A grouping with no seam inside it joins nothing, so it gets no plate.
    if (lowest < 0) continue;
    // The loosest seam inside is compared with the seams outside. Orders 1 inside and 2 outside
    // need a plate; 2 inside and 1 outside do not. At equal orders the outer law decides through
    // `reversed_law`.
    bool needed = false;
    for (const Body* s : outside) {
      std::int64_t k = order(s->node.get("law"));
      needed = needed || k > lowest || (k == lowest && reversed_law(s->node.get("law")));
    }
    if (needed) out.push_back(std::move(inside));
  }
  return out;
}

namespace {

Rect spanning(Rect a, Rect b) {
  double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The least plate around a grouping: PLATE_LEAST px past its bodies, and below them past
// the lip under each block's face too.
Rect plate_room(const Drawing& d, const std::vector<Body>& g) {
  // `scope_frame` has already added 5 px, so only the rest of PLATE_LEAST is added here.
  Rect r = grown(scope_frame(d, g), PLATE_LEAST - 5);
  r.h += LIP * d.look.scale_px;
  return r;
}

Rect clipped(Rect r, Rect to) {
  double x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
  double x1 = std::min(r.x + r.w, to.x + to.w), y1 = std::min(r.y + r.h, to.y + to.h);
  // Rectangles that do not meet give a zero size, not a negative one.
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

}  // namespace

Rect group_frame(const Drawing& d, const Value& n, const std::vector<Body>& entries) {
  Rect frame = scope_frame(d, entries);
  if (!is_group(n) || frame.w <= 0) return frame;
  for (const std::vector<Body>& g : groupings(n, entries))
    frame = spanning(frame, grown(plate_room(d, g), 1));
  return frame;
}

void draw_boundaries(Drawing& d, const Value& n, const std::vector<Body>& entries) {
  if (!is_group(n)) return;
  Rect frame = group_frame(d, n, entries);
  double unit = d.look.scale_px;
  // The plates stay inside the frame and the line goes on top, so that a plate at the
  // group's edge never breaks the frame's outline; the frame makes room for the plate.
  for (const std::vector<Body>& g : groupings(n, entries)) {
    // Clipping can trim the wider 0.1 unit margin but never the `plate_room` part, because
    // `group_frame` keeps that at least 1 px inside the frame.
    Rect plate = spanning(grown(scope_frame(d, g), 0.1 * unit), plate_room(d, g));
    if (frame.w > 0) plate = clipped(plate, grown(frame, -1));
    box(d.canvas, d.styles, plate, PLATE, 0.2 * unit, PLATE_BORDER);
  }
  if (frame.w > 0) d.canvas.stroke_rounded(frame, 6, with_alpha(FRAME_LINE, 0.7), 1.5);
}

}  // namespace tabrilo
