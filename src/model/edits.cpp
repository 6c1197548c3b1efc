// edits.cpp: local edits of node trees, wiring edits by address, and packing parts into
// a group.
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "model/nodes.h"

namespace tabrilo {

namespace {

// Edits node trees by value: a function copies the group it is given, changes the copy and returns
// it, so the caller's tree stays as it was; an empty Value mostly reports a refused edit. A group
// has placed parts, links that pair part ids, and inputs that map a consumer's id to its ordered
// argument ids, and an edit has to keep the three in step. replace picks an editor by the kind of
// address, and semantic_addresses produces addresses it accepts. woven grows a group by repeated
// calls of attached, and package gathers loose parts under a new group.
Vec2 pos_of(const Value& placed) { return placed.get("pos").as_vec2(); }

// The copy of n with the node of this id replaced, or empty when the tree lacks it.
Value swapped_in(const Value& n, std::int64_t id, const Value& now) {
  // The id is compared before descending, so the root itself can be replaced, and of several nodes
  // with this id only the first in depth-first order is.
  if (node_id(n) == id) return now;
  const Value& parts = n.get("parts");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Value inner = swapped_in(parts.at(i).get("node"), id, now);
    // Empty is the sign for a miss, so an empty `now` would also be taken as not found.
    if (inner.is_empty()) continue;
    // Only the groups on the path to the match are edited on the way back up; their other parts
    // are carried over from n.
    Value out = n;
    out.edit("parts")->edit_at(i)->set("node", std::move(inner));
    return out;
  }
  return Value();
}

// ids with every occurrence of `from` replaced by `to` (0 removes them).
Value renamed(const Value& ids, std::int64_t from, std::int64_t to) {
  std::vector<Value> out;
  out.reserve(ids.size());
  for (const Value& a : ids.items()) {
    // With ids [4, 7, 4] and from 4, a `to` of 9 gives [9, 7, 9] and a `to` of 0 gives [7].
    if (a.as_int() != from)
      out.push_back(a);
    else if (to != 0)
      out.emplace_back(to);
  }
  return Value::list(std::move(out));
}

bool touches(const Value& edge, std::int64_t id) {
  return edge.at(0).as_int() == id || edge.at(1).as_int() == id;
}

// Writes b into argument slot `role` of the consumer; a role equal to the length appends and b = 0
// deletes. From [3, 5], role 2 with b = 8 gives [3, 5, 8], and role 0 with b = 0 gives [5].
Value semantic_edit(Value s, const Value& address, std::int64_t b) {
  const Value& consumer_value = address.get("consumer");
  const Value& role_value = address.get("role");
  if (!consumer_value.is_int() || !role_value.is_int()) return Value();
  std::int64_t consumer = consumer_value.as_int();
  std::int64_t role = role_value.as_int();
  Value args = s.get("inputs").get(consumer);
  std::int64_t length = static_cast<std::int64_t>(args.size());
  if (role < 0 || role > length) return Value();
  if (role == length) {
    if (b == 0) return Value();
    args.push(b);
  } else {
    // `expect` is the id the slot must still hold. It stops an address taken before another edit
    // from hitting an argument that has since moved into that slot.
    const Value& expect = address.get("expect");
    if (expect.present() && args.at(role).as_int() != expect.as_int()) return Value();
    if (b == 0)
      args.erase_at(role);
    else
      args.set_at(role, b);
  }
  Value inputs = s.get("inputs");
  if (!inputs.is_map()) inputs = Value::map();
  // A consumer that loses its last argument loses its entry too, instead of keeping an empty list.
  if (args.size() == 0)
    inputs.erase(consumer);
  else
    inputs.set(consumer, std::move(args));
  s.set("inputs", std::move(inputs));
  return s;
}

// Moves one end of an existing link to b, or removes the link when b is 0. The link is looked up
// by equality of the whole value, so the address must give its ends in the stored order and
// include the third entry if there is one.
Value edge_edit(Value s, const Value& address, std::int64_t b) {
  const Value& edge = address.get("edge");
  std::int64_t role = address.get("role").as_int(-1);
  if (role != 0 && role != 1) return Value();
  Value links = s.get("links");
  std::size_t at = 0;
  while (at < links.size() && !(links.at(at) == edge)) ++at;
  if (at == links.size()) return Value();
  const Value& expect = address.get("expect");
  if (expect.present() && edge.at(role).as_int() != expect.as_int()) return Value();
  if (b == 0) {
    links.erase_at(at);
  } else {
    // Refuses a link from a node to itself: for edge [3, 5], role 0 and b = 5 would give [5, 5].
    if (edge.at(1 - role).as_int() == b) return Value();
    links.edit_at(at)->set_at(role, b);
  }
  s.set("links", std::move(links));
  return s;
}

// Adds a link between `fixed` and b. If a link of the same kind already joins the two, in either
// direction, s comes back unchanged, which is not a refusal.
Value edge_addition(Value s, const Value& address, std::int64_t b, bool owned) {
  std::int64_t fixed = address.get("fixed").as_int();
  if (fixed == 0 || b == 0 || fixed == b) return Value();
  bool lock = address.get("lock").as_bool();
  std::int64_t fresh = address.get("fresh").as_int();
  // An owned addition whose `fresh` id is one of the two ends skips the search for an equal link.
  if (!(owned && fresh != 0 && (fresh == fixed || fresh == b))) {
    for (const Value& e : s.get("links").items()) {
      bool same_ends = (e.at(0).as_int() == fixed && e.at(1).as_int() == b) ||
                       (e.at(0).as_int() == b && e.at(1).as_int() == fixed);
      // A locked link has a third entry that is true and a plain one has two entries, so one of
      // each may join the same two nodes.
      if (same_ends && e.size() == (lock ? 3u : 2u) && (!lock || e.at(2).as_bool())) return s;
    }
  }
  Value edge = lock ? Value::list({fixed, b, true}) : Value::list({fixed, b});
  Value links = s.get("links");
  links.push(std::move(edge));
  s.set("links", std::move(links));
  return s;
}

}  // namespace

