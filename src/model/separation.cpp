// separation.cpp: cutting a root at a seam, and putting the pieces that stay back into
// the groups around a nested cut.
#include "model/separation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/exposure.h"
#include "model/geometry.h"
#include "model/joining.h"
#include "model/nodes.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

bool holds(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::int64_t> ids_of(const Value& placed) {
  std::vector<std::int64_t> ids;
  ids.reserve(placed.size());
  for (const Value& p : placed.items()) ids.push_back(node_id(p.get("node")));
  return ids;
}

bool touches(const Value& edge, std::int64_t id) {
  return edge.at(0).as_int() == id || edge.at(1).as_int() == id;
}

// The edges whose two ends both lie among the parts.
Value edges_among(const Value& edges, const Value& parts) {
  std::vector<std::int64_t> ids = ids_of(parts);
  std::vector<Value> kept;
  for (const Value& e : edges.items())
    if (holds(ids, e.at(0).as_int()) && holds(ids, e.at(1).as_int())) kept.push_back(e);
  return Value::list(std::move(kept));
}

// One piece: the parts packed with their edges and the inputs that stay within them.
Value piece_of(const Value& parts, const Value& edges, const Value& inputs, const Value& source,
               Counter& counter) {
  Value piece = package(parts, edges_among(edges, parts), counter, restrict_inputs(parts, inputs));
  return still_path(piece, Value::list({source}));
}

// Closes a piece that is one group standing alone, so it keeps showing as one block.
void close_lone_group(const Value& parts, const Value& piece, Value& closed) {
  const Value& node = piece.get("node");
  if (parts.size() == 1 && is_group(node)) closed.set(node_id(node), true);
}

bool piece_valid(const Value& piece) {
  const Value& node = piece.get("node");
  if (!is_group(node)) return true;
  return valid_inputs(node.get("parts"), node.get("inputs")) &&
         valid_links(node.get("parts"), node.get("links"));
}

// Whether each piece fits by itself and no body of it overlaps one of an earlier piece.
bool pieces_stand(const Model& model, const std::vector<Value>& pieces, const Value& closed,
                  std::int64_t root_id, Rect area) {
  std::vector<std::int64_t> ignore{root_id};
  std::vector<Rect> earlier;
  for (const Value& piece : pieces) {
    if (!fits(model, piece, closed, ignore, area)) return false;
    Value shown = bodies(piece.get("node"), piece.get("pos").as_vec2(), closed);
    std::size_t before = earlier.size();
    for (const Value& b : shown.items()) {
      Rect r = body_rect(b);
      for (std::size_t k = 0; k < before; ++k)
        if (intersects(r, earlier[k])) return false;
      earlier.push_back(r);
    }
  }
  return true;
}

// The adjacent body farthest along the pull, 0 when the two farthest are too close to
// tell apart.
std::int64_t pulled(const std::vector<Value>& adjacent, Vec2 seam_at, Vec2 direction) {
  double len = std::hypot(direction.x, direction.y);
  Vec2 d{direction.x / len, direction.y / len};
  std::vector<std::pair<double, std::int64_t>> along;
  along.reserve(adjacent.size());
  for (const Value& b : adjacent) {
    Vec2 p = b.get("pos").as_vec2();
    along.emplace_back((p.x - seam_at.x) * d.x + (p.y - seam_at.y) * d.y, node_id(b.get("node")));
  }
  std::stable_sort(along.begin(), along.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (along.size() >= 2 && along[0].first - along[1].first < PULL_AMBIGUITY) return 0;
  return along[0].second;
}

// The ancestor with its part `replaced` gone: the seams that consumed it go too, and what
// is left, with the pieces, falls into its linked components, each packed anew.
bool fall_apart(const Value& ancestor, Vec2 at, std::int64_t replaced,
                std::vector<Value>& remaining, Value& closed, Counter& counter) {
  const Value& inputs = ancestor.get("inputs");
  std::vector<std::int64_t> dropped{replaced};
  for (const MapEntry& e : inputs.entries())
    for (const Value& a : e.value.items())
      if (a.as_int() == replaced && e.key.is_int()) dropped.push_back(e.key.as_int());

  // The replaced id reads as a consumer of the pieces, so restricting follows it there.
  std::vector<Value> pieces_ids;
  for (const Value& p : remaining) pieces_ids.push_back(node_id(p.get("node")));
  Value routed = inputs.is_map() ? inputs : Value::map();
  routed.set(replaced, Value::list(std::move(pieces_ids)));

  std::vector<Value> items;
  std::unordered_set<std::int64_t> own;
  for (const Value& p : ancestor.get("parts").items()) {
    const Value& node = p.get("node");
    if (holds(dropped, node_id(node))) continue;
    own.insert(node_id(node));
    Vec2 rel = p.get("pos").as_vec2();
    items.push_back(placed_node(node, Vec2{at.x + rel.x, at.y + rel.y}));
  }
  for (Value& p : remaining) items.push_back(std::move(p));

  std::vector<Value> edges;
  for (const Value& e : ancestor.get("links").items()) {
    bool gone = false;
    for (std::int64_t id : dropped) gone = gone || touches(e, id);
    if (!gone) edges.push_back(e);
  }
  Value kept = Value::list(std::move(edges));

  remaining.clear();
  Value comps = components(Value::list(std::move(items)), primary(kept));
  for (const Value& comp : comps.items()) {
    Value piece = piece_of(comp, kept, routed, ancestor, counter);
    if (!piece_valid(piece)) return false;
    // A nested group of the ancestor that now stands alone keeps showing as it did.
    const Value& node = piece.get("node");
    if (comp.size() == 1 && is_group(node) && own.count(node_id(node)) != 0 &&
        exposure_closed(node_id(node), closed, true))
      closed.set(node_id(node), true);
    remaining.push_back(std::move(piece));
  }
  return true;
}

// Puts the pieces that stay after a nested cut back into the ancestors (root first in
// `path`, the scope last), innermost first.
bool put_back(const Value& path, std::vector<Value>& remaining, Value& closed, Counter& counter) {
  std::int64_t replaced = node_id(path.at(path.size() - 1).get("node"));
  for (std::size_t i = path.size() - 1; i-- > 0;) {
    const Value& ancestor = path.at(i).get("node");
    Vec2 at = path.at(i).get("pos").as_vec2();
    if (by_id(ancestor.get("parts"), replaced).size() == 0) return false;
    bool survives = false;
    if (remaining.size() == 1) {
      const Value& piece = remaining[0].get("node");
      Value edited = with_part(ancestor, replaced, piece);
      if (!valid_inputs(edited.get("parts"), edited.get("inputs")) ||
          !valid_links(edited.get("parts"), edited.get("links")))
        return false;
      survives = node_id(piece) == replaced;
      remaining = {placed_node(std::move(edited), at)};
    } else if (!fall_apart(ancestor, at, replaced, remaining, closed, counter)) {
      return false;
    }
    // A group that keeps its id (an ancestor left whole) keeps its open or closed state.
    if (!survives) closed.erase(replaced);
    replaced = node_id(ancestor);
  }
  return true;
}

}  // namespace

Value separate(const Model& model, std::int64_t root_id, std::int64_t seam_id, Rect area,
               std::int64_t held, Vec2 direction) {
  Value r = model.root(root_id);
  if (!is_group(r.get("node")) || exposure_closed(root_id, model.folded, false)) return Value();
  Value path = scope_path(r, seam_id);
  if (path.size() == 0) return Value();
  const Value& scope = path.at(path.size() - 1);
  const Value& scope_node = scope.get("node");
  Value top = bodies(scope_node, scope.get("pos").as_vec2(), model.folded);
  Value edges = links(scope_node, model.folded);

  // Only a seam is cut at: "cutting" at a term would drop the term from the board.
  Value seam = by_id(top, seam_id);
  if (!is_operator(seam.get("node"))) return Value();
  std::vector<Value> adjacent;
  std::vector<std::int64_t> adjacent_ids;
  Value near = neighbors(edges, seam_id);
  for (const Value& n : near.items()) {
    std::int64_t id = n.as_int();
    if (holds(adjacent_ids, id)) continue;
    Value body = by_id(top, id);
    if (body.size() == 0) continue;
    adjacent_ids.push_back(id);
    adjacent.push_back(std::move(body));
  }
  if (adjacent.empty()) return Value();

  if (direction.x != 0 || direction.y != 0) {
    held = pulled(adjacent, seam.get("pos").as_vec2(), direction);
    if (held == 0) return Value();
  }

  std::vector<Value> others;
  for (const Value& b : top.items())
    if (node_id(b.get("node")) != seam_id) others.push_back(b);
  std::vector<Value> rest;
  for (const Value& e : edges.items())
    if (!touches(e, seam_id)) rest.push_back(e);
  Value kept = Value::list(std::move(rest));
  Value comps = components(Value::list(std::move(others)), primary(kept));

  std::size_t moving = comps.size();
  if (held != 0 && !holds(adjacent_ids, held)) return Value();
  for (std::size_t c = 0; c < comps.size() && moving == comps.size(); ++c) {
    for (const Value& b : comps.at(c).items()) {
      std::int64_t id = node_id(b.get("node"));
      if (held != 0 ? id == held : holds(adjacent_ids, id)) {
        moving = c;
        held = id;
        break;
      }
    }
  }
  if (moving == comps.size()) return Value();

  Counter counter{model.next_id};
  Value closed = model.folded.is_map() ? model.folded : Value::map();
  const Value& inputs = scope_node.get("inputs");
  std::vector<Value> pieces;
  pieces.reserve(comps.size());
  for (const Value& comp : comps.items()) {
    Value piece = piece_of(comp, kept, inputs, scope_node, counter);
    close_lone_group(comp, piece, closed);
    pieces.push_back(std::move(piece));
  }
  if (!pieces_stand(model, pieces, closed, root_id, area)) return Value();

  if (path.size() > 1) {
    Value carried = pieces[moving];
    std::vector<Value> remaining;
    for (std::size_t c = 0; c < pieces.size(); ++c)
      if (c != moving) remaining.push_back(std::move(pieces[c]));
    if (!put_back(path, remaining, closed, counter)) return Value();
    std::vector<std::int64_t> ignore{root_id};
    for (const Value& piece : remaining)
      if (!fits(model, piece, closed, ignore, area)) return Value();
    remaining.push_back(std::move(carried));
    pieces = std::move(remaining);
  }

  return Value::map({{"parts", Value::list(std::move(pieces))},
                     {"closed", std::move(closed)},
                     {"next_id", counter.next},
                     {"held", held}});
}

}  // namespace tabrilo
