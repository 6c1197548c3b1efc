// exposure.cpp: paths into groups, the fold and unfold candidates, and installing them.
#include "model/exposure.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/geometry.h"
#include "model/nodes.h"
#include "model/toy_model.h"

namespace tabrilo {

// ---- paths -------------------------------------------------------------------------

void group_ids(const Value& n, std::unordered_set<std::int64_t>& out) {
  if (!is_group(n)) return;
  out.insert(node_id(n));
  for (const Value& p : n.get("parts").items()) group_ids(p.get("node"), out);
}

// Depth-first search in which each level that finds the id puts its own group in front of the path
// from below, so the list runs from the outermost group inward. A hit has at least one step, so an
// empty list means not found.
Value scope_path(const Value& r, std::int64_t id) {
  const Value& node = r.get("node");
  if (!is_group(node)) return Value::list();
  Vec2 at = r.get("pos").as_vec2();
  for (const Value& p : node.get("parts").items()) {
    const Value& part = p.get("node");
    if (node_id(part) == id) return Value::list({r});
    Vec2 rel = p.get("pos").as_vec2();
    // Part positions are relative to their group: with the group at (10, 0) and a part at (2, 1),
    // the search goes on with that part at (12, 1).
    Value below = scope_path(placed_node(part, Vec2{at.x + rel.x, at.y + rel.y}), id);
    if (below.size() == 0) continue;
    std::vector<Value> path{r};
    for (const Value& step : below.items()) path.push_back(step);
    return Value::list(std::move(path));
  }
  return Value::list();
}

// Parts are searched before the group's own output is compared, which is what makes the innermost
// match win.
std::int64_t scope_for_output(const Value& n, std::int64_t id) {
  if (!is_group(n)) return 0;
  for (const Value& p : n.get("parts").items()) {
    std::int64_t inner = scope_for_output(p.get("node"), id);
    if (inner != 0) return inner;
  }
  return output(n.get("parts"), n.get("inputs")) == id ? node_id(n) : 0;
}

// ---- candidates --------------------------------------------------------------------

Value fold_candidate(const Model& model, std::int64_t root_id, std::int64_t seam_id,
                     bool local) {
  Value r = model.root(root_id);
  Value node = r.get("node");
  if (!is_group(node)) return Value();
  Vec2 at = r.get("pos").as_vec2();
  // Re-pairing comes before the scope search because it changes what the seam computes: in (a + b)
  // + c the second seam takes in all three terms, but as a + (b + c) just b and c.
  if (local) node = paired(node, seam_id);
  std::int64_t scope = local ? scope_for_output(node, seam_id) : root_id;

  // No group outputs this seam yet, so its region is wrapped into one. Ids come from a local
  // counter started at the model's next id; the advanced count travels in the candidate, and the
  // model stays unchanged.
  if (scope == 0) {
    Counter counter{model.next_id};
    Value regrouped = region_scope(node, seam_id, counter);
    if (regrouped.size() == 0) return Value();
    std::int64_t made = scope_for_output(regrouped, seam_id);
    // If the seam still resolves to the root, no nested group was made that could be closed.
    if (made == 0 || made == root_id) return Value();
    return Value::map({{"root", placed_node(regrouped, at)},
                       {"closed", model.folded.with(made, true)},
                       {"next_id", counter.next},
                       {"focus", made},
                       {"regroup", true}});
  }

  if (exposure_closed(scope, model.folded, scope != root_id)) return Value();
  return Value::map({{"root", placed_node(node, at)},
                     {"closed", model.folded.with(scope, true)},
                     {"next_id", model.next_id},
                     {"focus", scope}});
}

Value unfold_candidate(const Model& model, std::int64_t root_id, std::int64_t child_id,
                       Rect area) {
  Value r = model.root(root_id);
  Value node = r.get("node");
  if (!is_group(node)) return Value();
  Value closed = model.folded.is_map() ? model.folded : Value::map();

  if (child_id == root_id) {
    if (!exposure_closed(root_id, closed, false)) return Value();
    closed.erase(root_id);
  } else {
    if (group_by_id(node, child_id).size() == 0) return Value();
    if (!exposure_closed(child_id, closed, true)) return Value();
    // The false entry is set before `levelled` reads the map. It stays if the group remains
    // nested; once dissolved, the id names no group and the entry is erased.
    closed.set(child_id, false);
    Value flat = levelled(node, child_id, closed);
    if (flat.size() != 0) {
      node = std::move(flat);
      closed.erase(child_id);
    }
  }

  Vec2 at = r.get("pos").as_vec2();
  Value result = placed_node(node, at);
  // The root's old placement is still in `model.roots`, so it is left out of the overlap test.
  std::vector<std::int64_t> ignore{root_id};
  if (!clear_extent(result, closed, ignore, area, model.roots)) {
    // Each other root offers four shifts that make the edges just touch. With e at x 0, width 4,
    // and b at x 3, width 2, they are 5 to the right or -1 to the left.
    Rect e = visible_extent(result, closed);
    std::vector<Vec2> shifts;
    for (const Value& other : model.roots.items()) {
      if (node_id(other.get("node")) == root_id) continue;
      Rect b = visible_extent(other, closed);
      if (b.w == 0 && b.h == 0) continue;
      shifts.push_back(Vec2{b.x + b.w - e.x, 0});
      shifts.push_back(Vec2{b.x - (e.x + e.w), 0});
      shifts.push_back(Vec2{0, b.y + b.h - e.y});
      shifts.push_back(Vec2{0, b.y - (e.y + e.h)});
    }
    // The shortest move is tried first; ties keep the order in which they were added.
    std::stable_sort(shifts.begin(), shifts.end(), [](Vec2 a, Vec2 b) {
      return std::abs(a.x) + std::abs(a.y) < std::abs(b.x) + std::abs(b.y);
    });
    bool cleared = false;
    // Every shift is measured from the original position and tested against all roots, since
    // clearing one may hit another. If none fits, the group stays closed.
    for (Vec2 s : shifts) {
      Value moved = placed_node(node, Vec2{at.x + s.x, at.y + s.y});
      if (!clear_extent(moved, closed, ignore, area, model.roots)) continue;
      result = std::move(moved);
      cleared = true;
      break;
    }
    if (!cleared) return Value();
  }
  return Value::map({{"root", result},
                     {"closed", closed},
                     {"next_id", model.next_id},
                     {"focus", child_id}});
}

// ---- installing --------------------------------------------------------------------

bool accept_exposure(Model& model, std::int64_t root_id, const Value& candidate) {
  const Value& root = candidate.get("root");
  if (!root.get("node").is_map()) return false;
  std::span<const Value> roots = model.roots.items();
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (node_id(roots[i].get("node")) != root_id) continue;
    // Writing at the same index keeps the order of the roots. The branch returns without reading
    // the `roots` span again after this change.
    model.roots.set_at(i, root);
    const Value& closed = candidate.get("closed");
    model.folded = closed.is_map() ? closed : Value::map();
    model.next_id = candidate.get("next_id").as_int(model.next_id);
    // Runs last because it compares the new `folded` map with the groups of the new roots.
    close_state(model);
    return true;
  }
  return false;
}

void close_state(Model& model) {
  std::unordered_set<std::int64_t> ids;
  for (const Value& r : model.roots.items()) group_ids(r.get("node"), ids);
  // Stale keys are collected first so that the map is not erased from while its entries are being
  // walked. Keys that are not integers count as stale too.
  std::vector<Key> stale;
  for (const MapEntry& e : model.folded.entries()) {
    if (e.key.is_int() && (e.key.as_int() == 0 || ids.count(e.key.as_int()) > 0)) continue;
    stale.push_back(e.key);
  }
  for (const Key& k : stale) model.folded.erase(k);
}

}  // namespace tabrilo
