// regrouping.cpp: re-pairing a chain, wrapping a sub-expression into a group, levelling a
// nested group into its parent, and the groupings that must stay (boundaries).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "model/exposure.h"
#include "model/geometry.h"
#include "model/nodes.h"

namespace tabrilo {

namespace {

// The largest index value, which no part can have, stands for "not found".
constexpr std::size_t NONE = static_cast<std::size_t>(-1);

bool listed(const Value& ids, std::int64_t id) {
  for (const Value& v : ids.items())
    if (v.as_int() == id) return true;
  return false;
}

bool among(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Looks at direct parts only; callers descend into nested groups themselves when this gives NONE.
std::size_t part_index(const Value& parts, std::int64_t id) {
  std::span<const Value> items = parts.items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (node_id(items[i].get("node")) == id) return i;
  return NONE;
}

Value id_list(const std::vector<std::int64_t>& ids) {
  std::vector<Value> out(ids.begin(), ids.end());
  return Value::list(std::move(out));
}

// Each argument equal to `from` becomes `to`.
Value renamed(const Value& args, std::int64_t from, std::int64_t to) {
  std::vector<Value> out;
  out.reserve(args.size());
  for (const Value& a : args.items()) out.emplace_back(a.as_int() == from ? to : a.as_int());
  return Value::list(std::move(out));
}

// The infix reading t0, s1, t1, ... of the chain under `id`: seams that propagate with the
// chosen seam, have two arguments and are used at most once read through.
void read_chain(std::int64_t id, const Value& seam, const Value& nodes, const Value& inputs,
                const Value& uses, std::size_t depth, std::vector<std::int64_t>& out) {
  // Seams land at odd positions and terms at even ones: with 10 = [1, 2] and 11 = [10, 3], reading
  // from 11 gives 1, 10, 2, 11, 3. The depth limit ends the recursion even if the inputs form a
  // cycle; whatever is not read through becomes a term.
  const Value& args = inputs.get(id);
  if (depth > 0 && propagates(nodes.get(id), seam) && args.size() == 2 &&
      uses.get(id).as_int() <= 1) {
    read_chain(args.at(0).as_int(), seam, nodes, inputs, uses, depth - 1, out);
    out.push_back(id);
    read_chain(args.at(1).as_int(), seam, nodes, inputs, uses, depth - 1, out);
    return;
  }
  out.push_back(id);
}

// Whether the edge list already holds this edge, either way round.
bool has_edge(const std::vector<Value>& edges, const Value& edge) {
  for (const Value& e : edges) {
    if (e == edge) return true;
    // The first two items are the ends of the edge and may be swapped; the remaining items must
    // match in place. So [3, 5] equals [5, 3], but not if one of them carries an extra item.
    bool same_rest = e.size() == edge.size();
    for (std::size_t k = 2; same_rest && k < e.size(); ++k) same_rest = e.at(k) == edge.at(k);
    if (same_rest && e.at(0) == edge.at(1) && e.at(1) == edge.at(0)) return true;
  }
  return false;
}

Value level_in(const Value& n, std::int64_t id, const Value& closed, bool embedded);

}  // namespace

// ---- re-pairing --------------------------------------------------------------------

Value paired(const Value& n, std::int64_t seam_id) {
  // Returns n itself whenever the seam cannot be re-paired, so callers can detect "no change" by
  // shared storage.
  if (!is_group(n)) return n;
  const Value& parts = n.get("parts");
  if (part_index(parts, seam_id) == NONE) {
    Value path = scope_path(placed_node(n, Vec2{}), seam_id);
    if (path.size() < 2) return n;
    const Value& child = path.at(1).get("node");
    Value again = paired(child, seam_id);
    // An unchanged child means the re-pairing was refused below, so this level is returned
    // untouched as well instead of being rebuilt.
    if (again.same_storage(child)) return n;
    return with_part(n, node_id(child), again);
  }

  Value nodes = node_map(parts);
  const Value& seam = nodes.get(seam_id);
  const Value& inputs = n.get("inputs");
  Value uses = consumers(inputs);

  // Climb to the top of the chain; a chain is never longer than the group.
  std::int64_t top = seam_id;
  bool changed = true;
  for (std::size_t guard = parts.size(); changed && guard > 0; --guard) {
    changed = false;
    for (const MapEntry& e : inputs.entries()) {
      // Checked again for each entry because top may have just moved up. A part with several
      // consumers ends the climb, since changing its value would affect all of them.
      if (uses.get(top).as_int() != 1) break;
      std::int64_t c = e.key.as_int();
      if (!listed(e.value, top) || !propagates(nodes.get(c), nodes.get(top))) continue;
      top = c;
      changed = true;
    }
  }

  std::vector<std::int64_t> seq;
  read_chain(top, seam, nodes, inputs, uses, parts.size(), seq);
  std::size_t at = NONE;
  for (std::size_t k = 0; k < seq.size(); ++k)
    if (seq[k] == seam_id) at = k;
  // Three items hold a single seam, so there is nothing to re-pair below five. An even position
  // means the seam was read as a term, for example because it does not have two arguments.
  if (seq.size() < 5 || at == NONE || at % 2 == 0) return n;

  // The seam must touch both terms it will combine.
  Value touching = neighbors(primary(n.get("links")), seam_id);
  for (std::int64_t side : {seq[at - 1], seq[at + 1]}) {
    Value marks = Value::map();
    // A side may be a whole sub-expression, so the seam may touch any part reached from it, not
    // just the part at its root.
    if (!visit(side, nodes, inputs, marks)) return n;
    bool touches = false;
    for (const Value& t : touching.items()) touches = touches || marks.has(t.as_int());
    if (!touches) return n;
  }

  // The seam takes its two neighbours and then stands as one term in the remaining chain, which is
  // rebuilt from left to right. For 1, 10, 2, 11, 3 and seam 11: 11 = [2, 3], rest is 1, 10, 11,
  // and so 10 = [1, 11].
  Value wiring = inputs;
  wiring.set(seam_id, Value::list({seq[at - 1], seq[at + 1]}));
  std::vector<std::int64_t> rest(seq.begin(), seq.begin() + static_cast<std::ptrdiff_t>(at - 1));
  rest.push_back(seam_id);
  rest.insert(rest.end(), seq.begin() + static_cast<std::ptrdiff_t>(at + 2), seq.end());
  std::int64_t acc = rest[0];
  for (std::size_t k = 1; k + 1 < rest.size(); k += 2) {
    wiring.set(rest[k], Value::list({acc, rest[k + 1]}));
    acc = rest[k];
  }
  // The top of the chain may have changed, from 11 to 10 in that example, and consumers outside
  // the chain must follow it. Seams of the chain are left out, because 10 now rightly takes 11 as
  // an argument.
  if (acc != top) {
    std::vector<std::int64_t> chain;
    for (std::size_t k = 1; k < seq.size(); k += 2) chain.push_back(seq[k]);
    // Keys are collected first so that the map is not changed while it is being iterated.
    std::vector<Key> outside;
    for (const MapEntry& e : wiring.entries())
      if (!among(chain, e.key.as_int()) && listed(e.value, top)) outside.push_back(e.key);
    for (const Key& k : outside) wiring.set(k, renamed(wiring.get(k), top, acc));
  }
  return n.with("inputs", std::move(wiring));
}

// ---- wrapping a sub-expression -----------------------------------------------------

Value region_scope(const Value& n, std::int64_t seam_id, Counter& counter) {
  // An empty Value means the sub-expression cannot be wrapped, and counter then keeps its old
  // value.
  if (!is_group(n)) return Value();
  const Value& parts = n.get("parts");
  if (part_index(parts, seam_id) == NONE) {
    std::span<const Value> items = parts.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Value& child = items[i].get("node");
      if (!is_group(child)) continue;
      // Each child group works on a copy of the counter, so a failed attempt uses up no ids. The
      // first child that succeeds is taken.
      Counter trial = counter;
      Value inner = region_scope(child, seam_id, trial);
      if (inner.size() == 0) continue;
      counter = trial;
      return n.with("parts", parts.with_at(i, items[i].with("node", std::move(inner))));
    }
    return Value();
  }

