// living.h: `Living`, the rules of the world mode.
//
// A living world is a model whose folded map holds the key 0: creatures of unit blocks
// standing on the ground, which the player grows, paints, poses, mirrors, animates and
// keeps in the tray. Its gestures are decided here instead of by the admission's decision
// list, and after every commit the tray's kept things follow their twins in the world.
//
// A thing is a root PlacedNode. A flat group holds only blocks and "+" seams; a whole is a
// group whose first part is its body (a flat group or a block) and whose other terms are
// limbs (flat groups, blocks or wholes again). A way is the list of PlacedNodes from a root
// down to one node, positions absolute (`way_in`). Ids come from the counter passed in.
//
// `Living` keeps no state: every function reads its arguments and returns new records.
// The model is only read (its caches may fill while a key's value is observed); a missing
// result (std::nullopt) means the change is not possible, which differs from an empty
// list of things.
//
// Sections: constants · records · the gesture · walking a thing · keys on blocks ·
// keeping apart · growing, parting and settling · the tray.
#pragma once

#include <cstdint>
#include <optional>

#include "model/nodes.h"
#include "platform/clock.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- constants ---------------------------------------------------------------------

// Two cells overlap when both their x and their y differ by less than this.
inline constexpr double OVERLAP = 0.98;
// The tray slot that is the trash, and the delete tool, in the world.
inline constexpr std::int64_t TRASH = 19;
// The drop point is kept this far inside the play area on every side.
inline constexpr double DROP_MARGIN = 0.5;
// A dropped paint key joins a free side of a block only within this distance.
inline constexpr double BLOCK_SNAP_RADIUS = 0.8;
// A moved or placed construction snaps only by a shift shorter than this.
inline constexpr double SETTLE_RADIUS = 0.5;
// Blocks considered for snapping lie within this of the moved blocks on both axes.
inline constexpr double SETTLE_REACH = 1.6;

// ---- records -----------------------------------------------------------------------

// A node standing at a position (absolute, or within its whole for a limb).
struct NodeAt {
  Value node;
  Vec2 pos;
};

// What `parted` leaves: the things without the held part, and that part where it stood.
struct Parted {
  Value things;  // PlacedNodes
  Value node;    // the held thing or limb
  Vec2 pos;      // its absolute position
};

class Living {
 public:
  // ---- the gesture -----------------------------------------------------------------

  // The plan for a gesture in the world: the admission's proposal inputs (`g` the table
  // entry under the pointer, `at` the pointer in table units) plus the clock that dates
  // a new motion. Empty for no action.
  static Value propose(Model& model, const Value& keys, const Value& grab, const Value& context,
                       std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap,
                       const Clock& clock);

  // ---- walking a thing -------------------------------------------------------------

  // The way to the node of this id inside the first thing holding it; an empty list when
  // none does.
  static Value way_to(const Value& things, std::int64_t id);
  // A block of a flat group stands for that group: the way without its last element
  // when the node before it is a flat group.
  static Value run(const Value& way);
  // Whether the way's last node is the first part (the body) of the node before it.
  static bool is_body(const Value& way);
  // The run with trailing bodies dropped: a body stands for its whole, so a block of a
  // thing's body means the thing and a block of a limb means the limb.
  static Value meant(const Value& way);
  // Every unit block of the things: {`node`, `pos` (absolute), `within`}, in order.
  static Value cells(const Value& things);
  // Whether two cells at these positions overlap.
  static bool over(Vec2 a, Vec2 b);
  // The centre of the bounding box of the blocks' positions (a non-empty list).
  static Vec2 middle(const Value& blocks);
  // The things with the node of `now`'s id, inside the thing at the head of the way,
  // replaced by `now`; then its twin family made alike again.
  static Value change(const Value& things, const Value& way, const Value& now, Counter& counter);
  // The first node of n's tree, in pre-order, carrying this twin number; empty if none.
  static Value twin_in(const Value& n, std::int64_t twin);
  // A fingerprint of n that ignores ids, tints and its pose: equal for twins alike.
  static std::uint64_t look(const Value& n);

  // ---- keys on blocks --------------------------------------------------------------

  // What key n does to the block of this id; none when it cannot.
  static std::optional<Value> applied(Model& model, const Value& things, std::int64_t id,
                                      const Value& n, Counter& counter, const Clock& clock);
  // The images of an image key (the step lists of its variables that are not bare); an
  // empty list when n is no image key.
  static Value terms(const Value& n);
  // The steps applied to a node standing at `pos`, around the centre c; none when a step
  // that is no turn and no motion yields no tint.
  static std::optional<NodeAt> standing(Model& model, const Value& node, Vec2 pos, Vec2 c,
                                        const Value& steps, Counter& counter, const Clock& clock);
  // The steps applied to the thing or limb at the end of the way; none when a turned
  // limb would overlap the rest of its whole, or the change would bring two things
  // together (`crowded`).
  static std::optional<Value> stood(Model& model, const Value& things, const Value& way,
                                    const Value& steps, Counter& counter, const Clock& clock);
  // The limb at the end of the way grown one twin per image on the other side of its
  // body; none for a whole thing or when an image finds no room, within its whole or
  // clear of every other thing.
  static std::optional<Value> imaged(Model& model, const Value& things, const Value& way,
                                     const Value& images, Counter& counter, const Clock& clock);

  // ---- keeping apart ---------------------------------------------------------------

  // Whether two things (PlacedNodes) can never meet: no block of one overlaps a block of
  // the other anywhere in the boxes their motions sweep.
  static bool apart(const Value& a, const Value& b);
  // Whether some two things of `after` can meet though they were apart in `before`, or
  // one of them is new there.
  static bool crowded(const Value& before, const Value& after);

  // ---- growing, parting and settling -----------------------------------------------

  // The node of a thing definition ({`rows`, `limbs`, `at`, `motion`}), not yet placed;
  // `palette` maps each one-character letter to its paint key.
  static Value made(const Value& definition, const Value& palette, Counter& counter);
  // The things with the block `one` joined to the block of id `to` at the absolute `spot`.
  static std::optional<Value> grown(const Value& things, std::int64_t to, const Value& one,
                                    Vec2 spot, Counter& counter);
  // The things without the held part (a meant way), with that part and its position.
  static std::optional<Parted> parted(const Value& things, const Value& held, Counter& counter);
  // The things with `node` set down at `pos`, snapped beside a nearby block when one lies
  // within reach.
  static std::optional<Value> settled(const Value& things, const Value& node, Vec2 pos,
                                      Counter& counter);
  // The things with the block at the end of the way erased; none for the last block of a
  // body.
  static std::optional<Value> erased(const Value& things, const Value& block, Counter& counter);
  // The PlacedNode p with the node `of` and each member of its twin family moved by
  // delta, each in its own pose.
  static Value nudged(const Value& p, const Value& of, Vec2 delta);

  // ---- the tray --------------------------------------------------------------------

  // The tray after a commit to the world `model`, kept things following their twins; new
  // ids come from the counter. Equal to `keys` when no key holds a twin.
  static Value kept(const Model& model, const Value& keys, Counter& counter);
};

}  // namespace tabrilo
