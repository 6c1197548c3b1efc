// proposal_support.cpp: the operations the decision list's rules share: keeping keys,
// deleting, painting and acting, placing keys and dropping constructions, pulling seams.
#include <cmath>
#include <vector>

#include "admission/bays.h"
#include "admission/proposal.h"
#include "admission/proposal_rules.h"
#include "admission/slots.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Whether the key observes as a material (a colour or an image).
bool material_key(Working& w, const Value& n) {
  // The key's own fields are tested first, so observe runs only when they do not settle the
  // question.
  return is_material(n) || is_material(observe(w.model, n));
}

// The innermost group holding the node of this id in the root r, or empty.
Value innermost_scope(const Value& r, std::int64_t id) {
  Value path = scope_path(r, id);
  // An empty path gives an empty value, which put_together and end_seam test by size before
  // reading a node from it.
  if (path.size() == 0) return Value();
  return path.at(path.size() - 1);
}

// The seams linked to the node of this id within one group, once each, in link order.
std::vector<std::int64_t> linked_seams(const Value& scope_node, std::int64_t id) {
  std::vector<std::int64_t> out;
  const Value& parts = scope_node.get("parts");
  for (const Value& other : neighbors(scope_node.get("links"), id).items()) {
    std::int64_t s = other.as_int();
    // Links may also lead to neighbours that are not operators; those are passed over.
    if (!is_operator(by_id(parts, s).get("node"))) continue;
    // A node linked twice to one seam must still count it once: put_together needs exactly one
    // matching pair, and end_seam needs exactly one seam, so a repeat would make both give up.
    bool seen = false;
    for (std::int64_t o : out) seen = seen || o == s;
    if (!seen) out.push_back(s);
  }
  return out;
}

std::int64_t given(const Working& w) { return w.context.get("given").as_int(); }

}  // namespace

// ---- slots and deletion ------------------------------------------------------------

bool can_retain(const Working& w, const Value& n, std::int64_t slot) {
  // The refusals come first and hold in either mode; what remains depends on whether the slot is
  // filled and on whether this is the sandbox.
  if (n.size() == 0 || slot < 0) return false;
  std::int64_t source = source_slot(w);
  if (slot == source) return false;
  // The kind is tested before the number, so a gesture without a fresh_slot rules out no slot
  // here.
  const Value& fresh = w.grab.get("fresh_slot");
  if (fresh.is_int() && fresh.as_int() == slot) return false;
  // Slots below the given count are fixed both ways: with 3 given, slot 2 can neither receive a
  // key nor, by the next test, be the source of one. A source of -1 passes that test.
  if (slot == deletion_slot(w.screen_mode) || slot < given(w)) return false;
  if (source >= 0 && source < given(w)) return false;
  bool filled = w.keys.get(slot).size() != 0;
  // In the sandbox a key from another tray slot may land on any filled slot that got this far,
  // while one from the board (source -1) needs a saved slot. An empty slot needs to be a saved one
  // in the sandbox whatever the source.
  if (filled) return source >= 0 || !in_sandbox(w) || saved_slot(slot);
  return !in_sandbox(w) || saved_slot(slot);
}

// The plan names both the root and the addressed node, since removal may concern a part inside a
// larger construction. An empty map means there is nothing to delete.
Value deletion_plan(Working& w, const Value& g) {
  if (g.size() == 0) return Value::map();
  std::int64_t root = g.get("root").as_int();
  std::int64_t part = node_id(g.get("node"));
  Value candidate = removal(w.model, root, part, area_of(w));
  if (candidate.size() == 0) return Value::map();
  return Value::map({{"remove", root}, {"plan", candidate}, {"part", part}});
}

// ---- keys acting and placed --------------------------------------------------------

Value paint_plan(Working& w, const Value& n, std::int64_t slot, const Value& g, bool allow_source) {
  // A filled slot under the pointer takes precedence over the board. Once it is chosen, a failed
  // join ends the attempt with an empty plan instead of trying the body in g.
  if (n.size() == 0 || !(material_key(w, n) || n.has("shape"))) return Value::map();
  // Slot -1 reads as an empty key, which sends the flow on to the board.
  const Value& key = slot >= 0 ? w.keys.get(slot) : empty_value();
  if (key.size() != 0 && (slot != source_slot(w) || allow_source)) {
    Counter counter{w.model.next_id};
    Value join = joined(w.model, n, key, counter, w.clock);
    if (join.size() == 0) return Value::map();
    return Value::map({{"paint_key", slot}, {"definition", join}});
  }
  if (g.size() == 0) return Value::map();
  // A carried construction does not act on its own root unless the caller allows it, as the tap
  // rules do.
  if (!allow_source && g.get("root").as_int() == held_root(w)) return Value::map();
  return acted(w, n, g);
}