  Value nodes = node_map(parts);
  const Value& inputs = n.get("inputs");
  Value uses = consumers(inputs);
  // Starts at the seam and adds operands level by level. The loop goes by index because the list
  // grows, and may reallocate, while it is walked.
  std::vector<std::int64_t> region{seam_id};
  for (std::size_t k = 0; k < region.size(); ++k) {
    if (!is_operator(nodes.get(region[k]))) continue;
    for (const Value& a : inputs.get(region[k]).items()) {
      std::int64_t id = a.as_int();
      // An operand must have exactly one use, otherwise something else would still refer to a part
      // hidden inside the new group. One that is met twice or is not a part of this group also
      // ends the attempt.
      if (uses.get(id).as_int() != 1 || among(region, id) || !nodes.has(id)) return Value();
      region.push_back(id);
    }
  }
  // A region needs at least one operand besides the seam, and must leave some part outside;
  // wrapping the whole group would only add a level.
  if (region.size() < 2 || region.size() >= parts.size()) return Value();

  std::vector<Value> inner_parts, outer_parts;
  for (const Value& p : parts.items())
    (among(region, node_id(p.get("node"))) ? inner_parts : outer_parts).push_back(p);
  std::vector<Value> inner_links;
  std::int64_t attach = 0;
  for (const Value& e : n.get("links").items()) {
    bool a = among(region, e.at(0).as_int()), b = among(region, e.at(1).as_int());
    if (a && b) inner_links.push_back(e);
    // Remembers the inner end of the first link that crosses the region's border; 0 means that no
    // link crosses it.
    if (a != b && attach == 0) attach = a ? e.at(0).as_int() : e.at(1).as_int();
  }
  Value inner_inputs = Value::map();
  for (const MapEntry& e : inputs.entries())
    if (among(region, e.key.as_int())) inner_inputs.set(e.key, e.value);