// ---- local edits -------------------------------------------------------------------

Value swapped(const Value& n, std::int64_t id, const Value& now) {
  Value out = swapped_in(n, id, now);
  return out.is_empty() ? n : out;
}

// Replaces a direct part and rewires the group to the new node's id; unlike swapped it does not
// look into inner groups. Replacing part 4 by a node with id 9 turns link [4, 6] into [9, 6] and
// the arguments [4, 5] into [9, 5].
Value with_part(const Value& n, std::int64_t id, const Value& now) {
  const Value& parts = n.get("parts");
  std::size_t at = 0;
  while (at < parts.size() && node_id(parts.at(at).get("node")) != id) ++at;
  if (at == parts.size()) return n;
  std::int64_t to = node_id(now);
  Value out = n;
  out.edit("parts")->edit_at(at)->set("node", now);
  if (n.has("links")) {
    std::vector<Value> links;
    for (const Value& e : n.get("links").items()) {
      Value edge = e;
      // Only the first two entries are ids; a third one is the lock flag and must not be compared
      // with an id.
      for (std::size_t end = 0; end < 2 && end < e.size(); ++end)
        if (e.at(end).as_int() == id) edge.set_at(end, to);
      links.push_back(std::move(edge));
    }
    out.set("links", Value::list(std::move(links)));
  }
  if (n.has("inputs")) {
    std::vector<MapEntry> inputs;
    for (const MapEntry& e : n.get("inputs").entries()) {
      std::vector<Value> args;
      // Only the argument lists are renamed; the keys are carried over as they are.
      for (const Value& a : e.value.items()) args.push_back(a.as_int() == id ? Value(to) : a);
      inputs.push_back(MapEntry{e.key, Value::list(std::move(args))});
    }
    out.set("inputs", Value::map(std::move(inputs)));
  }
  return out;
}

// Hangs `part` on the part `to`, but adds it to the value of the whole group. With former output
// 7, to 3, part 9 and new seam 12, the links gain [3, 12] and [12, 9], while the inputs gain 12:
// [7, 9].
Value attached(const Value& n, std::int64_t to, const Value& part, Vec2 pos, Counter& counter) {
  const Value& parts = n.get("parts");
  const Value* anchor = nullptr;
  for (const Value& p : parts.items())
    if (node_id(p.get("node")) == to) {
      anchor = &p;
      break;
    }
  // A seam must hang on a part of this group.
  if (!anchor) return Value();
  Vec2 at = pos_of(*anchor);
  // Read from the old parts and inputs, before the seam exists, because the new seam becomes the
  // output itself.
  std::int64_t whole = output(parts, n.get("inputs"));
  std::int64_t seam_id = _next(counter);
  Value seam = Value::map({{"id", seam_id}, {"law", "+"}});

  Value out = n;
  Value inputs = n.get("inputs");
  inputs.set(seam_id, Value::list({whole, node_id(part)}));
  out.set("inputs", std::move(inputs));
  Value new_parts = parts;
  new_parts.push(placed_node(part, pos));
  new_parts.push(placed_node(std::move(seam), Vec2{(at.x + pos.x) / 2, (at.y + pos.y) / 2}));
  out.set("parts", std::move(new_parts));
  Value links = n.get("links");
  links.push(Value::list({to, seam_id}));
  links.push(Value::list({seam_id, node_id(part)}));
  out.set("links", std::move(links));
  return out;
}

