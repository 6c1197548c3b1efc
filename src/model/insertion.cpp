// insertion.cpp: a construction dropped into an open sum at one of its "+" seams.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/geometry.h"
#include "model/joining.h"
#include "model/nodes.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// An edge matches whichever end was stored first.
bool joins(const Value& edge, std::int64_t a, std::int64_t b) {
  std::int64_t x = edge.at(0).as_int(), y = edge.at(1).as_int();
  return (x == a && y == b) || (x == b && y == a);
}

bool listed(const Value& ids, std::int64_t id) {
  for (const Value& v : ids.items())
    if (v.as_int() == id) return true;
  return false;
}

bool holds(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether an open root group at `root_at` has a seam part within reach of `at`; read
// from the parts, so roots far from the drop cost no bodies.
bool seam_within(const Value& node, Vec2 root_at, Vec2 at) {
  for (const Value& p : node.get("parts").items()) {
    if (!is_operator(p.get("node"))) continue;
    Vec2 rel = p.get("pos").as_vec2();
    // Part positions are relative to the root, so its own position is added first. The bound is
    // inclusive, as in the later test in insertion, so a seam that would pass there is not lost
    // here.
    if (distance(Vec2{root_at.x + rel.x, root_at.y + rel.y}, at) <= INSERT_REACH) return true;
  }
  return false;
}

Value added_edge(Value state, std::int64_t a, std::int64_t b, std::int64_t fresh) {
  return replace(std::move(state),
                 Value::map({{"kind", "physical"}, {"fixed", a}, {"fresh", fresh}}), b, true);
}

// n put in place of `term` of the root group r, given its seam and the top-level bodies;
// empty when that cannot be done.
Value inserted(const Value& n, const Value& r, const Value& top, const Value& term,
               const Value& seam, Rect area, const Value& closed, std::int64_t next_id,
               std::int64_t id, const Value& scene) {
  const Value& node = r.get("node");
  std::int64_t t = node_id(term.get("node"));
  std::int64_t s = node_id(seam.get("node"));
  Vec2 tp = term.get("pos").as_vec2();
  // Points from the term towards the seam, and serves below both as the side where n goes and as
  // the one-cell shift that makes room for it.
  Vec2 dir = contact_normal(term, seam);

  const Value& edges = node.get("links");
  std::vector<Value> remaining;
  Value chain = primary(edges);
  for (const Value& e : chain.items())
    if (!joins(e, t, s)) remaining.push_back(e);
  Value split = components(top, Value::list(std::move(remaining)));
  // With the term-seam edge cut, the group must fall into exactly two pieces. If a loop still
  // connects them there is one piece, and no side could move away without tearing another link.
  if (split.size() != 2) return Value();
  std::vector<std::int64_t> moved;
  for (const Value& component : split.items()) {
    std::vector<std::int64_t> ids;
    for (const Value& p : component.items()) ids.push_back(node_id(p.get("node")));
    if (holds(ids, s)) moved = std::move(ids);
  }
  // The seam's side is the one that moves, so the term must be on the other side and keep its
  // place.
  if (moved.empty() || holds(moved, t)) return Value();

  std::int64_t fresh = next_id;
  std::int64_t nid = node_id(n);
  std::vector<Value> parts;
  parts.reserve(top.size() + 2);
  for (const Value& p : top.items()) {
    if (!holds(moved, node_id(p.get("node")))) {
      parts.push_back(p);
      continue;
    }
    Vec2 at = p.get("pos").as_vec2();
    parts.push_back(placed_node(p.get("node"), Vec2{at.x + dir.x, at.y + dir.y}));
  }
  // n takes the cell next to the term and the new seam the face between them. With the term at (0,
  // 0), the old seam at (0.5, 0) and dir (1, 0), the new seam stands at (0.5, 0), n at (1, 0) and
  // the old seam at (1.5, 0).
  parts.push_back(placed_node(n, Vec2{tp.x + dir.x, tp.y + dir.y}));
  parts.push_back(placed_node(Value::map({{"id", fresh}, {"law", "+"}}),
                              Vec2{tp.x + dir.x * 0.5, tp.y + dir.y * 0.5}));

  std::vector<Value> kept;
  for (const Value& e : edges.items()) {
    if (e.size() == 2 && joins(e, t, s)) continue;
    // Edges with more than two entries, such as face locks, are dropped when they cross the cut,
    // since their ends are now a cell further apart. Those within one side stay, because both ends
    // move together or not at all.
    if (e.size() > 2 && holds(moved, e.at(0).as_int()) != holds(moved, e.at(1).as_int())) continue;
    kept.push_back(e);
  }
  Value state = Value::map({{"parts", Value::list(std::move(parts))},
                            {"links", Value::list(std::move(kept))},
                            {"inputs", node.get("inputs")}});
  // The old seam takes the new seam's result where it took the term, and the new seam adds the
  // term and n. Inputs s: [t, u] become s: [fresh, u] and fresh: [t, n].
  state = replace_unique_semantic(state, t, fresh, s);
  if (state.is_empty() || !listed(state.get("inputs").get(s), fresh)) return Value();
  state.edit("inputs")->set(fresh, Value::list({t, nid}));
  // Rebuilds the cut link as the chain term, new seam, n, old seam. A failed edit leaves the state
  // empty, so it is tested before the next one.
  state = added_edge(std::move(state), t, fresh, fresh);
  if (!state.is_empty()) state = added_edge(std::move(state), fresh, nid, fresh);
  if (!state.is_empty()) state = added_edge(std::move(state), nid, s, nid);
  if (state.is_empty()) return Value();
  const Value& new_parts = state.get("parts");
  if (!valid_inputs(new_parts, state.get("inputs")) || !valid_links(new_parts, state.get("links")))
    return Value();

  // A group is inserted closed, so that it fills just the one cell opened for it.
  Value now_closed = is_group(n) ? closed.with(nid, true) : closed;
  // The new seam already uses next_id, so packaging must number from the id after it.
  Counter counter{ids_after(next_id, 1)};
  Value root = package(new_parts, state.get("links"), counter, state.get("inputs"));
  root = still_path(root, Value::list({node, n}));
  // The dropped construction and the group being rebuilt are ignored as obstacles, because the new
  // root replaces both.
  if (!fits(root, now_closed, {id, node_id(node)}, area, scene)) return Value();
  // accept_contact removes the root named by target along with the dropped one, then installs this
  // root, closed map and next_id.
  return Value::map({{"root", std::move(root)},
                     {"target", node_id(node)},
                     {"closed", std::move(now_closed)},
                     {"next_id", counter.next}});
}

}  // namespace

