// carrying.cpp: carrying the held piece of a cut, deleting a body, and installing a
// separation candidate.
#include <cstddef>
#include <utility>
#include <vector>

#include "model/exposure.h"
#include "model/geometry.h"
#include "model/joining.h"
#include "model/nodes.h"
#include "model/separation.h"
#include "model/toy_model.h"

namespace tabrilo {

// Moves the piece holding the `held` body by `shift` and asks `placement` where it may stand. The
// result is a candidate in the form `accept_separation` reads; it is an empty Value when there is
// no cut or no piece holds that body.
Value transport_cut(Model& model, std::int64_t root_id, const Value& cut, Vec2 shift, Rect area) {
  if (cut.size() == 0) return Value();
  const Value& pieces = cut.get("parts");
  const Value& closed = cut.get("closed");
  std::int64_t held = cut.get("held").as_int();

  // The piece count doubles as "not found yet": the loop runs while `carried` equals it, so the
  // first matching piece ends the search.
  std::size_t carried = pieces.size();
  for (std::size_t i = 0; i < pieces.size() && carried == pieces.size(); ++i) {
    const Value& p = pieces.at(i);
    Value top = bodies(p.get("node"), p.get("pos").as_vec2(), closed);
    if (by_id(top, held).size() != 0) carried = i;
  }
  if (carried == pieces.size()) return Value();
  const Value& piece = pieces.at(carried);
  const Value& node = piece.get("node");
  std::int64_t own = node_id(node);
  Vec2 from = piece.get("pos").as_vec2();
  Vec2 to{from.x + shift.x, from.y + shift.y};

  std::vector<Value> remaining;
  // The scene is what the carried piece can meet: the other roots and the other pieces. The root
  // being cut is left out because its pieces stand in for it.
  std::vector<Value> scene;
  for (const Value& r : model.roots.items())
    if (node_id(r.get("node")) != root_id) scene.push_back(r);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i == carried) continue;
    remaining.push_back(pieces.at(i));
    scene.push_back(pieces.at(i));
  }

  Value placed = placement(model, node, to, area, closed, cut.get("next_id").as_int(), own, held,
                           Value::list(std::move(scene)));
  // A refused placement still returns every piece, with the carried one at the shifted point, but
  // marked `invalid` so that `accept_separation` will not install it.
  if (placed.size() == 0) {
    remaining.push_back(placed_node(node, to));
    return Value::map({{"parts", Value::list(std::move(remaining))},
                       {"closed", closed},
                       {"invalid", true},
                       {"focus", own}});
  }

  std::int64_t target = placed.get("target").as_int();
  bool on_piece = false;
  std::vector<Value> parts;
  for (Value& p : remaining) {
    // The piece that was joined is left out, since the placed root pushed below takes its place;
    // keeping both would show it twice.
    if (target != 0 && node_id(p.get("node")) == target) {
      on_piece = true;
      continue;
    }
    parts.push_back(std::move(p));
  }
  const Value& root = placed.get("root");
  parts.push_back(root);
  // Only a join to a root already in the model is passed on as `target`, which makes
  // `accept_separation` drop that old root. A join to another piece gives 0 there and is told by
  // `joined` alone.
  bool on_root = target != 0 && !on_piece && model.root(target).size() != 0;
  return Value::map({{"parts", Value::list(std::move(parts))},
                     {"closed", placed.get("closed")},
                     {"next_id", placed.get("next_id")},
                     {"held", held},
                     {"focus", node_id(root.get("node"))},
                     {"joined", target},
                     {"target", on_root ? target : 0}});
}

// Deleting an operator body of an open group separates the group around it. In the other cases the
// whole root goes, expressed as a candidate with no parts.
Value removal(const Model& model, std::int64_t root_id, std::int64_t part, Rect area) {
  Value r = model.root(root_id);
  if (r.size() == 0) return Value();
  const Value& node = r.get("node");
  if (is_group(node) && !exposure_closed(root_id, model.folded, false)) {
    Value path = scope_path(r, part);
    if (path.size() != 0) {
      const Value& scope = path.at(path.size() - 1);
      Value top = bodies(scope.get("node"), scope.get("pos").as_vec2(), model.folded);
      Value body = by_id(top, part);
      if (body.size() != 0 && is_operator(body.get("node")))
        return separate(model, root_id, part, area);
    }
  }
  Value closed = model.folded.is_map() ? model.folded : Value::map();
  closed.erase(root_id);
  return Value::map(
      {{"parts", Value::list()}, {"closed", std::move(closed)}, {"next_id", model.next_id}});
}

bool accept_separation(Model& model, std::int64_t root_id, const Value& candidate) {
  // All refusals come before the first write, so a rejected candidate leaves the model untouched.
  if (!candidate.is_map() || !candidate.has("parts") || candidate.get("invalid").as_bool())
    return false;
  std::int64_t target = candidate.get("target").as_int();
  std::vector<Value> roots;
  for (const Value& r : model.roots.items()) {
    std::int64_t id = node_id(r.get("node"));
    if (id == root_id || (target != 0 && id == target)) continue;
    roots.push_back(r);
  }
  for (const Value& p : candidate.get("parts").items()) roots.push_back(p);
  model.roots = Value::list(std::move(roots));
  // The candidate's closed map replaces the folded map outright, so a candidate without one clears
  // every entry.
  const Value& closed = candidate.get("closed");
  model.folded = closed.is_map() ? closed : Value::map();
  if (candidate.has("next_id")) model.next_id = candidate.get("next_id").as_int();
  // Runs last, when roots, folded map and next id already agree with each other.
  close_state(model);
  return true;
}

}  // namespace tabrilo
