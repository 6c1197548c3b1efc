/*
 * Works out what a release would do from the view's preview and grab, and paints it on the table.
 * join_site, stroke_points and refusal_ahead compute from a const Toy, and a drawing function
 * beside each paints the answer. Joins are judged in screen pixels, between the bodies drawn now
 * and the bodies projected from the planned result.
 */
#include "surface/drawing/table_preview.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "surface/drawing/render.h"
#include "surface/drawing/tones.h"
#include "surface/drawing/tray.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

constexpr double TOUCH = 2;  // px: bodies this close meet

// Goes down through nested parts, so a body deep inside the target is still known as the target's
// own.
void ids_in(const Value& n, std::unordered_set<std::int64_t>& out) {
  out.insert(node_id(n));
  for (const Value& p : n.get("parts").items()) ids_in(p.get("node"), out);
}

// Overlapping or touching rectangles are 0 apart; a gap of 3 across and 4 down gives 5.
double apart(Rect a, Rect b) {
  double dx = std::max({a.x - (b.x + b.w), b.x - (a.x + a.w), 0.0});
  double dy = std::max({a.y - (b.y + b.h), b.y - (a.y + a.h), 0.0});
  return std::hypot(dx, dy);
}

bool meets(Rect r, const std::vector<Rect>& others) {
  return std::any_of(others.begin(), others.end(), [&](Rect o) { return apart(r, o) <= TOUCH; });
}

}  // namespace

// ---- the join ----------------------------------------------------------------------

JoinSite join_site(const Toy& v, const Drawing& d, const std::vector<Body>& present) {
  JoinSite out;
  const Value& p = v.preview;
  if (!p.has("root") || !p.has("target") || p.get("paint").as_bool()) return out;
  std::int64_t target = p.get("target").as_int();
  if (target == 0 || target == v.held()) return out;
  const Value* node = nullptr;
  // The target is looked for among the top-level roots, not inside them; without a match the site
  // stays empty.
  for (const Value& r : v.model().roots.items())
    if (node_id(r.get("node")) == target) node = &r.get("node");
  if (!node) return out;
  std::unordered_set<std::int64_t> ids;
  ids_in(*node, ids);
  // A folding state carried by the preview comes before the model's, since it decides which bodies
  // the projection yields.
  const Value& closed = p.has("closed") ? p.get("closed") : v.model().folded;
  std::vector<Rect> faces, seams;
  for (const Body& b : project_scene(Value::list({p.get("root")}), closed)) {
    // What the target already holds is dropped, which leaves the arriving bodies.
    if (ids.count(node_id(b.node))) continue;
    if (b.seam) {
      out.ghosts.push_back(b);
      seams.push_back(screen_rect(d, b));
    } else {
      faces.push_back(screen_rect(d, b));
    }
  }
  for (const Body& b : present) {
    if (b.root != target) continue;
    Rect r = screen_rect(d, b);
    // A seam is lit by an arriving face but not by an arriving seam.
    if (meets(r, faces) || (!b.seam && meets(r, seams))) out.lit.push_back(b);
  }
  return out;
}

void draw_join_site(Toy& v, Drawing& d, const std::vector<Body>& present) {
  JoinSite site = join_site(v, d, present);
  Canvas& c = d.canvas;
  for (const Body& b : site.lit) {
    Rect r = screen_rect(d, b);
    if (b.seam) {
      c.draw_arc(center_of(r), r.w / 2 + 3, 0, 2 * std::acos(-1.0), SEAM_RAYS, 3);
      continue;
    }
    // The corner follows the face's width: 50 px gives 7.5, and the rim, 2 px further out, gets
    // 9.5.
    double radius = std::max(2.0, 0.15 * r.w);
    c.fill_rounded(r, radius, with_alpha(WHITE, 0.3));
    Rect rim = grown(r, 2);
    rim.h += LIP * r.w;  // round the lip under the face too
    c.stroke_rounded(rim, radius + 2, SEAM_RAYS, 3);
  }
  double diameter = d.look.scale_px * GAP;
  for (const Body& b : site.ghosts)
    seam_ghost(d, center_of(screen_rect(d, b)), diameter, symbol(b.node));
}

// ---- the path ----------------------------------------------------------------------

std::vector<Vec2> stroke_points(const Toy& v) {
  std::vector<Vec2> out;
  const Value& g = v.grab;
  if (g.get("definition").get("shape").as_string() != "path" || !g.has("stroke")) return out;
  const Value& cells = g.get("stroke").get("cells");
  if (cells.size() == 0) return out;
  // The record keeps the cells' middle; the cells count from the stroke's first cell.
  double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
  for (const Value& cell : cells.items()) {
    double x = cell.at(0).as_number(), y = cell.at(1).as_number();
    lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
    lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
  }
  Vec2 mid = g.get("stroke").get("center").as_vec2();
  // Cells (0,0), (1,0), (1,1) with centre (5,5) span 0..1 both ways, so the origin is (4.5,4.5)
  // and the last cell lies at (5.5,5.5).
  Vec2 origin{mid.x - (lo_x + hi_x) / 2, mid.y - (lo_y + hi_y) / 2};
  for (const Value& cell : cells.items())
    out.push_back(v.screen({origin.x + cell.at(0).as_number(), origin.y + cell.at(1).as_number()}));
  return out;
}

void draw_stroke(Toy& v, Drawing& d) {
  std::vector<Vec2> at = stroke_points(v);
  if (at.empty()) return;
  const Value& made = v.preview.get("root").get("node");
  Color pig = made.size() > 0 ? shown_material_pigment(made) : VALUE_COLOR;
  // A nearly transparent pigment would hide the path, so it gets the same fallback colour as a
  // missing result.
  if (pig.a < 0.1) pig = VALUE_COLOR;
  double unit = d.look.scale_px;
  // A single cell has no band and shows as a bead alone.
  if (at.size() >= 2) d.canvas.draw_polyline(at, with_alpha(pig, 0.45), 0.5 * unit);
  for (Vec2 p : at) d.canvas.fill_disc(p, 0.13 * unit, with_alpha(pig, 0.75));
}

// ---- refusal -----------------------------------------------------------------------

bool refusal_ahead(const Toy& v) {
  const Value& g = v.grab;
  if (!g.get("moving").as_bool()) return false;
  if (!g.has("entry") && !g.has("definition") && !g.has("delete_tool")) return false;
  // A recorded motion commits on release whatever the plan.
  if (v.recording()) return false;
  std::string_view op = v.preview.get("op").as_string();
  return op.empty() || op == "access" || v.preview.get("invalid").as_bool();
}

void draw_refusal_ahead(Toy& v, Drawing& d) {
  // A flash of 0 yields the floor of refusal_opacity, 0.45.
  if (refusal_ahead(v)) refusal_mark(d, v.pointer, refusal_opacity(0));
}

}  // namespace tabrilo
