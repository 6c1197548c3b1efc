/*
 * Draws into the dock, treated as one wide panel, what a planned move would leave or what a key
 * does, and draws small before-and-after icons for keys that act. The drawing functions return
 * true once they have drawn and false with nothing drawn, so a caller can show something else. A
 * construction is projected to bodies, scaled to fit a rectangle and drawn through the view's icon
 * drawer, or as plain faces and seams without one. Key effects are found by acting on a small
 * sample construction, which needs the drawing's clock.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "surface/drawing/render.h"

namespace tabrilo {

namespace {

// Looks at the two outer panels, the ones whose edges give the span below.
bool panels_laid_out(const Drawing& d) {
  return d.look.context[0].w > 0 && d.look.context[2].w > 0;
}

// The three dock panels as one.
Rect dock_span(const Drawing& d) {
  // Takes panel 0 as the leftmost and panel 2 as the rightmost; top and bottom come from whichever
  // of the two reaches further.
  const Rect &a = d.look.context[0], &c = d.look.context[2];
  double top = std::min(a.y, c.y), bottom = std::max(a.y + a.h, c.y + c.h);
  return {a.x, top, c.x + c.w - a.x, bottom - top};
}

Rect square_at(Vec2 center, double side) {
  return {center.x - side / 2, center.y - side / 2, side, side};
}

// The tray's icon when the view gave one; else the body's own face or seam.
void icon(Drawing& d, const IconDrawer& drawer, Rect r, const Value& n) {
  if (drawer) {
    drawer(d, r, n);
    return;
  }
  double side = 0.75 * std::min(r.w, r.h);
  Vec2 m = center_of(r);
  if (is_operator(n))
    seam(d, m, side, false, symbol(n), false, false, n);
  else
    face(d, square_at(m, side), n);
}

// The units of a construction as tiles centred in a pane.
void unit_pane(Drawing& d, Rect pane, const Value& occ) {
  // The list must not be empty, or the bounds stay infinite and no cell size comes out.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Value& o : occ.items()) {
    Vec2 p = o.get("pos").as_vec2();
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // Positions are centres of unit cells, hence the + 1: units at x = 0, 1 and 2 span three cells.
  // In a pane of 84 by 40 that gives min(28, 40) * 0.8 = 22.4 px a cell.
  double cell = 0.8 * std::min(pane.w / (x1 - x0 + 1), pane.h / (y1 - y0 + 1));
  Vec2 m = center_of(pane), mid{(x0 + x1) / 2, (y0 + y1) / 2};
  for (const Value& o : occ.items()) {
    Vec2 p = o.get("pos").as_vec2();
    Vec2 at{m.x + (p.x - mid.x) * cell, m.y + (p.y - mid.y) * cell};
    tile(d.canvas, square_at(at, 0.9 * cell), material_pigment(o.get("node")));
  }
}

// The unit blocks of a construction, or an empty list when any leaf is no block.
Value unit_blocks(const Value& n) {
  Value occ = Value::list();
  unit_occurrences(n, {0, 0}, occ);
  // An empty entry stands for a leaf that is no block. One such entry empties the whole result, so
  // a construction is never drawn with parts left out.
  for (const Value& o : occ.items())
    if (o.size() == 0) return Value::list();
  return occ;
}

// The units as cells from their least corner with their colours, in order: what the
// pane shows of them.
std::vector<std::array<double, 5>> pane_picture(const Value& occ) {
  // Two pictures are equal when the panes would look alike: measuring from the least corner drops
  // a plain shift, rounding to thousandths drops floating-point noise, and sorting drops the order
  // of the units.
  double x0 = INFINITY, y0 = INFINITY;
  for (const Value& o : occ.items()) {
    Vec2 p = o.get("pos").as_vec2();
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
  }
  std::vector<std::array<double, 5>> out;
  for (const Value& o : occ.items()) {
    Vec2 p = o.get("pos").as_vec2();
    Color c = material_pigment(o.get("node"));
    out.push_back({std::round((p.x - x0) * 1000), std::round((p.y - y0) * 1000), c.r, c.g, c.b});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Keys that do something rather than count: functions, transforms, motions, shapes.
// (The model gives any leaf without a value key the measure 1, these keys included.)
bool measureless(Model& m, const Value& key) {
  // Any one of these tests is enough; the tests after the first catch keys that do have a measure.
  return measure(m, key).empty() || is_transform(key) || moving(key) || key.has("shape") ||
         steps(key) || variables(key).size() > 0;
}

}  // namespace

// Scales the bodies evenly to fit `target` and centres them, keeping the order of the projection.
// The result is empty for anything but a group and for a group without bodies.
std::vector<PreviewEntry> entries_in(Rect target, const Value& n) {
  std::vector<PreviewEntry> out;
  if (!is_group(n)) return out;
  std::vector<Body> bodies = project(n, {0, 0}, Value::map());
  if (bodies.empty()) return out;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Body& b : bodies) {
    x0 = std::min(x0, b.center.x - b.size.x / 2), x1 = std::max(x1, b.center.x + b.size.x / 2);
    y0 = std::min(y0, b.center.y - b.size.y / 2), y1 = std::max(y1, b.center.y + b.size.y / 2);
  }
  // Extents below 1 count as 1, which avoids division by zero and keeps a tiny body from being
  // blown up. Bodies spanning 4 by 2 in a 200 by 60 target get min(50, 30) = 30 px per unit.
  double scale = std::min(target.w / std::max(x1 - x0, 1.0), target.h / std::max(y1 - y0, 1.0));
  Vec2 m = center_of(target), mid{(x0 + x1) / 2, (y0 + y1) / 2};
  for (const Body& b : bodies) {
    Vec2 at{m.x + (b.center.x - mid.x) * scale, m.y + (b.center.y - mid.y) * scale};
    double w = b.size.x * scale, h = b.size.y * scale;
    out.push_back({b, {at.x - w / 2, at.y - h / 2, w, h}});
  }
  return out;
}

std::vector<PreviewEntry> structure_entries(const Drawing& d, const Value& n) {
  Rect panel = grown(d.look.context[2], -4);
  // With a surface selected, the entries keep to the left 66% of the panel.
  if (d.look.selected_part.has("surface")) panel.w *= 0.66;
  return entries_in(panel, n);
}

bool draw_outcome(Drawing& d, const Value& plan, Model& o) {
  // The plan's root is shown first; failing that, the part in focus; failing that, a part that is
  // the sole one. With several parts and no match for the focus, nothing is drawn.
  Value shown = plan.get("root").get("node");
  if (shown.size() == 0 && plan.has("parts")) {
    const Value& parts = plan.get("parts");
    shown = by_id(parts, plan.get("focus").as_int()).get("node");
    if (shown.size() == 0 && parts.size() == 1) shown = parts.at(0).get("node");
  }
  if (shown.size() == 0 || !panels_laid_out(d)) return false;
  Rect panel = dock_span(d);
  box(d.canvas, d.styles, panel, OUTCOME_PANEL, 8, OUTCOME_BORDER);
  // Every query below reads the projected model.
  Drawing in(d.canvas, o, d.materials, d.styles, d.layouts, d.look);
  // These settings are not passed to the constructor, so they are carried over by hand; the icons
  // below depend on `icon_at`.
  in.geometry = d.geometry;
  in.animated = d.animated;
  in.icon_at = d.icon_at;
  in.key_icon = d.key_icon;
  in.clock = d.clock;
  Rect inner = grown(panel, -6);
  double h = inner.h;
  Rect area = inner;
  if (is_group(shown) && complete(shown)) {
    Value value = observe(o, shown);
    Rect result{inner.x + inner.w - h, inner.y, h, h};
    icon(in, in.icon_at, result, value);
    centered(in.canvas, {result.x - 0.45 * h, inner.y, 0.45 * h, h}, "=", 0.4 * h);
    // The result square and the equals sign use 1.45 h, so 1.5 h leaves a sliver between: with h =
    // 60, 90 px are taken, 87 used and 3 left free.
    area.w -= 1.5 * h;
  }
  if (is_group(shown)) {
    std::vector<PreviewEntry> entries = entries_in(area, shown);
    // Links go before the icons so that the icons cover the line ends. A link is drawn when both
    // of its ids are found among the entries; the first entry with a matching id is used.
    for (const Value& link : shown.get("links").items()) {
      const PreviewEntry *a = nullptr, *b = nullptr;
      for (const PreviewEntry& e : entries) {
        if (!a && node_id(e.body.node) == link.at(0).as_int()) a = &e;
        if (!b && node_id(e.body.node) == link.at(1).as_int()) b = &e;
      }
      if (a && b)
        in.canvas.draw_line(center_of(a->preview_rect), center_of(b->preview_rect), EDGE, 2);
    }
    for (const PreviewEntry& e : entries) icon(in, in.icon_at, e.preview_rect, e.body.node);
  } else {
    icon(in, in.icon_at, square_at(center_of(inner), h), shown);
  }
  return true;
}

bool draw_key_effect(Drawing& d, const Value& key) {
  if (!panels_laid_out(d)) return false;
  Rect panel = dock_span(d);
  box(d.canvas, d.styles, panel, EFFECT_PANEL, 8, EDGE);
  Rect inner = grown(panel, -6);
  double h = inner.h;
  Model& m = d.model;
  Counter counter{m.next_id};
  // Keys act on a sample of 3, and the drawing shows the very copy that was acted on beside its
  // result.
  Value sample = value_node(Relation::rational(3), counter);
  bool acting = measureless(m, key) || is_material(observe(m, key));
  if (acting && d.clock) {
    Value copy = instantiate(sample, counter);
    Value result = act(m, key, copy, counter, *d.clock);
    // An empty or unchanged result says nothing about the key, so control falls through to the
    // plain icon of the key itself.
    if (result.size() > 0 && !(result == copy)) {
      double arrow = 0.8 * h, total = 2 * h + arrow;
      double left = inner.x + (inner.w - total) / 2;
      icon(d, d.key_icon, {left, inner.y, h, h}, copy);
      centered(d.canvas, {left + h, inner.y, arrow, h}, "→", 0.45 * h);
      icon(d, d.key_icon, {left + h + arrow, inner.y, h, h}, result);
      return true;
    }
  }
  icon(d, d.key_icon, inner, key);
  return true;
}

// Each check that can fail comes before the first drawing call, so false means the rectangle is
// untouched.
bool acted_icon(Drawing& d, Rect r, const Value& n) {
  if (!d.clock) return false;
  Model& m = d.model;
  Counter counter{m.next_id};
  Value sample = value_node(Relation::rational(2), counter);
  if (!is_group(sample)) return false;
  // The unit further right is marked, so that a turn or a mirror shows.
  Value units = blocks(sample);
  // Points into `units`, which must stay alive until the mark has been swapped in. Among units
  // equally far right, the first is kept.
  const Value* right = nullptr;
  for (const Value& u : units.items())
    if (!right || u.get("pos").as_vec2().x > right->get("pos").as_vec2().x) right = &u;
  if (!right) return false;
  const Value& mark = right->get("node");
  sample = swapped(sample, node_id(mark), mark.with("color", ACTED_MARK));
  Value copy = instantiate(sample, counter);
  Value result = act(m, n, copy, counter, *d.clock);
  if (result.size() == 0 || result == copy) return false;
  Value before = unit_blocks(copy), after = unit_blocks(result);
  if (before.size() == 0 || after.size() == 0) return false;
  // A whole turn writes the pose and nothing that would show.
  if (pane_picture(before) == pane_picture(after)) return false;
  // In a 100 px wide icon the panes cover 4 to 46 and 54 to 96, so before and after stay 8 px
  // apart.
  unit_pane(d, {r.x + 0.04 * r.w, r.y, 0.42 * r.w, r.h}, before);
  unit_pane(d, {r.x + 0.54 * r.w, r.y, 0.42 * r.w, r.h}, after);
  return true;
}

}  // namespace tabrilo