// Placement tries this before merging and face contact, and an empty result lets it go on to
// those. The first insertion that works is returned, in scene order and then seam order, so a
// nearer seam later in the scene does not win.
Value insertion(Model& model, const Value& n, Vec2 at, Rect area, const Value& closed,
                std::int64_t next_id, std::int64_t id, const Value& scene) {
  if (!complete(n)) return Value();
  for (const Value& r : scene.items()) {
    const Value& node = r.get("node");
    std::int64_t rid = node_id(node);
    if (!is_group(node) || rid == id || closed.has(rid) || is_engine(node)) continue;
    // A cheap filter before the bodies are built. It accepts operators of other laws too, which
    // the loop below sorts out.
    if (!seam_within(node, r.get("pos").as_vec2(), at)) continue;
    Value top = bodies(node, r.get("pos").as_vec2(), closed);
    const Value& inputs = node.get("inputs");
    Value edges = primary(node.get("links"));
    for (const Value& seam : top.items()) {
      const Value& op = seam.get("node");
      if (!is_operator(op) || symbol(op) != "+") continue;
      Vec2 sp = seam.get("pos").as_vec2();
      if (distance(sp, at) > INSERT_REACH) continue;
      const Value& args = inputs.get(node_id(op));
      if (args.size() != 2) continue;

      std::vector<std::pair<double, const Value*>> choices;
      Value near = neighbors(edges, node_id(op));
      for (const Value& other : near.items()) {
        std::int64_t t = other.as_int();
        // A neighbour in the chain need not be an argument. If seam 7 takes [5, 4] and 5 is itself
        // a seam, a term 3 touching seam 7 is passed over and term 4 is kept.
        if (!listed(args, t)) continue;
        for (const Value& p : top.items()) {
          if (node_id(p.get("node")) != t || is_operator(p.get("node"))) continue;
          // Points into top, which must stay alive and unchanged while choices is in use.
          choices.emplace_back(distance(p.get("pos").as_vec2(), at), &p);
          break;
        }
      }
      // The term nearer to the drop point is tried first, so n goes on the side it was dropped on;
      // equal distances keep the neighbour order.
      std::stable_sort(choices.begin(), choices.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      for (const auto& choice : choices) {
        const Value& term = *choice.second;
        if (!additive_contact(model, term.get("node"), n)) continue;
        Value found = inserted(n, r, top, term, seam, area, closed, next_id, id, scene);
        if (found.present()) return found;
      }
    }
  }
  return Value();
}

}  // namespace tabrilo