// Removes a part and its first linked neighbour, which must be a seam that consumes it; the seam's
// other argument takes over the seam's place. Given 12: [7, 9] and 14: [12, 5], removing 9 drops
// seam 12 and leaves 14: [7, 5].
Value without(const Value& n, std::int64_t id) {
  const Value& links = n.get("links");
  Value near = neighbors(links, id);
  if (near.size() == 0) return Value();
  std::int64_t seam = near.at(0).as_int();
  const Value& inputs = n.get("inputs");
  const Value& seam_args = inputs.get(seam);
  bool consumes = false;
  // Stays 0 when the seam has no other argument, and renamed then drops the seam from its
  // consumers.
  std::int64_t rest = 0;
  for (const Value& a : seam_args.items()) {
    if (a.as_int() == id)
      consumes = true;
    else if (rest == 0)
      rest = a.as_int();
  }
  if (!consumes) return Value();

  std::vector<MapEntry> new_inputs;
  for (const MapEntry& e : inputs.entries()) {
    if (e.key.as_int() == seam) continue;
    new_inputs.push_back(MapEntry{e.key, renamed(e.value, seam, rest)});
  }
  std::vector<Value> parts;
  for (const Value& p : n.get("parts").items()) {
    std::int64_t pid = node_id(p.get("node"));
    if (pid != id && pid != seam) parts.push_back(p);
  }
  std::vector<Value> kept;
  for (const Value& e : links.items())
    if (!touches(e, id) && !touches(e, seam)) kept.push_back(e);

  // A group left with one part at its origin dissolves into that part, which takes the group's id
  // and OWN entries so that references from outside still hold. A part off the origin keeps its
  // group, since unwrapping would shift it.
  if (parts.size() == 1) {
    Vec2 at = pos_of(parts[0]);
    if (at.x == 0 && at.y == 0) {
      Value node = parts[0].get("node");
      node.set("id", node_id(n));
      for (std::string_view key : OWN)
        if (n.has(key)) node.set(Key(key), n.get(key));
      return node;
    }
  }
  Value out = n;
  out.set("inputs", Value::map(std::move(new_inputs)));
  out.set("parts", Value::list(std::move(parts)));
  out.set("links", Value::list(std::move(kept)));
  return out;
}

// The outer group keeps the id and the OWN entries of n, while n moves inside under a fresh id, so
// whatever refers to n by id now reaches the wrapper.
Value wrapped(const Value& n, Counter& counter) {
  Value inner = n;
  inner.set("id", _next(counter));
  Value out = Value::map(
      {{"id", node_id(n)}, {"parts", Value()}, {"links", Value::list()}, {"inputs", Value::map()}});
  for (std::string_view key : OWN)
    if (n.has(key)) {
      out.set(Key(key), n.get(key));
      inner.erase(Key(key));
    }
  // Set last, because the inner node is moved away here and must have lost its OWN entries by
  // then.
  out.set("parts", Value::list({placed_node(std::move(inner), Vec2{})}));
  return out;
}

