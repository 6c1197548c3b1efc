/*
 * Paints a projected list of bodies in layers: ribbons of open paths, faces, seam tokens with
 * their dots, then empty slots, so later layers lie over earlier ones. What the seams need from
 * the model is gathered once per root before the first layer and looked up by root id afterwards.
 * Positions come from `screen_rect`, which includes a body's motion; `render` adds the drag offset
 * on top.
 */
#include "surface/drawing/render.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace tabrilo {

Rect screen_rect(const Drawing& d, const Body& g) {
  Vec2 at = screen(d, g.center);
  if (d.animated) {
    Vec2 shift = d.animated(g);
    at = {at.x + shift.x, at.y + shift.y};
  }
  double w = g.size.x * d.look.scale_px, h = g.size.y * d.look.scale_px;
  return {at.x - w / 2, at.y - h / 2, w, h};
}

namespace {

constexpr double PI = std::numbers::pi;

Rect shifted(Rect r, Vec2 by) { return {r.x + by.x, r.y + by.y, r.w, r.h}; }

// What the seams of one root need to know, found once per root.
struct RootFacts {
  Value placed;          // the root PlacedNode (empty when the model has no such root)
  bool traced = false;   // a path shape shown open
  bool waiting = false;  // a group with no value yet and no equality part
};

RootFacts root_facts(Model& model, std::int64_t id, const std::vector<Body>& entries) {
  RootFacts f;
  f.placed = model.root(id);
  const Value& node = f.placed.get("node");
  if (node.size() == 0) return f;
  // A folded path has just its own body among the entries, so a body of the same root with another
  // node shows that the path is open.
  if (node.get("surface").get("shape").as_string() == "path")
    for (const Body& g : entries)
      if (g.root == id && node_id(g.node) != id) {
        f.traced = true;
        break;
      }
  if (is_group(node) && !resolved(model, node)) {
    bool equality = false;
    // A group with an equality among its parts is not waiting: `render` takes that seam's state
    // from the recorded equality status.
    for (const Value& p : node.get("parts").items())
      equality = equality || is_equality(p.get("node"));
    f.waiting = !equality;
  }
  return f;
}

// Whether `id` is the node or lies inside it.
bool holds(const Value& n, std::int64_t id) {
  if (node_id(n) == id) return true;
  for (const Value& p : n.get("parts").items())
    if (holds(p.get("node"), id)) return true;
  return false;
}

// The screen point of a reversed seam's first argument, or the seam's own centre.
Vec2 first_argument_point(Drawing& d, const RootFacts& f, const Body& s,
                          const std::vector<Body>& entries, Vec2 fallback) {
  std::int64_t sid = node_id(s.node);
  // The last step of the path is the group whose inputs, looked up by seam id, list the arguments
  // in order. An empty path or a first id of 0 falls back to the seam's centre.
  Value path = scope_path(f.placed, sid);
  if (path.size() == 0) return fallback;
  const Value& group = path.at(path.size() - 1).get("node");
  std::int64_t first = group.get("inputs").get(sid).at(0).as_int();
  if (first == 0) return fallback;
  const Value& arg = by_id(group.get("parts"), first).get("node");
  Vec2 sum{0, 0};
  int count = 0;
  for (const Body& g : entries) {
    if (g.root != s.root || g.seam) continue;
    if (node_id(g.node) == first || holds(arg, node_id(g.node))) {
      Vec2 c = center_of(screen_rect(d, g));
      // A body of the argument itself is exact and ends the search. For an opened argument the
      // centres of its inner bodies are averaged, so parts at x 100 and 160 give 130.
      if (node_id(g.node) == first) return c;
      sum = {sum.x + c.x, sum.y + c.y};
      ++count;
    }
  }
  if (count == 0) return fallback;
  return {sum.x / count, sum.y / count};
}

bool overlaps_by(Rect a, Rect b, double by) {
  double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > by && h > by;
}

}  // namespace

