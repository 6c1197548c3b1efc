// geometry.cpp: sizes, one level of bodies, fitting, contacts, components, holes and
// result frontiers.
#include "model/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/nodes.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Turns placed nodes into rectangles and answers questions about them: whether a node may stand
// somewhere, which bodies touch, which parts hang together, where a seam lacks an argument and
// where results belong. `fits` joins two separate tests, sound_layout for the node's own top-level
// bodies and clear_extent for the rest of the scene, and both compare rectangles through
// `intersects`. The `closed` value passed along decides which groups count as one body, so calls
// about the same scene must use the same one to agree.
double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

bool listed(const Value& ids, std::int64_t id) {
  for (const Value& v : ids.items())
    if (v.as_int() == id) return true;
  return false;
}

bool ignored(const std::vector<std::int64_t>& ignore, std::int64_t id) {
  return std::find(ignore.begin(), ignore.end(), id) != ignore.end();
}

// The bounds are inclusive and the full rectangle is compared, not the shrunk one, so a body flush
// with the edge of the area is still inside.
bool inside(Rect r, Rect area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
         r.y + r.h <= area.y + area.h;
}

std::vector<Rect> visible_rects(const Value& placed, const Value& closed) {
  std::vector<Visible> shown =
      visible_bodies(placed.get("node"), placed.get("pos").as_vec2(), closed);
  std::vector<Rect> rects;
  rects.reserve(shown.size());
  for (const Visible& v : shown) rects.push_back(body_rect(v.node, v.pos));
  return rects;
}

}  // namespace

// ---- sizes -------------------------------------------------------------------------

Vec2 body_size(const Value& n) { return is_operator(n) ? Vec2{GAP, GAP} : Vec2{1, 1}; }

// `pos` is the centre: a unit body at (2, 3) has its corner at (1.5, 2.5).
Rect body_rect(const Value& n, Vec2 pos) {
  Vec2 s = body_size(n);
  return Rect{pos.x - s.x / 2, pos.y - s.y / 2, s.x, s.y};
}

Rect body_rect(const Value& placed) {
  return body_rect(placed.get("node"), placed.get("pos").as_vec2());
}

// The margin comes off all four sides. Unit bodies whose centres are 1 apart share an edge, and
// without this step a small rounding error would make such neighbours overlap.
Rect shrunk(Rect r) {
  return Rect{r.x + TOUCH_MARGIN, r.y + TOUCH_MARGIN, r.w - 2 * TOUCH_MARGIN,
              r.h - 2 * TOUCH_MARGIN};
}