// Picks a subject, either the whole root or one part of it, lets the key act on that, and puts the
// result back into the root at its old position. Empty whenever the act is impossible or changes
// nothing.
Value acted(Working& w, const Value& n, const Value& g) {
  std::int64_t root_id = g.get("root").as_int();
  Value r = w.model.root(root_id);
  if (r.size() == 0) return Value::map();
  const Value& root = r.get("node");
  const Value& shape = n.get("shape");
  // Motions, materials and shapes other than "path" can address a single part; other keys take the
  // whole root. Even a local key falls back to the root when the group is folded or when a seam or
  // operator is addressed.
  bool local = moving(n) || (shape.present() && shape.as_string() != "path") || material_key(w, n);
  bool open = is_group(root) && !exposure_closed(root_id, w.model.folded, false);
  const Value& addressed = g.get("node");
  Value subject = root;
  if (local && open && !g.get("seam").as_bool() && !is_operator(addressed) && addressed.size() != 0)
    subject = addressed;
  if (!acts(w.model, n, subject)) return Value::map();
  Counter counter{w.model.next_id};
  Value compact = Value::list();
  Value now = act(w.model, n, subject, counter, w.clock, compact);
  if (now.size() == 0 || now == subject) return Value::map();
  // act lists in compact the ids that must end up folded. They are added to a copy, so the model's
  // own map stays as it is until the plan is carried out.
  Value closed = folded_copy(w);
  for (const Value& id : compact.items()) closed.set(id.as_int(), true);
  // The swap looks for the subject's old id, while `part` reports the id of the result, because
  // acting may have changed it.
  return Value::map(
      {{"root", placed_node(swapped(root, node_id(subject), now), r.get("pos").as_vec2())},
       {"target", root_id},
       {"closed", closed},
       {"next_id", counter.next},
       {"paint", true},
       {"part", node_id(now)}});
}

// Puts a complete construction to the left of an operator standing as a root of its own: a sign at
// (3, 2) gives the position (2.5, 2).
Value waiting_sign(Working& w, const Value& n, const Value& g, std::int64_t id) {
  if (g.size() == 0) return Value::map();
  Value sign = w.model.root(g.get("root").as_int());
  if (!is_operator(sign.get("node")) || is_operator(n) || !complete(n)) return Value::map();
  Counter counter{w.model.next_id};
  // An id of 0 means a key that is not on the board yet and needs fresh ids; otherwise the
  // existing body keeps its own.
  Value placed = id == 0 ? instantiate(n, counter) : n;
  Value closed = folded_copy(w);
  if (is_group(placed)) closed.set(node_id(placed), true);
  Vec2 at = minus(sign.get("pos").as_vec2(), Vec2{0.5, 0});
  return placement(w.model, placed, at, area_of(w), closed, counter.next, id);
}

Value key_placement(Working& w, const Value& n, const Value& g, Vec2 at) {
  Counter counter{w.model.next_id};
  Value copy = instantiate(n, counter);
  Value closed = folded_copy(w);
  if (is_group(copy) && complete(copy) && copy.get("surface").get("shape").as_string() != "path")
    closed.set(node_id(copy), true);
  // Joining the body under the pointer is tried first, then a free position near it. Both get the
  // counter as instantiate left it, so later ids start after those of the copy.
  Value plan = put_to(w, copy, 0, g, closed, counter.next);
  if (plan.size() == 0)
    plan = placement(w.model, copy, drop_pose(w, copy, at, 0), area_of(w), closed, counter.next);
  return off_track(w, plan);
}

// ---- dropping constructions --------------------------------------------------------

Value put_to(Working& w, const Value& n, std::int64_t id, const Value& g, const Value& closed,
             std::int64_t counter) {
  if (g.size() == 0) return Value::map();
  std::int64_t target_id = g.get("root").as_int();
  Value target = w.model.root(target_id);
  if (target.size() == 0 || target_id == id) return Value::map();
  const Value& root = target.get("node");
  if (!complete(root)) return Value::map();
  bool op = is_operator(n);
  if (!op && !complete(n)) return Value::map();
  const Value& addressed = g.get("node");
  // The drop must address the root itself, or a seam other than "+" when a non-operator is
  // dropped. An operator also needs that root to be a group.
  bool whole = node_id(addressed) == target_id && (!op || is_group(root));
  bool seam = is_operator(addressed) && !op && symbol(addressed) != "+";
  if (!whole && !seam) return Value::map();
  Value shut = closed;
  if (is_group(root)) shut.set(target_id, true);
  if (is_group(n)) shut.set(node_id(n), true);
  // An operator goes half a unit right of the target's position, anything else exactly onto it: a
  // target at (4, 1) gives (4.5, 1) or (4, 1).
  Vec2 at = plus(target.get("pos").as_vec2(), op ? Vec2{0.5, 0} : Vec2{0, 0});
  return placement(w.model, n, at, area_of(w), shut, counter, id);
}

