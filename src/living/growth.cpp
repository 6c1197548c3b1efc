// growth.cpp: building things from their definitions, and the changes of their shape:
// a block grown beside another, a part taken out, a part set down and snapped, a block
// erased, a recorded part nudged along a drag.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "living/living.h"
#include "living/support.h"
#include "model/geometry.h"

namespace tabrilo {

using namespace living;

namespace {

// The characters of a row, one per column (a palette letter may take several bytes).
std::vector<std::string> characters(std::string_view row) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < row.size();) {
    auto lead = static_cast<unsigned char>(row[i]);
    // The lead byte tells the length of a UTF-8 character: 0xC3 starts two bytes, 0xE2 three. A
    // stray continuation byte counts as one column, and a character cut off at the end of the row
    // keeps the bytes it has.
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    out.emplace_back(row.substr(i, n));
    i += n;
  }
  return out;
}

Vec2 point_of(const Value& pair) { return Vec2{pair.at(0).as_number(), pair.at(1).as_number()}; }

// The position of the direct part of this id inside group n.
Vec2 part_pos(const Value& n, std::int64_t id) { return pos_of(by_id(n.get("parts"), id)); }

// The twin numbers carried by a node's blocks or the nodes enclosing them.
std::set<std::int64_t> twins_of(const Value& n) {
  std::set<std::int64_t> out;
  // Zero stands for no twin and is never collected, so callers may look up a node without a twin
  // number and find no match.
  if (std::int64_t t = n.get("twin").as_int()) out.insert(t);
  for (const Value& b : blocks(n).items()) {
    if (std::int64_t t = node_of(b).get("twin").as_int()) out.insert(t);
    for (const Value& holder : b.get("within").items())
      if (std::int64_t t = holder.get("twin").as_int()) out.insert(t);
  }
  return out;
}

Value standing_alone(const Value& things, const Value& node, Vec2 pos) {
  return things.pushed(placed_node(node, pos));
}

}  // namespace

// ---- building ----------------------------------------------------------------------

Value Living::made(const Value& definition, const Value& palette, Counter& counter) {
  // Builds the rows into a node, then hangs the limbs on it by calling itself for each. Row and
  // column become the position: the third character of the second row stands at (2, 1).
  Value cells = Value::list();
  const Value& rows = definition.get("rows");
  for (std::size_t y = 0; y < rows.size(); ++y) {
    std::vector<std::string> row = characters(rows.at(y).as_string());
    for (std::size_t x = 0; x < row.size(); ++x) {
      const Value& paint = palette.get(std::string_view(row[x]));
      // A character without paint in the palette leaves a gap, but still takes up its column.
      if (paint.size() == 0) continue;
      cells.push(placed_node(paint.with("id", _next(counter)),
                             Vec2{static_cast<double>(x), static_cast<double>(y)}));
    }
  }
  // Without a single painted cell the result is empty, whatever limbs or motion the definition
  // has; a limb that comes out empty is skipped by the loop below.
  if (cells.size() == 0) return Value();
  Value node = node_of(cells.at(0));
  if (cells.size() > 1) {
    std::int64_t id = _next(counter);
    node = woven(cells, id, counter);
  }
  const Value& limbs = definition.get("limbs");
  if (limbs.size() != 0) {
    // Wrapping makes the woven rows the first part, the body, and every limb is attached to that
    // body by its id.
    node = wrapped(node, counter);
    std::int64_t inner = node_id(node_of(node.get("parts").at(0)));
    for (const Value& limb : limbs.items()) {
      Value part = made(limb, palette, counter);
      if (part.is_empty()) continue;
      node = attached(node, inner, part, point_of(limb.get("at")), counter);
    }
  }
  // Set last, on the outermost node, so that the motion belongs to the whole with its limbs and
  // not to the body alone.
  if (definition.has("motion")) node.set("motion", definition.get("motion"));
  return node;
}

// ---- growing -----------------------------------------------------------------------

