// proposal.h: turning one gesture into one `Plan`.
//
// `_propose_address` runs one ordered decision list over the gesture (a tap, or a drag
// from a key, a board body, a group's result or frame, or the delete slot) and its first
// matching rule decides what the gesture does; it is run afresh on every pointer move of
// a drag. The supporting operations below are the pieces those rules share. Nothing here
// changes the model or the tray: the `Grab` alone keeps what a gesture caches.
//
// Sections: the decision list · held node · slots and deletion · keys acting and placed ·
// dropping constructions · pulling seams · node look-ups.
#pragma once

#include <cstdint>
#include <string_view>

#include "admission/plan.h"
#include "value/value.h"

namespace tabrilo {

// ---- the decision list -------------------------------------------------------------

// The plan for the gesture: `slot` the tray slot under the pointer or -1, `g` the `Body`
// record under the pointer or empty, `at` the pointer in table units, `on_board` whether
// it is over the board, `tap` whether the gesture ended without moving. Empty: no action.
Value _propose_address(Working& w, std::int64_t slot, const Value& g, Vec2 at, bool on_board,
                       bool tap);

// ---- held node ---------------------------------------------------------------------

// The grab's `definition`; else for a grabbed seam an open copy of its operator; for any
// other grabbed body its whole root's node; else empty.
Value held_node(const Working& w);

// ---- slots and deletion ------------------------------------------------------------

// Whether the held node n may be kept in `slot`.
bool can_retain(const Working& w, const Value& n, std::int64_t slot);
// {`remove`, `plan`, `part`} deleting the body g (a `Body` record), or empty.
Value deletion_plan(Working& w, const Value& g);

// ---- keys acting and placed --------------------------------------------------------

// A material or shape n repainting the key in `slot` ("keys" fields) or acting on the body
// g; `allow_source` lets it repaint the gesture's own source slot and act on its own root.
Value paint_plan(Working& w, const Value& n, std::int64_t slot, const Value& g, bool allow_source);
// n acting on the construction under the pointer, changed in place (`paint` true).
Value acted(Working& w, const Value& n, const Value& g);
// n set 0.5 to the left of a lone operator waiting on the board; `id` is n's own root, or
// 0 for a key (a fresh copy is placed).
Value waiting_sign(Working& w, const Value& n, const Value& g, std::int64_t id);
// A fresh copy of the key n dropped at `at`, onto the body under the pointer if it can.
Value key_placement(Working& w, const Value& n, const Value& g, Vec2 at);

// ---- dropping constructions --------------------------------------------------------

// n (root `id`, 0 for a new copy) dropped onto the root under the pointer, or empty.
Value put_to(Working& w, const Value& n, std::int64_t id, const Value& g, const Value& closed,
             std::int64_t counter);
// Where n dropped near `at` should go: beside a value for an operator, into a hole of
// another root, else the nearest bay position.
Vec2 drop_pose(Working& w, const Value& n, Vec2 at, std::int64_t id);
// A part of the root r dropped on another part of it: the seam between them folded.
Value put_together(Working& w, const Value& r, const Value& body, const Value& g);

// ---- pulling seams -----------------------------------------------------------------

// The seam that dragging `body` of the root r by `delta` pulls off, or 0.
std::int64_t end_seam(Working& w, const Value& r, const Value& body, Vec2 delta);

// ---- node look-ups -----------------------------------------------------------------

// The node with this id in n's tree (depth first, parts in order), or empty.
Value find_node(const Value& n, std::int64_t id);
// n with the node of this id given `key` = value, copying only the path to it; n itself
// when it holds no such node.
Value with_property(const Value& n, std::int64_t id, std::string_view key, const Value& value);

}  // namespace tabrilo
