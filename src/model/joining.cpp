// joining.cpp: placement of a dropped construction (merge onto a term, face contact,
// plain move, after an insertion is tried) and installing the candidate.
#include "model/joining.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/exposure.h"
#include "model/geometry.h"
#include "model/nodes.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

Vec2 plus(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
Vec2 minus(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 times(Vec2 a, double k) { return Vec2{a.x * k, a.y * k}; }
double length(Vec2 v) { return std::hypot(v.x, v.y); }

// One top-level body, unpacked once so the pair loops read plain fields.
struct Piece {
  const Value* placed = nullptr;  // the PlacedNode in its bodies list
  Value node;
  Vec2 pos;
  std::int64_t id = 0;
  bool seam = false;
  std::size_t edges = 0;  // how many edges of its own construction touch it
};

// The ids the edges touch, one entry per edge and end (an edge from a body to itself
// counts once), sorted: how many edges touch a body is then the length of its run.
std::vector<std::int64_t> edge_ends(const Value& edges) {
  std::vector<std::int64_t> ends;
  ends.reserve(2 * edges.size());
  for (const Value& e : edges.items()) {
    std::int64_t a = e.at(0).as_int(), b = e.at(1).as_int();
    ends.push_back(a);
    if (b != a) ends.push_back(b);
  }
  std::sort(ends.begin(), ends.end());
  return ends;
}

std::vector<Piece> pieces(const Value& top, const Value& edges) {
  std::vector<std::int64_t> ends = edge_ends(edges);
  std::vector<Piece> out;
  out.reserve(top.size());
  for (const Value& p : top.items()) {
    Piece piece;
    piece.placed = &p;
    piece.node = p.get("node");
    piece.pos = p.get("pos").as_vec2();
    piece.id = node_id(piece.node);
    piece.seam = is_operator(piece.node);
    auto run = std::equal_range(ends.begin(), ends.end(), piece.id);
    piece.edges = std::size_t(run.second - run.first);
    out.push_back(std::move(piece));
  }
  return out;
}

Value concatenated(const Value& a, const Value& b) {
  if (b.size() == 0) return a;
  if (a.size() == 0) return b;
  std::vector<Value> out(a.items().begin(), a.items().end());
  out.insert(out.end(), b.items().begin(), b.items().end());
  return Value::list(std::move(out));
}

Value physical_edit(Value state, const Value& edge, std::int64_t role, std::int64_t expect,
                    std::int64_t b) {
  return replace(
      std::move(state),
      Value::map({{"kind", "physical"}, {"edge", edge}, {"role", role}, {"expect", expect}}), b,
      true);
}

Value added_edge(Value state, std::int64_t a, std::int64_t b, std::int64_t fresh,
                 bool lock = false) {
  Value address = Value::map({{"kind", "physical"}, {"fixed", a}});
  if (lock) address.set("lock", true);
  if (fresh != 0) address.set("fresh", fresh);
  return replace(std::move(state), address, b, true);
}

// The box spanned by the centres of some bodies.
struct Span {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(Vec2 p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Whether some centre of each may lie within `reach` of the other along both axes.
  bool near(const Span& o, double reach) const {
    return x0 - reach <= o.x1 && o.x0 - reach <= x1 && y0 - reach <= o.y1 && o.y0 - reach <= y1;
  }
};

// The box of the centres of n's top-level bodies at `at`, read without building them.
Span centres(const Value& n, Vec2 at, const Value& closed) {
  Span s;
  if (!is_group(n) || exposure_closed(node_id(n), closed, false)) {
    s.add(at);
    return s;
  }
  for (const Value& p : n.get("parts").items()) s.add(plus(at, p.get("pos").as_vec2()));
  return s;
}

// No face of a body reaches farther than one cell and the contact reach; a merge reaches
// less far.
constexpr double FAR_REACH = 1 + CONTACT_REACH;

// Everything a placement reads, fixed for one drop.
struct Drop {
  Model& model;
  const Value& n;
  Rect area;
  const Value& closed;
  std::int64_t next_id;
  std::int64_t id;
  std::int64_t anchor;
  const Value& scene;
  Value carried;            // n's top-level bodies at the drop point
  Value carried_links;      // n's links when it is an open group
  std::vector<Piece> mine;  // the carried bodies, unpacked
  Span reach;               // the box of their centres
  Drop(Model& model, const Value& n, Vec2 at, Rect area, const Value& closed, std::int64_t next_id,
       std::int64_t id, std::int64_t anchor, const Value& scene)
      : model(model),
        n(n),
        area(area),
        closed(closed),
        next_id(next_id),
        id(id),
        anchor(anchor),
        scene(scene),
        carried(bodies(n, at, closed)),
        carried_links(links(n, closed)),
        mine(pieces(carried, carried_links)) {
    for (const Piece& b : mine) reach.add(b.pos);
  }

  // The scene's rectangles, taken on the first fit test and kept for the others.
  std::vector<SceneShape> shapes;
  bool shaped = false;

  // Each root's top-level bodies, taken once for the merge and the contact passes; a
  // root whose centres lie farther than `FAR_REACH` from the carried ones, or that is the
  // engine, has none here (the engine stays an obstacle all the same).
  std::vector<Value> tops;
  bool topped = false;

  const std::vector<Value>& near_tops() {
    if (topped) return tops;
    topped = true;
    tops.reserve(scene.size());
    for (const Value& r : scene.items()) {
      const Value& root = r.get("node");
      Vec2 at = r.get("pos").as_vec2();
      bool near = node_id(root) != id && !is_engine(root) &&
                  centres(root, at, closed).near(reach, FAR_REACH);
      tops.push_back(near ? bodies(root, at, closed) : Value());
    }
    return tops;
  }

  bool fit(const Value& placed, const Value& with_closed, std::int64_t other) {
    if (!shaped) {
      shapes = scene_shapes(scene, closed);
      shaped = true;
    }
    return fits(placed, with_closed, {id, other}, area, shapes);
  }
};

// 2. A carried term dropped right on a term of another root: a closed "+" group of the
// two in that term's place. The smallest gap wins.
Value merged(Drop& d) {
  Value best;
  if (is_operator(d.n)) return best;
  double best_gap = CONTACT_REACH;
  int whole_complete = -1;  // n's completeness, found on first need
  const std::vector<Value>& tops = d.near_tops();
  for (std::size_t i = 0; i < tops.size(); ++i) {
    const Value& top = tops[i];
    if (top.is_empty()) continue;
    const Value& r = d.scene.at(i);
    const Value& root = r.get("node");
    std::int64_t rid = node_id(root);
    if (is_operator(root)) continue;
    for (const Value& a : top.items()) {
      const Value& an = a.get("node");
      if (is_operator(an)) continue;
      Vec2 ap = a.get("pos").as_vec2();
      for (const Piece& b : d.mine) {
        if (b.seam) continue;
        Vec2 apart = minus(ap, b.pos);
        if (apart.x * apart.x + apart.y * apart.y >= MERGE_REACH * MERGE_REACH) continue;
        double gap = length(apart);
        if (gap >= best_gap) continue;
        if (whole_complete < 0) whole_complete = complete(d.n) ? 1 : 0;
        if (!whole_complete || !complete(an) || !additive_contact(d.model, an, d.n)) continue;
        Counter counter{d.next_id};
        Value joined = join_graph(an, d.n, counter);
        if (joined.is_empty()) continue;
        Value closed = d.closed.with(node_id(joined), true);
        Value placed = node_id(an) == rid ? placed_node(joined, ap)
                                          : placed_node(with_part(root, node_id(an), joined),
                                                        r.get("pos").as_vec2());
        if (!d.fit(placed, closed, rid)) continue;
        best_gap = gap;
        best = Value::map({{"root", std::move(placed)},
                           {"target", rid},
                           {"closed", std::move(closed)},
                           {"next_id", counter.next}});
      }
    }
  }
  return best;
}

// The joined state of root r and n touching at a and b, b moved by `shift` (or merged
// into a when both are seams); empty when it cannot be wired or does not fit.
Value joined_state(Drop& d, const Value& r, const std::vector<Piece>& fixed, const Value& edges,
                   const Piece& a, const Piece& b, Vec2 dir, Vec2 shift, const Value& contacts) {
  const Value& root = r.get("node");
  bool stacking = a.seam && b.seam;
  bool terms = !a.seam && !b.seam;
  Counter counter{d.next_id};
  std::int64_t seam_id = terms ? _next(counter) : 0;

  std::vector<Value> parts;
  parts.reserve(fixed.size() + d.mine.size() + 1);
  for (const Piece& f : fixed)
    parts.push_back(stacking && f.id == a.id ? placed_node(stacked(a.node, b.node), f.pos)
                                             : *f.placed);
  Vec2 move = stacking ? minus(a.pos, b.pos) : shift;
  for (const Piece& c : d.mine) {
    if (stacking && c.id == b.id) continue;
    parts.push_back(placed_node(c.node, plus(c.pos, move)));
  }
  if (terms)
    parts.push_back(
        placed_node(Value::map({{"id", seam_id}, {"law", "+"}}), plus(a.pos, times(dir, 0.5))));
  Value state = Value::map(
      {{"parts", Value::list(std::move(parts))}, {"links", edges}, {"inputs", Value::map()}});
  state = constitute_participation(d.model, state, root, d.n, a.node, b.node, d.closed, seam_id,
                                   contacts.size() > 1);
  if (state.is_empty()) return state;

  if (stacking) {
    Value before = state.get("links");
    for (const Value& e : before.items()) {
      for (std::int64_t role = 0; role < 2; ++role) {
        if (e.at(role).as_int() != b.id) continue;
        std::int64_t other = e.at(1 - role).as_int();
        state = physical_edit(std::move(state), e, role, b.id, other == a.id ? 0 : a.id);
        if (state.is_empty()) return state;
        break;
      }
    }
  } else if (!terms) {
    state = added_edge(std::move(state), a.id, b.id, 0);
  } else {
    state = added_edge(std::move(state), a.id, seam_id, seam_id);
    if (!state.is_empty()) state = added_edge(std::move(state), seam_id, b.id, seam_id);
    for (const Value& lock : contacts.items()) {
      if (state.is_empty()) break;
      std::int64_t x = lock.at(0).as_int(), y = lock.at(1).as_int();
      if (x == a.id && y == b.id) continue;
      state = added_edge(std::move(state), x, y, 0, true);
    }
  }
  if (state.is_empty()) return state;
  const Value& joined_parts = state.get("parts");
  if (!valid_inputs(joined_parts, state.get("inputs")) ||
      !valid_links(joined_parts, state.get("links")))
    return Value();
  Value placed = package(joined_parts, state.get("links"), counter, state.get("inputs"));
  placed = still_path(placed, Value::list({root, d.n}));
  if (!d.fit(placed, d.closed, node_id(root))) return Value();
  return Value::map({{"root", std::move(placed)},
                     {"target", node_id(root)},
                     {"closed", d.closed},
                     {"next_id", counter.next}});
}

// 3. Face to face with a body of another root; the lowest score wins.
Value touched(Drop& d) {
  Value best;
  double best_score = CONTACT_REACH;
  const std::vector<Value>& tops = d.near_tops();
  for (std::size_t i = 0; i < tops.size(); ++i) {
    const Value& top = tops[i];
    if (top.is_empty()) continue;
    const Value& r = d.scene.at(i);
    const Value& root = r.get("node");
    Value edges = concatenated(links(root, d.closed), d.carried_links);
    std::vector<Piece> fixed = pieces(top, edges);
    for (const Piece& a : fixed) {
      for (const Piece& b : d.mine) {
        if (std::abs(a.pos.x - b.pos.x) > FAR_REACH || std::abs(a.pos.y - b.pos.y) > FAR_REACH)
          continue;
        if (a.seam && b.seam) {
          if (a.edges + b.edges > 2 || stacked(a.node, b.node).is_empty()) continue;
        } else if (a.seam != b.seam) {
          if ((a.seam ? a.edges : b.edges) >= 2) continue;
        }
        bool one_seam = a.seam != b.seam;
        for (Vec2 dir : DIRS) {
          Vec2 face = plus(a.pos, times(dir, face_span(a.node, b.node, dir)));
          double reach = length(minus(face, b.pos));
          if (reach >= CONTACT_REACH) continue;
          // The most a bonus can take off; cheaper than counting contacts first.
          double bonus = a.seam && b.seam ? OFFSET_COST : a.seam || b.seam ? 0 : FACE_BONUS_LIMIT;
          if (reach - bonus >= best_score) continue;
          Vec2 tangent{dir.y, -dir.x};
          Vec2 off = minus(b.pos, face);
          double s = off.x * tangent.x + off.y * tangent.y >= 0 ? 1.0 : -1.0;
          double offsets[5] = {0, s * GAP, -s * GAP, s * SIDE_OFFSET, -s * SIDE_OFFSET};
          int tries = one_seam ? 5 : 1;
          for (int k = 0; k < tries; ++k) {
            Vec2 desired = plus(face, times(tangent, offsets[k]));
            Vec2 shift = minus(desired, b.pos);
            Value contacts =
                (!a.seam && !b.seam) ? face_contacts(top, d.carried, shift) : Value::list();
            std::size_t count = contacts.size();
            double score = reach + OFFSET_COST * std::abs(offsets[k]);
            if (a.seam && b.seam) score -= OFFSET_COST;
            score -= std::min(FACE_BONUS_LIMIT,
                              FACE_BONUS * static_cast<double>(count > 1 ? count - 1 : 0));
            if (d.anchor != 0 && b.id != d.anchor && count <= 1) score += HELD_PENALTY;
            if (score >= best_score) continue;
            Value found = joined_state(d, r, fixed, edges, a, b, dir, shift, contacts);
            if (found.is_empty()) continue;
            best = std::move(found);
            best_score = score;
            break;
          }
        }
      }
    }
  }
  return best;
}

}  // namespace

// ---- candidates --------------------------------------------------------------------

Value contact(Model& model, std::int64_t id, Vec2 at, Rect area, std::int64_t anchor) {
  Value r = model.root(id);
  if (r.is_empty()) return Value();
  if (anchor != 0) {
    Value top = bodies(r.get("node"), r.get("pos").as_vec2(), model.folded);
    bool found = false;
    for (const Value& p : top.items()) found = found || node_id(p.get("node")) == anchor;
    if (!found) return Value();
  }
  Value closed = model.folded;
  return placement(model, r.get("node"), at, area, closed, model.next_id, id, anchor);
}

Value placement(Model& model, const Value& n, Vec2 at, Rect area, const Value& closed,
                std::int64_t next_id, std::int64_t id, std::int64_t anchor) {
  Value scene = model.roots;  // observing refills caches, never the roots
  return placement(model, n, at, area, closed, next_id, id, anchor, scene);
}

Value placement(Model& model, const Value& n, Vec2 at, Rect area, const Value& closed,
                std::int64_t next_id, std::int64_t id, std::int64_t anchor, const Value& scene) {
  Drop d(model, n, at, area, closed, next_id, id, anchor, scene);

  if (!is_engine(n)) {
    Vec2 drop = at;
    for (const Piece& b : d.mine)
      if (anchor != 0 && b.id == anchor) drop = b.pos;
    Value found = insertion(model, n, drop, area, closed, next_id, id, scene);
    if (found.present()) return found;
    found = merged(d);
    if (found.present()) return found;
    found = touched(d);
    if (found.present()) return found;
  }

  Value moved = placed_node(n, at);
  if (!d.fit(moved, closed, id)) return Value();
  return Value::map({{"root", std::move(moved)}, {"closed", closed}, {"next_id", next_id}});
}

bool is_engine(const Value& n) { return n.get("surface").get("asset").as_string() == "engine"; }

// ---- installing --------------------------------------------------------------------

bool accept_contact(Model& model, std::int64_t id, const Value& candidate) {
  const Value& root = candidate.get("root");
  if (!root.is_map()) return false;
  std::int64_t target = candidate.get("target").as_int();
  std::vector<Value> roots;
  roots.reserve(model.roots.size() + 1);
  for (const Value& r : model.roots.items()) {
    std::int64_t rid = node_id(r.get("node"));
    if ((id != 0 && rid == id) || (target != 0 && rid == target)) continue;
    roots.push_back(r);
  }
  roots.push_back(root);
  model.roots = Value::list(std::move(roots));
  const Value& closed = candidate.get("closed");
  model.folded = closed.is_map() ? closed : Value::map();
  model.next_id = candidate.get("next_id").as_int(model.next_id);
  close_state(model);
  return true;
}

}  // namespace tabrilo