std::optional<Value> Living::grown(const Value& things, std::int64_t to, const Value& one,
                                   Vec2 spot, Counter& counter) {
  Value way = way_to(things, to);
  if (way.size() == 0) return std::nullopt;
  Value group_way = run(way);
  const Value& target = last(group_way);
  Vec2 block_at = pos_of(last(way));
  Value group;
  std::int64_t anchor = to;
  Vec2 anchor_pos;  // the block's position within the group
  if (node_id(node_of(target)) == to) {
    // A lone block becomes a flat group of itself first.
    group = wrapped(node_of(target), counter);
    // The anchor is read back from the wrapped group, and its position stays at the group's
    // origin.
    anchor = node_id(node_of(group.get("parts").at(0)));
  } else {
    group = node_of(target);
    anchor_pos = part_pos(group, to);
  }
  // The spot is turned into the group's frame by way of the block: with the block at (1, 0) in its
  // group and (5, 3) on the table, the spot (5, 4) becomes (1, 1).
  Value now = attached(group, anchor, one, plus(anchor_pos, minus(spot, block_at)), counter);
  if (now.is_empty()) return std::nullopt;
  return change(things, group_way, now, counter);
}

// ---- parting -----------------------------------------------------------------------

std::optional<Parted> Living::parted(const Value& things, const Value& held, Counter& counter) {
  // Returns what stays on the table together with the part taken and its position. A whole thing
  // is simply left out of the list; a deeper part is cut from its whole, and refused when nothing
  // would remain of that whole.
  if (held.size() == 0) return std::nullopt;
  const Value& part = last(held);
  if (held.size() == 1) {
    Value rest = Value::list();
    for (const Value& t : things.items())
      if (node_id(node_of(t)) != node_id(node_of(part))) rest.push(t);
    return Parted{std::move(rest), node_of(part), pos_of(part)};
  }
  Value whole = without(node_of(before_last(held)), node_id(node_of(part)));
  if (whole.is_empty()) return std::nullopt;
  return Parted{change(things, shortened(held), whole, counter), node_of(part), pos_of(part)};
}

// ---- settling ----------------------------------------------------------------------

