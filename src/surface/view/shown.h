// shown.h: where the board's bodies stand on screen, worked out once and kept. A body's
// motion offset is its own node's motion plus the motion of every group from its root
// down to the group that holds it; `Offsets` finds those groups for every node in one walk
// per root, so that drawing, the group frames and hit testing read a table instead of
// walking the root again for every body. `Placed` keeps the screen rectangle of every
// entry of the view's projection, for hit testing.
//
// Both are caches of the view: each says what it was built from, and the view builds it
// again when any of that changed. They hold one entry per node of the board.
//
// Sections: offsets · rectangles.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "value/value.h"

namespace tabrilo {

// ---- offsets -----------------------------------------------------------------------

// A node's motion offset in pixels (`Toy::motion_offset`).
using MotionOf = std::function<Vec2(const Value& node)>;

class Offsets {
 public:
  // Whether the table was built from these roots at this scale and, when some node of
  // the roots has a motion (whose offset follows the clocks), at these clocks; with
  // `still` the clocks count as not having moved.
  bool fits(const Value& roots, double scale_px, double wall, std::int64_t mono,
            bool still = false) const;
  // Walks every root once. `wall` and `mono` are the clocks the offsets are taken at.
  void build(const Value& roots, double scale_px, double wall, std::int64_t mono,
             const MotionOf& motion);
  // The offset of a body showing `node` in root `root`: the node's own motion (asked of
  // `motion` now), then that of each group holding it, outermost first; a root's own
  // body has its root node's offset, and a body of no root only its node's.
  Vec2 of(std::int64_t root, const Value& node, const MotionOf& motion) const;
  // Forgets everything; the next `fits` is false.
  void clear();
  // Counts the builds, so that what was taken from one table knows it is out of date.
  std::uint64_t round() const { return round_; }

 private:
  // A group on the way down a root: its motion offset and the group holding it (-1 for
  // the root).
  struct Step {
    Vec2 offset;
    std::int32_t up = -1;
  };
  struct Root {
    Vec2 own;                                           // the root node's offset
    std::unordered_map<std::int64_t, std::int32_t> at;  // node id -> holding group's step
  };
  void walk(const Value& group, std::int32_t up, Root& root, const MotionOf& motion);
  // Adds the offsets of `step` and the groups above it, outermost first.
  void add_down(Vec2& out, std::int32_t step) const;

  bool built_ = false;
  std::uint64_t round_ = 0;
  Value roots_;          // a copy: the roots' storage is shared until they change
  double scale_px_ = 0;  // pixels per table unit the offsets were taken at
  bool timed_ = false;   // some node has a motion
  double wall_ = 0;      // the clocks when built
  std::int64_t mono_ = 0;
  std::vector<Step> steps_;
  std::unordered_map<std::int64_t, Root> by_root_;  // the first root of each id
};

// ---- rectangles --------------------------------------------------------------------

// The screen rectangles of a projection's entries, in its order, for the offsets they
// were taken with.
struct Placed {
  Value geometry;           // the projection (a copy, compared by storage)
  Vec2 origin;              // the screen position of table point (0, 0) it was laid at
  std::uint64_t round = 0;  // the build of the offsets it was taken with (0: none)
  bool grasped = false;     // a gesture was in progress (a world motion holds still then)
  std::vector<Rect> rects;  // per entry, screen pixels, motion included
  std::vector<bool> seams;  // per entry, whether it is a seam
};

}  // namespace tabrilo