// Grows the group as Prim's algorithm grows a spanning tree: the unplaced cell closest to a placed
// one goes next and hangs on that one. For cells at x = 0, 3 and 1, the cell at 1 joins the one at
// 0, then the cell at 3 joins the one at 1, as 4 is less than 9.
Value woven(const Value& cells, std::int64_t id, Counter& counter) {
  if (cells.size() == 0) return Value();
  Value out = Value::map({{"id", id},
                          {"parts", Value::list({cells.at(0)})},
                          {"links", Value::list()},
                          {"inputs", Value::map()}});
  struct Left {
    std::size_t cell;
    double best;           // least squared distance to a placed cell
    std::int64_t nearest;  // that placed cell's id
  };
  auto distance = [](Vec2 a, Vec2 b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  };
  Vec2 first = pos_of(cells.at(0));
  std::int64_t first_id = node_id(cells.at(0).get("node"));
  std::vector<Left> left;
  for (std::size_t i = 1; i < cells.size(); ++i)
    left.push_back(Left{i, distance(pos_of(cells.at(i)), first), first_id});
  while (!left.empty()) {
    std::size_t pick = 0;
    // Strictly less, so of equally near cells the earliest in `cells` is placed first; the erase
    // below keeps that order.
    for (std::size_t i = 1; i < left.size(); ++i)
      if (left[i].best < left[pick].best) pick = i;
    const Value& cell = cells.at(left[pick].cell);
    Vec2 at = pos_of(cell);
    out = attached(out, left[pick].nearest, cell.get("node"), at, counter);
    if (out.is_empty()) return Value();
    std::int64_t placed_id = node_id(cell.get("node"));
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    // Placed cells are scanned in order, so a later one wins only when strictly nearer.
    for (Left& l : left) {
      double d = distance(pos_of(cells.at(l.cell)), at);
      if (d < l.best) {
        l.best = d;
        l.nearest = placed_id;
      }
    }
  }
  return out;
}

// ---- edit addresses ----------------------------------------------------------------

Value replace(Value s, const Value& address, std::int64_t b, bool owned) {
  const Value& kind = address.get("kind");
  if (kind.as_string() == "semantic") return semantic_edit(std::move(s), address, b);
  if (kind.as_string() == "physical") {
    // A physical address with an `edge` changes that link; one without adds a link.
    if (address.has("edge")) return edge_edit(std::move(s), address, b);
    return edge_addition(std::move(s), address, b, owned);
  }
  return Value();
}

// Gives one address per slot that holds the participant, so 12: [4, 4] yields roles 0 and 1 for
// participant 4. A consumer of 0 searches the whole map.
Value semantic_addresses(const Value& inputs, std::int64_t participant, std::int64_t consumer) {
  std::vector<Value> out;
  for (const MapEntry& e : inputs.entries()) {
    if (consumer != 0 && e.key.as_int() != consumer) continue;
    for (std::size_t role = 0; role < e.value.size(); ++role)
      if (e.value.at(role).as_int() == participant)
        out.push_back(Value::map({{"kind", "semantic"},
                                  {"consumer", e.key.as_int()},
                                  {"role", static_cast<std::int64_t>(role)},
                                  {"expect", participant}}));
  }
  return Value::list(std::move(out));
}

Value replace_unique_semantic(const Value& s, std::int64_t participant, std::int64_t replacement,
                              std::int64_t consumer) {
  Value found = semantic_addresses(s.get("inputs"), participant, consumer);
  // Several matches are ambiguous and refused with an empty result; no match is no error and
  // returns s as it is.
  if (found.size() > 1) return Value();
  if (found.size() == 0) return s;
  return replace(s, found.at(0), replacement);
}

// ---- packing -----------------------------------------------------------------------

Value package(const Value& parts, const Value& edges, Counter& counter, const Value& inputs) {
  if (parts.size() == 0) return Value();
  // A single part needs no group: it comes back with its own position, and no id is taken from the
  // counter.
  if (parts.size() == 1) return parts.at(0);
  double inf = std::numeric_limits<double>::infinity();
  double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
  for (const Value& p : parts.items()) {
    Vec2 at = pos_of(p);
    // An inner group counts as a unit square here, whatever its parts cover.
    double half = is_operator(p.get("node")) ? GAP / 2 : 0.5;
    x0 = std::min(x0, at.x - half);
    y0 = std::min(y0, at.y - half);
    x1 = std::max(x1, at.x + half);
    y1 = std::max(y1, at.y + half);
  }
  // The centre of the box becomes the group's position and is subtracted from each part, so
  // nothing moves on the board. Parts at x = 0 and 2 span -0.5 to 2.5, so the centre is 1 and they
  // are stored at -1 and 1.
  Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2};
  std::vector<Value> moved;
  moved.reserve(parts.size());
  for (const Value& p : parts.items()) {
    Vec2 at = pos_of(p);
    Value placed = p;
    placed.set("pos", Vec2{at.x - c.x, at.y - c.y});
    moved.push_back(std::move(placed));
  }
  Value group = Value::map({{"id", _next(counter)},
                            {"parts", Value::list(std::move(moved))},
                            {"links", edges.is_list() ? edges : Value::list()},
                            {"inputs", inputs.is_map() ? inputs : Value::map()}});
  return placed_node(std::move(group), c);
}

}  // namespace tabrilo