std::optional<Value> Living::settled(const Value& things, const Value& node, Vec2 pos,
                                     Counter& counter) {
  // Looks for the shortest shift that brings one of the node's blocks beside a standing block
  // without covering any, then joins the node there. Without such a shift the node stands alone
  // where it was let go.
  Value own = blocks(node, pos);
  if (own.size() == 0) return standing_alone(things, node, pos);
  Vec2 low = pos_of(own.at(0)), high = low;
  for (const Value& b : own.items()) {
    Vec2 p = pos_of(b);
    low = Vec2{std::min(low.x, p.x), std::min(low.y, p.y)};
    high = Vec2{std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  // The box around the node's blocks, widened by the reach, thins out the table's blocks.
  // `clear_after` checks this list alone, so the reach must cover the longest snap and a block's
  // width.
  std::vector<Value> near;
  for (const Value& b : cells(things).items()) {
    Vec2 p = pos_of(b);
    if (p.x >= low.x - SETTLE_REACH && p.x <= high.x + SETTLE_REACH &&
        p.y >= low.y - SETTLE_REACH && p.y <= high.y + SETTLE_REACH)
      near.push_back(b);
  }

  auto clear_after = [&](Vec2 shift) {
    for (const Value& a : own.items()) {
      Vec2 moved = plus(pos_of(a), shift);
      for (const Value& b : near)
        if (over(moved, pos_of(b))) return false;
    }
    return true;
  };
  std::set<std::pair<std::int64_t, std::int64_t>> tried;
  double best = SETTLE_RADIUS;
  Vec2 shift;
  const Value* snapped = nullptr;
  for (const Value& a : own.items()) {
    for (const Value& b : near) {
      Vec2 d = minus(pos_of(b), pos_of(a));
      if (std::abs(d.x) > SETTLE_REACH || std::abs(d.y) > SETTLE_REACH) continue;
      for (Vec2 dir : DIRS) {
        // The shift takes block a to the place next to b on the side `dir`: from a at (2.3, 0) and
        // b at (4, 0), a dir of (-1, 0) gives (0.7, 0), and a lands at (3, 0).
        Vec2 s = plus(d, dir);
        double len = length(s);
        if (len >= SETTLE_RADIUS) continue;
        // Many pairs of blocks ask for the same shift, and whether it is clear depends on the
        // shift alone. Each is therefore tested once, told apart to a hundredth: (0.304, -0.5) is
        // kept as (30, -50).
        if (!tried.insert({std::llround(s.x * 100), std::llround(s.y * 100)}).second) continue;
        if (len < best && clear_after(s)) {
          best = len;
          shift = s;
          snapped = &b;
        }
      }
    }
  }
  if (!snapped) return standing_alone(things, node, pos);

  Vec2 at = plus(pos, shift);
  std::int64_t to = node_id(node_of(*snapped));
  // A single block joins the flat group of the block it snapped to, while a group is attached as a
  // limb further down.
  if (!is_group(node)) return grown(things, to, node, at, counter);

  // A group never snaps onto its own twin family.
  Value full = way_to(things, to);
  std::set<std::int64_t> mine = twins_of(node);
  for (const Value& step : full.items())
    if (mine.count(node_of(step).get("twin").as_int()) != 0)
      return standing_alone(things, node, pos);
  Value way = run(full);

  // Beside a body, the node becomes another limb of the whole that already exists, so its position
  // is taken relative to that whole. Any other target is wrapped first, which makes it the body of
  // a new whole.
  if (is_body(way)) {
    const Value& whole = before_last(way);
    Value now = attached(node_of(whole), node_id(node_of(last(way))), node,
                         minus(at, pos_of(whole)), counter);
    if (now.is_empty()) return std::nullopt;
    return change(things, shortened(way), now, counter);
  }
  const Value& target = last(way);
  Value now = wrapped(node_of(target), counter);
  std::int64_t inner = node_id(node_of(now.get("parts").at(0)));
  now = attached(now, inner, node, minus(at, pos_of(target)), counter);
  if (now.is_empty()) return std::nullopt;
  return change(things, way, now, counter);
}

// ---- erasing -----------------------------------------------------------------------

std::optional<Value> Living::erased(const Value& things, const Value& block, Counter& counter) {
  // Works on the flat group around the block, weaving it anew from the blocks that are left. The
  // old operators are dropped, since `woven` takes the blocks alone, as in `made`.
  if (block.size() == 0) return std::nullopt;
  Value way = run(block);
  std::int64_t gone = node_id(node_of(last(block)));
  const Value& group = node_of(last(way));
  Value rest = Value::list();
  // When the ids are equal the block stands without a group, so nothing is left over and it is
  // taken out entirely below.
  if (node_id(group) != gone)
    for (const Value& p : group.get("parts").items())
      if (!is_operator(node_of(p)) && node_id(node_of(p)) != gone) rest.push(p);
  if (rest.size() == 0) {
    // A body may not lose its last block, because the limbs of its whole hang on it.
    if (is_body(way)) return std::nullopt;
    std::optional<Parted> part = parted(things, way, counter);
    if (!part) return std::nullopt;
    return std::move(part->things);
  }
  Value now = woven(rest, node_id(group), counter);
  // The woven group is new apart from its id, so the keys the old group held for itself are copied
  // over.
  for (std::string_view key : OWN)
    if (group.has(key)) now.set(Key(key), group.get(key));
  return change(things, way, now, counter);
}

// ---- nudging -----------------------------------------------------------------------

Value Living::nudged(const Value& p, const Value& of, Vec2 delta) {
  // Walks down from `p` and shifts each node that is `of` or one of its twins, without looking
  // inside a node it has shifted. Everything else is rebuilt with its positions unchanged.
  const Value& n = node_of(p);
  std::int64_t family = of.get("twin").as_int();
  if (node_id(n) == node_id(of) || (family != 0 && n.get("twin").as_int() == family)) {
    // A twin follows the drag in its own orientation: when it stands half a turn from `of`, a
    // delta of (1, 0) moves it by (-1, 0).
    Pose pose = between(of, n);
    return p.with("pos", plus(pos_of(p), posed(delta, pose.turns, pose.flip)));
  }
  if (!is_group(n)) return p;
  Value parts = Value::list();
  for (const Value& part : n.get("parts").items()) parts.push(nudged(part, of, delta));
  return p.with("node", n.with("parts", std::move(parts)));
}

}  // namespace tabrilo