  // Ids are drawn from a copy, which is written back only after the result has passed validation.
  Counter trial = counter;
  Value packed = package(Value::list(inner_parts), Value::list(std::move(inner_links)), trial,
                         inner_inputs);
  Value group = packed.get("node");
  Vec2 at = packed.get("pos").as_vec2();
  std::int64_t gid = node_id(group);
  // Moves the group's origin onto the attached part without moving any body. With the group at (2,
  // 0) and the part at (1, 0) inside it, the origin goes to (3, 0) and the part to (0, 0), still
  // (3, 0) overall.
  if (attach != 0) {
    Vec2 to = by_id(parts, attach).get("pos").as_vec2();
    Vec2 shift{to.x - at.x, to.y - at.y};
    std::vector<Value> moved;
    for (const Value& p : group.get("parts").items()) {
      Vec2 q = p.get("pos").as_vec2();
      moved.push_back(p.with("pos", Vec2{q.x - shift.x, q.y - shift.y}));
    }
    group.set("parts", Value::list(std::move(moved)));
    at = to;
  }

  std::vector<Value> edges;
  for (const Value& e : n.get("links").items()) {
    bool a = among(region, e.at(0).as_int()), b = among(region, e.at(1).as_int());
    // Inner links already went into the new group. Crossing links now end at the group, and
    // several of them may become the same edge, which is kept once.
    if (a && b) continue;
    Value edge = e;
    if (a) edge.set_at(0, gid);
    if (b) edge.set_at(1, gid);
    if (!has_edge(edges, edge)) edges.push_back(std::move(edge));
  }
  // Only the seam needs renaming: every other member of the region has its single consumer inside
  // the region.
  Value wiring = Value::map();
  for (const MapEntry& e : inputs.entries())
    if (!among(region, e.key.as_int())) wiring.set(e.key, renamed(e.value, seam_id, gid));
  outer_parts.push_back(placed_node(std::move(group), at));

