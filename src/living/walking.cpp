// walking.cpp: ways through things, their blocks, replacing a part, and the pose-free
// look that tells whether a kept thing still matches its twins.
#include <algorithm>
#include <cmath>
#include <vector>

#include "living/living.h"
#include "living/support.h"
#include "model/materials.h"
#include "value/hash.h"

namespace tabrilo {

using namespace living;

namespace {

// A coordinate in hundredths of a cell, so that look ignores rounding noise.
std::int64_t hundredths(double v) { return std::llround(v * 100); }

Value rounded_path(const Value& path) {
  Value out = Value::list();
  for (const Value& point : path.items())
    out.push(
        Value::list({hundredths(point.at(0).as_number()), hundredths(point.at(1).as_number())}));
  return out;
}

// Once a node is found, the early return ends the remaining sibling calls too, so a later match
// cannot replace the first one.
void pre_order_twin(const Value& n, std::int64_t twin, Value& found) {
  if (found.present()) return;
  if (n.get("twin").as_int() == twin) {
    found = n;
    return;
  }
  for (const Value& p : n.get("parts").items()) pre_order_twin(node_of(p), twin, found);
}

}  // namespace

Value Living::way_to(const Value& things, std::int64_t id) {
  for (const Value& t : things.items()) {
    Value way = way_in(node_of(t), pos_of(t), id);
    if (way.size() != 0) return way;
  }
  return Value::list();
}

Value Living::run(const Value& way) {
  if (way.size() > 1 && flat(node_of(before_last(way)))) return shortened(way);
  return way;
}

bool Living::is_body(const Value& way) {
  if (way.size() < 2) return false;
  const Value& first = node_of(before_last(way)).get("parts").at(0);
  return first.present() && node_id(node_of(first)) == node_id(node_of(last(way)));
}

// The run has to come first. For whole, flat body, block it drops the block, and the loop then
// drops the body, leaving the whole; for whole, flat limb, block it stops at the limb. A way of
// one element is never a body, so the loop always leaves the root.
Value Living::meant(const Value& way) {
  Value out = run(way);
  while (is_body(out)) out = shortened(out);
  return out;
}

Value Living::cells(const Value& things) {
  std::vector<Value> out;
  for (const Value& t : things.items())
    for (const Value& b : blocks(node_of(t), pos_of(t)).items()) out.push_back(b);
  return Value::list(std::move(out));
}

// Both tests are strict, so blocks a full cell apart on either axis do not overlap, while a gap of
// 0.97 on both axes does.
bool Living::over(Vec2 a, Vec2 b) {
  return std::abs(a.x - b.x) < OVERLAP && std::abs(a.y - b.y) < OVERLAP;
}

// The midpoint of the extremes, not the mean: x values 0, 0 and 3 give 1.5.
Vec2 Living::middle(const Value& blocks) {
  Vec2 low = pos_of(blocks.at(0)), high = low;
  for (const Value& b : blocks.items()) {
    Vec2 p = pos_of(b);
    low = Vec2{std::min(low.x, p.x), std::min(low.y, p.y)};
    high = Vec2{std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  return Vec2{(low.x + high.x) / 2, (low.y + high.y) / 2};
}

// The way must not be empty, since its head picks the thing to rewrite. `now` must keep the id of
// the node it replaces, because that id is what `swapped` looks for and what `spread` starts from.
Value Living::change(const Value& things, const Value& way, const Value& now, Counter& counter) {
  std::int64_t head = node_id(node_of(way.at(0)));
  Value out = things;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Value& thing = out.at(i);
    if (node_id(node_of(thing)) != head) continue;
    out.set_at(i, thing.with("node", swapped(node_of(thing), node_id(now), now)));
    break;
  }
  return spread(out, node_id(now), counter);
}

Value Living::twin_in(const Value& n, std::int64_t twin) {
  Value found;
  // Zero stands for no twin number, so asking for it finds nothing.
  if (twin != 0) pre_order_twin(n, twin, found);
  return found;
}

std::uint64_t Living::look(const Value& n) {
  // The pose is undone before any block is read, so two twins that differ only by a turn or flip
  // give the same positions.
  Pose back = between(n, Value::map());
  Value plain = turned(n, back.turns, back.flip);
  std::vector<std::int64_t> prints;
  for (const Value& b : blocks(plain).items()) {
    const Value& block = node_of(b);
    // Paths are listed from the outermost holder down to the block itself, so the same motions
    // nested in another order give another print.
    Value paths = Value::list();
    for (const Value& holder : b.get("within").items())
      if (holder.has("motion")) paths.push(rounded_path(holder.get("motion").get("path")));
    if (block.has("motion")) paths.push(rounded_path(block.get("motion").get("path")));
    Vec2 p = pos_of(b);
    Value print = Value::list({hundredths(p.x), hundredths(p.y), block.get("color"),
                               block.get("surface").get("asset"), std::move(paths)});
    prints.push_back(static_cast<std::int64_t>(content_hash(print)));
  }
  // Sorting the prints makes the result independent of the order in which the blocks are stored.
  std::sort(prints.begin(), prints.end());
  Value all = Value::list();
  for (std::int64_t h : prints) all.push(h);
  return content_hash(all);
}

}  // namespace tabrilo