Vec2 drop_pose(Working& w, const Value& n, Vec2 at, std::int64_t id) {
  const Value& geometry = w.context.get("geometry");
  if (is_operator(n)) {
    for (const Value& b : geometry.items()) {
      if (b.get("seam").as_bool()) continue;
      Vec2 c = b.get("center").as_vec2();
      // The first body in geometry order within 0.35 wins, not the nearest. With a centre at (2,
      // 1), a width of 1 and the pointer at (2.2, 1.1), the distance is about 0.22 and the sign
      // snaps to the right edge at (2.5, 1).
      if (distance(c, at) <= 0.35) return Vec2{c.x + b.get("size").as_vec2().x / 2, c.y};
    }
    return at;
  }
  std::vector<Body> entries;
  entries.reserve(geometry.size());
  for (const Value& b : geometry.items()) entries.push_back(body_of(b));
  for (const Value& hole : holes(entries, w.model.roots).items()) {
    // Holes belonging to the carried root are skipped, so that it cannot snap to itself.
    if (hole.get("root").as_int() == id) continue;
    Vec2 pos = hole.get("pos").as_vec2();
    if (distance(pos, at) <= 0.5 + 1.0 / 6) return pos;
  }
  return goal_pose(w, at);
}

Value put_together(Working& w, const Value& r, const Value& body, const Value& g) {
  std::int64_t root_id = node_id(r.get("node"));
  if (g.size() == 0 || g.get("root").as_int() != root_id) return Value::map();
  const Value& a = body.get("node");
  const Value& b = g.get("node");
  if (body.get("seam").as_bool() || g.get("seam").as_bool() || is_operator(a) || is_operator(b) ||
      node_id(a) == node_id(b) || shaped_bay(w))
    return Value::map();
  Value scope = innermost_scope(r, node_id(a));
  if (scope.size() == 0) return Value::map();
  const Value& scope_node = scope.get("node");
  std::vector<std::int64_t> from_a = linked_seams(scope_node, node_id(a));
  std::vector<std::int64_t> from_b = linked_seams(scope_node, node_id(b));
  std::int64_t found = 0;
  int count = 0;
  for (std::int64_t s : from_a)
    for (std::int64_t t : from_b)
      if (s == t) found = s, ++count;
  // Exactly one shared seam tells which fold is meant; with none or several there is no plan.
  if (count != 1) return Value::map();
  return fold_candidate(w.model, root_id, found, true);
}

// ---- pulling seams -----------------------------------------------------------------

std::int64_t end_seam(Working& w, const Value& r, const Value& body, Vec2 delta) {
  std::int64_t id = node_id(body.get("node"));
  Value scope = innermost_scope(r, id);
  if (scope.size() == 0) return 0;
  const Value& scope_node = scope.get("node");
  std::vector<std::int64_t> seams = linked_seams(scope_node, id);
  // An end has a single seam, and its group has at least two constituents.
  if (seams.size() != 1 || constituents(scope_node).size() < 2) return 0;
  std::int64_t seam = seams[0];
  for (const Value& b : w.context.get("geometry").items()) {
    if (node_id(b.get("node")) != seam) continue;
    Vec2 from = b.get("center").as_vec2();
    Vec2 to = body.get("center").as_vec2();
    double length = distance(from, to);
    // Coinciding centres give no direction, and the division below would fail.
    if (length == 0) return 0;
    Vec2 axis{(to.x - from.x) / length, (to.y - from.y) / length};
    // The axis points from the seam to the body, so a push towards the seam is negative and never
    // wins. For the axis (1, 0), a delta of (0.4, 0.3) has 0.4 along and 0.3 across and returns
    // the seam; (-0.4, 0.1) returns 0, as does an exact diagonal.
    double along = delta.x * axis.x + delta.y * axis.y;
    double across = std::abs(delta.x * axis.y - delta.y * axis.x);
    return along > across ? seam : 0;
  }
  return 0;
}

}  // namespace tabrilo