  Value result = n;
  result.set("parts", Value::list(std::move(outer_parts)));
  result.set("links", Value::list(std::move(edges)));
  result.set("inputs", std::move(wiring));
  const Value& new_parts = result.get("parts");
  // Links and inputs are checked against the new parts as a whole, because both had ends replaced.
  // On failure the rebuilt group is dropped and n is unaffected.
  if (!valid_links(new_parts, result.get("links")) ||
      !valid_inputs(new_parts, result.get("inputs")))
    return Value();
  counter = trial;
  return result;
}

// ---- levelling ---------------------------------------------------------------------

namespace {

Value level_in(const Value& n, std::int64_t id, const Value& closed, bool embedded) {
  if (!is_group(n)) return Value();
  const Value& parts = n.get("parts");
  std::size_t index = part_index(parts, id);
  if (index == NONE) {
    for (const Value& p : parts.items()) {
      const Value& child = p.get("node");
      // Follows the first child group that contains the id. Below the top level the scope counts
      // as embedded, which affects whether groups are shown open.
      if (!is_group(child) || group_by_id(child, id).size() == 0) continue;
      Value inner = level_in(child, id, closed, true);
      if (inner.size() == 0) return Value();
      return with_part(n, node_id(child), inner);
    }
    return Value();
  }

  const Value& nested = parts.at(index).get("node");
  // A group with its own shape or motion carries something its loose parts could not keep, so it
  // stays.
  if (!is_group(nested) || nested.get("surface").has("shape") || nested.has("motion"))
    return Value();
  // A list holding just this id is how boundaries marks a nested group that its consumer's seam
  // does not propagate with. Dissolving it would change the grouping.
  Value alone = Value::list({id});
  Value kept = boundaries(n);
  for (const Value& b : kept.items())
    if (b == alone) return Value();

  // Bodies stay where they were drawn.
  std::vector<std::pair<std::int64_t, Vec2>> shown;
  // Ghosts are skipped: they carry the id of a real part but sit at the mirrored place.
  for (const Visible& v : visible_bodies(n, Vec2{}, closed, embedded))
    if (v.repeat == 0) shown.emplace_back(node_id(v.node), v.pos);
  // A part that is not listed as a body, such as an open group or a part inside a closed one,
  // keeps its stored position.
  auto shown_at = [&](std::int64_t part, Vec2 stored) {
    for (const auto& [k, at] : shown)
      if (k == part) return at;
    return stored;
  };

  Vec2 base = parts.at(index).get("pos").as_vec2();
  std::vector<Value> new_parts;
  for (const Value& p : parts.items()) {
    const Value& node = p.get("node");
    if (node_id(node) == id) continue;
    new_parts.push_back(placed_node(node, shown_at(node_id(node), p.get("pos").as_vec2())));
  }
  // Outer parts come first and the nested group's parts follow, so this index separates the two
  // when a term is searched for below.
  std::size_t first_inner = new_parts.size();
  for (const Value& p : nested.get("parts").items()) {
    const Value& node = p.get("node");
    Vec2 rel = p.get("pos").as_vec2();
    // The stored fallback is converted to the outer frame: a group at (2, 0) with a part at (1, 0)
    // gives (3, 0).
    new_parts.push_back(placed_node(node, shown_at(node_id(node), Vec2{base.x + rel.x, base.y + rel.y})));
  }
  auto position = [&](std::int64_t part) {
    for (const Value& p : new_parts)
      if (node_id(p.get("node")) == part) return p.get("pos").as_vec2();
    return Vec2{};
  };
  auto place = [&](std::int64_t part, Vec2 at) {
    for (Value& p : new_parts)
      if (node_id(p.get("node")) == part) p.set("pos", at);
  };

  // Inner wiring is taken over as it is. Outer consumers of the group now take the part that
  // produced the group's output.
  Value wiring = Value::map();
  for (const MapEntry& e : nested.get("inputs").entries()) wiring.set(e.key, e.value);
  std::int64_t inner_output = output(nested.get("parts"), nested.get("inputs"));
  for (const MapEntry& e : n.get("inputs").entries())
    wiring.set(e.key, renamed(e.value, id, inner_output));

  // Links that end at the dissolved group are left out here; the primary ones that join it to a
  // seam are rebuilt below with a term in its place.
  std::vector<Value> edges;
  for (const Value& e : nested.get("links").items()) edges.push_back(e);
  for (const Value& e : n.get("links").items())
    if (e.at(0).as_int() != id && e.at(1).as_int() != id) edges.push_back(e);
  Value nodes = node_map(parts);
  Value joined = primary(n.get("links"));
  for (const Value& e : joined.items()) {
    std::int64_t a = e.at(0).as_int(), b = e.at(1).as_int();
    if (a != id && b != id) continue;
    std::int64_t s = a == id ? b : a;
    const Value& seam = nodes.get(s);
    if (!is_operator(seam)) continue;
    Vec2 sp = position(s);
    // This direction decides which inner term the seam should now be attached to.
    Vec2 side = contact_normal(nested, base, seam, sp);
    std::int64_t best = 0;
    double best_rank = 0;
    Vec2 best_at;
    for (std::size_t k = first_inner; k < new_parts.size(); ++k) {
      const Value& term = new_parts[k].get("node");
      if (is_operator(term)) continue;
      Vec2 tp = new_parts[k].get("pos").as_vec2();
      // Reach along the side weighs nine times as much as nearness to the seam. For side (1, 0)
      // and a seam at (3, 0), a term at (0, 0) scores -3 and one at (2, 0) scores 18 - 1 = 17 and
      // wins. The earlier term wins a tie.
      double rank = 9 * (tp.x * side.x + tp.y * side.y) - std::hypot(tp.x - sp.x, tp.y - sp.y);
      if (best == 0 || rank > best_rank) {
        best = node_id(term);
        best_rank = rank;
        best_at = tp;
      }
    }
    if (best == 0) continue;
    // Sets the seam half a unit from the term along the side, so a term at (2, 0) gives (2.5, 0).
    // If the seam ends up with two neighbours, the midpoint step below replaces this.
    place(s, Vec2{best_at.x + side.x * 0.5, best_at.y + side.y * 0.5});
    edges.push_back(Value::list({best, s}));
  }

  Value all_edges = Value::list(std::move(edges));
  Value joins = primary(all_edges);
  // Runs after all links are rebuilt, since the neighbours of a seam are known only then. A seam
  // between (2, 0) and (4, 0) goes to (3, 0); one without exactly two neighbours keeps its place.
  for (std::size_t k = 0; k < new_parts.size(); ++k) {
    const Value& node = new_parts[k].get("node");
    if (!is_operator(node)) continue;
    Value near = neighbors(joins, node_id(node));
    if (near.size() != 2) continue;
    Vec2 p = position(near.at(0).as_int()), q = position(near.at(1).as_int());
    new_parts[k].set("pos", Vec2{(p.x + q.x) / 2, (p.y + q.y) / 2});
  }

  // Starting from a copy of n keeps its id and other fields; only parts, links and inputs are
  // replaced.
  Value result = n;
  result.set("parts", Value::list(std::move(new_parts)));
  result.set("links", std::move(all_edges));
  result.set("inputs", std::move(wiring));
  // A nested group without a single output cannot hand its place to one part.
  if (!valid_links(result.get("parts"), result.get("links")) ||
      !valid_inputs(result.get("parts"), result.get("inputs")))
    return Value();
  return result;
}

}  // namespace

// Starts as a scope that is not embedded. An empty result means that the group has to stay or was
// not found.
Value levelled(const Value& n, std::int64_t id, const Value& closed) {
  return level_in(n, id, closed, false);
}

// ---- boundaries --------------------------------------------------------------------

Value boundaries(const Value& n) {
  // Each entry is a list of part ids that must stay grouped: either one nested group, or all the
  // parts reached from an operator argument.
  std::vector<Value> out;
  if (!is_group(n)) return Value::list();
  Value nodes = node_map(n.get("parts"));
  const Value& inputs = n.get("inputs");
  Value uses = consumers(inputs);
  for (const MapEntry& e : inputs.entries()) {
    const Value& consumer = nodes.get(e.key.as_int());
    for (const Value& a : e.value.items()) {
      std::int64_t id = a.as_int();
      const Value& arg = nodes.get(id);
      Value boundary;
      if (is_group(arg)) {
        const Value& inner = arg.get("parts");
        // A nested group is judged by the part that produces its output, since that is what meets
        // the consumer. If they propagate, the boundary stays empty and is skipped below.
        Value out_node = by_id(inner, output(inner, arg.get("inputs"))).get("node");
        if (!propagates(consumer, out_node)) boundary = Value::list({id});
      } else if (!is_operator(arg)) {
        continue;
      } else if (propagates(arg, consumer) && uses.get(id).as_int() == 1 &&
                 inputs.get(id).size() == 2) {
        continue;
      } else {
        Value marks = Value::map();
        // A sub-expression of a single part has nothing to hold together, and one that cannot be
        // walked gives no boundary.
        if (!visit(id, nodes, inputs, marks) || marks.size() < 2) continue;
        std::vector<std::int64_t> reached;
        for (const MapEntry& m : marks.entries()) reached.push_back(m.key.as_int());
        boundary = id_list(reached);
      }
      if (boundary.size() == 0) continue;
      // An argument shared by two consumers produces the same list twice; it is kept once.
      if (std::find(out.begin(), out.end(), boundary) == out.end()) out.push_back(boundary);
    }
  }
  return Value::list(std::move(out));
}

}  // namespace tabrilo
