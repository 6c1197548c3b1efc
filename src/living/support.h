// support.h: small helpers the living world's sources share (not part of `Living`).
//
// Vector arithmetic in table units, the shape tests of things (flat groups, bodies) and
// the world-change plan every rule that changes the world answers.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo::living {

inline Vec2 plus(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
inline Vec2 minus(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
inline double length(Vec2 v) { return std::hypot(v.x, v.y); }

inline Vec2 pos_of(const Value& placed) { return placed.get("pos").as_vec2(); }
inline const Value& node_of(const Value& placed) { return placed.get("node"); }

// The last element of a non-empty way, and the one before it.
inline const Value& last(const Value& way) { return way.at(way.size() - 1); }
inline const Value& before_last(const Value& way) { return way.at(way.size() - 2); }
// The way without its last element.
inline Value shortened(const Value& way) {
  Value out = way;
  out.erase_at(out.size() - 1);
  return out;
}

// A group none of whose parts is a group.
inline bool flat(const Value& n) {
  if (!is_group(n)) return false;
  for (const Value& p : n.get("parts").items())
    if (is_group(node_of(p))) return false;
  return true;
}

// The things with the thing whose node has this id replaced by `placed`.
inline Value with_thing(const Value& things, std::int64_t id, Value placed) {
  Value out = things;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (node_id(node_of(out.at(i))) == id) {
      out.set_at(i, std::move(placed));
      break;
    }
  return out;
}

// The world change {`op` "world", `roots`, `next_id`, `focus`}.
inline Value world_change(Value roots, const Counter& counter, std::int64_t focus) {
  return Value::map(
      {{"op", "world"}, {"roots", std::move(roots)}, {"next_id", counter.next}, {"focus", focus}});
}

}  // namespace tabrilo::living