bool intersects(Rect a, Rect b) {
  a = shrunk(a);
  b = shrunk(b);
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// ---- one level ---------------------------------------------------------------------

Value bodies(const Value& n, Vec2 at, const Value& closed) {
  // A closed group stands as one body at `at`. An open one is taken apart by a single level, its
  // parts offset by `at`: a part at (1, 0) in a group at (5, 2) lands on (6, 2), and a group among
  // the parts stays whole.
  if (!is_group(n) || exposure_closed(node_id(n), closed, false))
    return Value::list({placed_node(n, at)});
  const Value& parts = n.get("parts");
  std::vector<Value> out;
  out.reserve(parts.size());
  for (const Value& p : parts.items()) {
    Vec2 pos = p.get("pos").as_vec2();
    out.push_back(placed_node(p.get("node"), Vec2{at.x + pos.x, at.y + pos.y}));
  }
  return Value::list(std::move(out));
}

Value links(const Value& n, const Value& closed) {
  // The condition matches the one in `bodies`, so links are reported exactly when the parts they
  // join are reported as separate bodies.
  if (!is_group(n) || exposure_closed(node_id(n), closed, false)) return Value::list();
  const Value& edges = n.get("links");
  return edges.is_list() ? edges : Value::list();
}

// ---- fitting -----------------------------------------------------------------------

namespace {

Rect union_of(const std::vector<Rect>& rects) {
  if (rects.empty()) return Rect{};
  // Growing from the first rectangle and not from an empty one keeps the origin out: a lone body
  // spanning x 5 to 6 must not give a box reaching back to 0.
  Rect box = rects[0];
  for (const Rect& r : rects) {
    double x0 = std::min(box.x, r.x), y0 = std::min(box.y, r.y);
    double x1 = std::max(box.x + box.w, r.x + r.w), y1 = std::max(box.y + box.h, r.y + r.h);
    box = Rect{x0, y0, x1 - x0, y1 - y0};
  }
  return box;
}

// Whether the edges link a and b (in either direction), looked up in pairs sorted once.
class Linked {
 public:
  explicit Linked(const Value& edges) : edges_(edges) {}
  bool operator()(std::int64_t a, std::int64_t b) {
    // The pairs are built at the first question, so a layout in which no seam overlaps a term
    // never pays for the sort.
    if (!built_) {
      for (const Value& e : edges_.items()) {
        std::int64_t x = e.at(0).as_int(), y = e.at(1).as_int();
        pairs_.push_back({x, y});
        pairs_.push_back({y, x});
      }
      std::sort(pairs_.begin(), pairs_.end());
      built_ = true;
    }
    return std::binary_search(pairs_.begin(), pairs_.end(), std::make_pair(a, b));
  }

 private:
  const Value& edges_;
  bool built_ = false;
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs_;
};

// Two overlapping top-level bodies may stand so: a seam on the face of a term it is
// linked to, at least SEAM_CLEARANCE off along an axis.
bool overlap_allowed(const Value& p, const Value& q, Linked& linked) {
  const Value& a = p.get("node");
  const Value& b = q.get("node");
  bool seam_a = is_operator(a);
  // Equal answers mean two seams or two terms, which may not overlap at all; past this line there
  // is exactly one of each.
  if (seam_a == is_operator(b)) return false;
  const Value& seam = seam_a ? p : q;
  const Value& term = seam_a ? q : p;
  if (!linked(node_id(seam.get("node")), node_id(term.get("node")))) return false;
  Vec2 s = seam.get("pos").as_vec2();
  Vec2 t = term.get("pos").as_vec2();
  return std::abs(s.x - t.x) >= SEAM_CLEARANCE || std::abs(s.y - t.y) >= SEAM_CLEARANCE;
}

// The top-level bodies of r overlap only where a seam sits on the face of a linked term.
// Only bodies sharing a unit cell of the board can overlap, so the pairs are found
// through the cells each body covers rather than by testing every pair.
bool sound_layout(const Value& r, const Value& closed) {
  const Value& node = r.get("node");
  Value top = bodies(node, r.get("pos").as_vec2(), closed);
  // Linked keeps a reference to the edges, so they need a named local that outlives it. In the
  // same way `top` must stay alive for the span `items`.
  Value edges = links(node, closed);
  Linked linked(edges);
  std::span<const Value> items = top.items();
  std::vector<Rect> rects;
  rects.reserve(items.size());
  for (const Value& item : items) rects.push_back(body_rect(item));

  // A cell of a body: its unit square's integer corner, and the body's index.
  struct Covered {
    std::int64_t x, y;
    std::size_t body;
    bool operator<(const Covered& o) const {
      return x != o.x ? x < o.x : y != o.y ? y < o.y : body < o.body;
    }
  };
  constexpr double FAR = 1e12;  // beyond it (or not finite) the cells mean nothing
  constexpr double SPAN = 64;   // cells a body may cover along an axis
  std::vector<Covered> cells;
  cells.reserve(4 * rects.size());
  bool gridded = true;
  for (std::size_t i = 0; i < rects.size() && gridded; ++i) {
    // The cells use the same shrunk rectangle as `intersects`. Two that intersect share a point
    // and so a cell, which means no overlapping pair is missed. A unit body centred on (0.5, 0.5)
    // stays in cell (0, 0), while one centred on (0, 0) covers the four cells from -1 to 0 on both
    // axes.
    Rect s = shrunk(rects[i]);
    double x0 = std::floor(s.x), y0 = std::floor(s.y);
    double x1 = std::floor(s.x + s.w), y1 = std::floor(s.y + s.h);
    // Written as a negated conjunction so that NaN, for which every comparison is false, also
    // leaves the grid. The limits keep the casts to int64 in range and cap the cells pushed for
    // one body.
    if (!(std::abs(x0) < FAR && std::abs(y0) < FAR && std::abs(x1) < FAR && std::abs(y1) < FAR &&
          x1 - x0 < SPAN && y1 - y0 < SPAN)) {
      gridded = false;
      break;
    }
    for (double x = x0; x <= x1; ++x)
      for (double y = y0; y <= y1; ++y) cells.push_back({std::int64_t(x), std::int64_t(y), i});
  }
  // One body that cannot be gridded sends the whole layout to the plain test of every pair, which
  // needs no cells.
  if (!gridded) {
    for (std::size_t i = 0; i < items.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (intersects(rects[i], rects[j]) && !overlap_allowed(items[i], items[j], linked))
          return false;
    return true;
  }
  std::sort(cells.begin(), cells.end());
  for (std::size_t begin = 0; begin < cells.size();) {
    std::size_t end = begin + 1;
    // Sorting has put equal cells side by side, so begin to end is the run of bodies in one cell.
    // A pair sharing several cells is tested again in each, with the same answer.
    while (end < cells.size() && cells[end].x == cells[begin].x && cells[end].y == cells[begin].y)
      ++end;
    for (std::size_t i = begin; i < end; ++i)
      for (std::size_t j = i + 1; j < end; ++j) {
        std::size_t a = cells[i].body, b = cells[j].body;
        if (intersects(rects[a], rects[b]) && !overlap_allowed(items[a], items[b], linked))
          return false;
      }
    begin = end;
  }
  return true;
}

// r's rectangles, or nothing when one of them leaves a sized area.
bool own_rects(const Value& r, const Value& closed, Rect area, std::vector<Rect>& own) {
  own = visible_rects(r, closed);
  // An area with neither width nor height sets no bounds.
  if (area.w == 0 && area.h == 0) return true;
  for (const Rect& rect : own)
    if (!inside(rect, area)) return false;
  return true;
}

bool clear_of(const std::vector<Rect>& own, const std::vector<std::int64_t>& ignore,
              const SceneShape& shape, Rect extent) {
  // The boxes are compared first, so a distant node costs one test. Nothing is missed by this: a
  // box contains its rectangles, and shrinking takes the same margin off both.
  if (ignored(ignore, shape.id) || !intersects(shape.extent, extent)) return true;
  for (const Rect& theirs : shape.rects) {
    if (!intersects(theirs, extent)) continue;
    for (const Rect& mine : own)
      if (intersects(mine, theirs)) return false;
  }
  return true;
}

}  // namespace

// Measures the scene once so that many positions can be tried against it. The list holds only
// while the scene and `closed` stay unchanged.
std::vector<SceneShape> scene_shapes(const Value& scene, const Value& closed) {
  std::vector<SceneShape> out;
  out.reserve(scene.size());
  for (const Value& root : scene.items()) {
    SceneShape shape;
    shape.id = node_id(root.get("node"));
    shape.rects = visible_rects(root, closed);
    shape.extent = union_of(shape.rects);
    out.push_back(std::move(shape));
  }
  return out;
}

bool clear_extent(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore,
                  Rect area, const Value& scene) {
  std::vector<Rect> own;
  if (!own_rects(r, closed, area, own)) return false;
  if (own.empty()) return true;
  Rect extent = union_of(own);
  for (const Value& root : scene.items()) {
    // Skipping here, ahead of the same test in clear_of, saves measuring a root whose answer would
    // not matter.
    if (ignored(ignore, node_id(root.get("node")))) continue;
    SceneShape shape;
    shape.id = node_id(root.get("node"));
    shape.rects = visible_rects(root, closed);
    shape.extent = union_of(shape.rects);
    if (!clear_of(own, ignore, shape, extent)) return false;
  }
  return true;
}

bool clear_extent(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore,
                  Rect area, const std::vector<SceneShape>& shapes) {
  std::vector<Rect> own;
  if (!own_rects(r, closed, area, own)) return false;
  if (own.empty()) return true;
  Rect extent = union_of(own);
  for (const SceneShape& shape : shapes)
    if (!clear_of(own, ignore, shape, extent)) return false;
  return true;
}

bool clear_extent(const Model& model, const Value& r, const Value& closed,
                  const std::vector<std::int64_t>& ignore, Rect area) {
  return clear_extent(r, closed, ignore, area, model.roots);
}

bool fits(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore, Rect area,
          const Value& scene) {
  return sound_layout(r, closed) && clear_extent(r, closed, ignore, area, scene);
}

bool fits(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore, Rect area,
          const std::vector<SceneShape>& shapes) {
  return sound_layout(r, closed) && clear_extent(r, closed, ignore, area, shapes);
}

bool fits(const Model& model, const Value& r, const Value& closed,
          const std::vector<std::int64_t>& ignore, Rect area) {
  return fits(r, closed, ignore, area, model.roots);
}

// ---- contacts ----------------------------------------------------------------------

double face_span(const Value& a, const Value& b, Vec2 /*dir*/) {
  // A seam sits on the face of the term it joins, so its centre is half a cell off.
  bool seam_a = is_operator(a), seam_b = is_operator(b);
  if (seam_a && seam_b) return GAP;
  if (seam_a || seam_b) return 0.5;
  return 1.0;
}

Value face_contacts(const Value& fixed, const Value& carried, Vec2 shift) {
  Value out = Value::list();
  for (const Value& a : fixed.items()) {
    const Value& an = a.get("node");
    if (is_operator(an)) continue;
    Vec2 ap = a.get("pos").as_vec2();
    for (const Value& b : carried.items()) {
      const Value& bn = b.get("node");
      if (is_operator(bn)) continue;
      Vec2 bp = b.get("pos").as_vec2();
      double dx = std::abs(bp.x + shift.x - ap.x);
      double dy = std::abs(bp.y + shift.y - ap.y);
      // Contact needs centres 1 apart on one axis and nearly level on the other. With a at (0, 0),
      // b at (0, 2) and a shift of (0, -1), dx is 0 and dy is 1, so the pair is listed, the fixed
      // id first.
      if ((std::abs(dx - 1) < SPAN_TOLERANCE && dy < FACE_OFFSET) ||
          (std::abs(dy - 1) < SPAN_TOLERANCE && dx < FACE_OFFSET))
        out.push(Value::list({node_id(an), node_id(bn), true}));
    }
  }
  return out;
}

Vec2 contact_normal(const Value& a_node, Vec2 a_pos, const Value& b_node, Vec2 b_pos) {
  double dx = b_pos.x - a_pos.x;
  double dy = b_pos.y - a_pos.y;
  double hx = face_span(a_node, b_node, Vec2{1, 0});
  double hy = face_span(a_node, b_node, Vec2{0, 1});
  // The normal points from a to b along the axis where the distance equals the face span, x being
  // tried first. A term at (0, 0) and a seam at (0, -0.5) match on y and give (0, -1).
  if (std::abs(std::abs(dx) - hx) < SPAN_TOLERANCE) return Vec2{sign(dx), 0};
  if (std::abs(std::abs(dy) - hy) < SPAN_TOLERANCE) return Vec2{0, sign(dy)};
  // With no exact contact the longer axis decides and a tie goes to x. Coinciding centres give (0,
  // 0), because `sign` of 0 is 0.
  if (std::abs(dx) >= std::abs(dy)) return Vec2{sign(dx), 0};
  return Vec2{0, sign(dy)};
}

Vec2 contact_normal(const Value& a, const Value& b) {
  return contact_normal(a.get("node"), a.get("pos").as_vec2(), b.get("node"),
                        b.get("pos").as_vec2());
}

// ---- components, holes and results -------------------------------------------------

Value components(const Value& parts, const Value& edges) {
  std::vector<Value> remaining(parts.items().begin(), parts.items().end());
  Value out = Value::list();
  while (!remaining.empty()) {
    std::vector<Value> component{std::move(remaining.back())};
    remaining.pop_back();
    // `component` serves as its own queue: parts found are appended and later visited for their
    // own neighbours. With parts 1 to 4 and links 1-2 and 2-3, the first component is 4 alone and
    // the second is 3, 2, 1.
    for (std::size_t k = 0; k < component.size(); ++k) {
      Value near = neighbors(edges, node_id(component[k].get("node")));
      // Going from the back lets an entry be erased without shifting the indexes still to be
      // visited.
      for (std::size_t i = remaining.size(); i-- > 0;) {
        if (!listed(near, node_id(remaining[i].get("node")))) continue;
        component.push_back(std::move(remaining[i]));
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    out.push(Value::list(std::move(component)));
  }
  return out;
}

Value holes(const std::vector<Body>& entries, const Value& roots) {
  Value out = Value::list();
  for (const Body& seam : entries) {
    if (!seam.seam || is_equality(seam.node)) continue;
    const Value& root = by_id(roots, seam.root).get("node");
    // The arguments of a seam are stored under its id in the root's inputs, and exactly one means
    // that one side is still free.
    const Value& args = root.get("inputs").get(node_id(seam.node));
    if (args.size() != 1) continue;
    std::int64_t host = args.at(0).as_int();
    for (const Body& e : entries) {
      if (node_id(e.node) != host) continue;
      // The free place is the host mirrored across the seam: a host at (0, 0) and a seam at (0.5,
      // 0) give (1, 0).
      Vec2 at{2 * seam.center.x - e.center.x, 2 * seam.center.y - e.center.y};
      out.push(
          Value::map({{"root", seam.root}, {"law", seam.node}, {"host", e.node}, {"pos", at}}));
    }
  }
  return out;
}

Value result_frontiers(Model& model) {
  Value out = Value::list();
  // An entry under key 0 in `folded` turns off results for the whole model.
  if (model.folded.has(std::int64_t{0})) return out;
  Value roots = model.roots;  // observe may refill caches; the roots themselves stay
  for (const Value& r : roots.items()) {
    const Value& node = r.get("node");
    if (!is_group(node) || exposure_closed(node_id(node), model.folded, false)) continue;
    Value value = observe(model, node);
    // A group without a value, or with a material as its value, yields no result.
    if (value.size() == 0 || is_material(value)) continue;
    out.push(Value::map({{"root", node_id(node)},
                         {"output", output(node.get("parts"), node.get("inputs"))},
                         {"node", value},
                         {"scope", node},
                         {"pos", r.get("pos").as_vec2()}}));
  }
  return out;
}

}  // namespace tabrilo