void render(Drawing& d, const std::vector<Body>& entries, bool live, Vec2 offset) {
  Model& m = d.model;
  double unit = d.look.scale_px;
  std::unordered_map<std::int64_t, RootFacts> roots;
  std::vector<std::int64_t> order;
  for (const Body& g : entries)
    if (!roots.count(g.root)) {
      roots.emplace(g.root, root_facts(m, g.root, entries));
      order.push_back(g.root);
    }

  // Traced paths first, under their faces.
  for (std::int64_t id : order) {
    const RootFacts& f = roots[id];
    if (!f.traced) continue;
    Points at;
    std::unordered_set<std::int64_t> seen;
    // A node with several bodies gives the ribbon one point, at the first of them.
    for (const Body& g : entries)
      if (g.root == id && !g.seam && seen.insert(node_id(g.node)).second)
        at.push_back({node_id(g.node), center_of(shifted(screen_rect(d, g), offset))});
    draw_ribbon(d, f.placed.get("node"), at, unit);
  }

  for (const Body& g : entries) {
    if (g.seam) continue;
    // Plain one by one terms of an open path are already shown by the ribbon and its beads;
    // painted or larger parts still get a face over it.
    if (roots[g.root].traced && !g.node.has("surface") && measure(m, g.node) == Rational{1, 1})
      continue;
    Rect r = grown(shifted(screen_rect(d, g), offset), -0.7);
    face(d, r, g.node, g.center.x + offset.x / unit);
  }

  double diameter = unit * GAP;
  for (const Body& g : entries) {
    if (!g.seam) continue;
    const RootFacts& f = roots[g.root];
    bool lit = live, pending = false, conflict = false;
    // An equality shows its recorded status, open when there is none. `live` wins over it, so a
    // conflict is not shown while the list is lit. Other seams are pending when their root waits
    // for a value.
    if (is_equality(g.node)) {
      std::string_view status = m.equalities.get(node_id(g.node)).as_string(STATUS_OPEN);
      lit = lit || status == STATUS_SATISFIED;
      conflict = !live && status == STATUS_CONFLICT;
      pending = !lit && !conflict;
    } else {
      pending = !live && f.waiting;
    }
    Vec2 c = center_of(shifted(screen_rect(d, g), offset));
    seam(d, c, diameter, lit, symbol(g.node), pending, conflict, g.node,
         g.center.x + offset.x / unit);
    if (reversed_law(g.node.get("law")) && f.placed.size() > 0) {
      Vec2 to = first_argument_point(d, f, g, entries, c);
      double len = std::hypot(to.x - c.x, to.y - c.y);
      if (len > 0) {
        // The token's radius is 0.5 × GAP × unit, so the dot's centre sits just inside the rim,
        // towards the first argument. After a fallback `len` is 0 and there is no direction to
        // draw it in.
        double reach = 0.48 * GAP * unit / len;
        d.canvas.fill_disc({c.x + (to.x - c.x) * reach, c.y + (to.y - c.y) * reach}, 0.034 * unit,
                           INK);
      }
    }
  }

  Value hs = holes(entries, m.roots);
  double inset = 0.06 * unit;
  for (const Value& h : hs.items()) {
    Vec2 p = screen(d, h.get("pos").as_vec2());
    Rect r = grown(Rect{p.x + offset.x - unit / 2, p.y + offset.y - unit / 2, unit, unit}, -inset);
    bool covered = false;
    // A slot is left out when a board body covers it by more than 2 px both ways, so a block that
    // merely touches its edge does not hide it.
    if (d.geometry)
      for (const Body& g : *d.geometry)
        if (!g.seam && overlaps_by(screen_rect(d, g), r, 2)) {
          covered = true;
          break;
        }
    if (!covered) open_slot(d, r);
  }
}

void open_slot(Drawing& d, Rect r) {
  double radius = std::max(2.0, 0.15 * r.w);
  d.canvas.fill_rounded(r, radius, with_alpha(SEAM_PENDING, 0.16));
  // The dashes run along the straight sides; the corners stay open.
  double x0 = r.x + radius, x1 = r.x + r.w - radius, y0 = r.y + radius, y1 = r.y + r.h - radius;
  d.canvas.draw_dashed_line({x0, r.y}, {x1, r.y}, SLOT_OUTLINE, 2, 6, 6);
  d.canvas.draw_dashed_line({r.x + r.w, y0}, {r.x + r.w, y1}, SLOT_OUTLINE, 2, 6, 6);
  d.canvas.draw_dashed_line({x1, r.y + r.h}, {x0, r.y + r.h}, SLOT_OUTLINE, 2, 6, 6);
  d.canvas.draw_dashed_line({r.x, y1}, {r.x, y0}, SLOT_OUTLINE, 2, 6, 6);
  // Angles grow clockwise since y runs down: PI to 1.5 PI is the top left corner, and the next
  // arcs go on round to the bottom left.
  d.canvas.draw_arc({x0, y0}, radius, PI, 1.5 * PI, SLOT_OUTLINE, 2);
  d.canvas.draw_arc({x1, y0}, radius, 1.5 * PI, 2 * PI, SLOT_OUTLINE, 2);
  d.canvas.draw_arc({x1, y1}, radius, 0, 0.5 * PI, SLOT_OUTLINE, 2);
  d.canvas.draw_arc({x0, y1}, radius, 0.5 * PI, PI, SLOT_OUTLINE, 2);
}

void draw_locks(Drawing& d, const Value& n, const std::vector<Body>& entries) {
  double unit = d.look.scale_px;
  for (const Value& link : n.get("links").items()) {
    if (link.size() != 3) continue;
    std::int64_t a = link.at(0).as_int(), b = link.at(1).as_int();
    const Body *ga = nullptr, *gb = nullptr;
    for (const Body& g : entries) {
      if (g.seam) continue;
      if (!ga && node_id(g.node) == a) ga = &g;
      if (!gb && node_id(g.node) == b) gb = &g;
    }
    if (!ga || !gb) continue;
    Vec2 p = center_of(screen_rect(d, *ga)), q = center_of(screen_rect(d, *gb));
    padlock(d.canvas, {(p.x + q.x) / 2, (p.y + q.y) / 2}, unit);
  }
}

void padlock(Canvas& canvas, Vec2 at, double unit) {
  double w = 0.2 * unit, h = 0.15 * unit;          // the body
  double ring = 0.055 * unit, leg = 0.025 * unit;  // the shackle's radius and legs
  double stroke = std::max(1.5, 0.032 * unit);
  // The height from the shackle's top to the body's foot, used to centre the whole on `at`: with
  // unit 60 it is 9 + 1.5 + 3.3 + 0.96 = 14.76 px, which puts the body's top 1.62 px above the
  // middle.
  double tall = h + leg + ring + stroke / 2;
  double top = at.y - tall / 2 + ring + stroke / 2 + leg;  // the body's top edge
  Vec2 hinge{at.x, top - leg};
  canvas.draw_arc(hinge, ring, PI, 2 * PI, INK, stroke);
  // The legs run 1 px into the body, which is painted afterwards, so no gap shows at the joint.
  canvas.draw_line({at.x - ring, hinge.y}, {at.x - ring, top + 1}, INK, stroke);
  canvas.draw_line({at.x + ring, hinge.y}, {at.x + ring, top + 1}, INK, stroke);
  canvas.fill_rounded({at.x - w / 2, top, w, h}, std::max(1.0, 0.2 * h), INK);
  canvas.fill_disc({at.x, top + 0.45 * h}, std::max(0.8, 0.14 * h), PAPER);
}

}  // namespace tabrilo
