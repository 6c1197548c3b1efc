// separation.h: taking constructions apart.
//
// Pulling at a seam cuts a construction into the pieces on either side of it; the held
// piece is then carried with the pointer and may land on, or join, something else.
// Deleting a seam cuts at it in place, deleting any other body removes its whole root. A
// division by a whole number deals the dividend's unit blocks out into equal rows plus a
// remainder. `shape_cells` reduces a construction to the cells its blocks occupy.
//
// The candidates are records {`parts`, `closed`, `next_id`, `held`, and for a carried
// cut `target`, `joined`, `focus`, `invalid`}; nothing changes until
// `accept_separation` installs one.
//
// Sections: cutting · carrying and removing · dealing out · shapes · installing.
#pragma once

#include <cstdint>

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- cutting -----------------------------------------------------------------------

// Two neighbours of a seam closer than this along the pull direction make the pull
// ambiguous.
inline constexpr double PULL_AMBIGUITY = 0.12;

// Cuts the open root at the seam: the piece holding `held` (or, with a direction, the
// neighbour farthest along it; with neither, the first piece touching the seam) is the
// one that moves. A seam inside an open nested group leaves the other pieces in that
// group's place. Empty when the cut is ambiguous or a piece would not fit.
Value separate(const Model& model, std::int64_t root_id, std::int64_t seam_id, Rect area,
               std::int64_t held = 0, Vec2 direction = {});

// ---- carrying and removing ---------------------------------------------------------

// The held piece of a cut moved by `shift` and placed (joining whatever it lands on);
// when it fits nowhere, an `invalid` preview with the piece simply moved.
Value transport_cut(Model& model, std::int64_t root_id, const Value& cut, Vec2 shift, Rect area);
// Deleting a body: a seam of an open root is cut in place, anything else takes the whole
// root away.
Value removal(const Model& model, std::int64_t root_id, std::int64_t part, Rect area);

// ---- dealing out -------------------------------------------------------------------

// Vertical pitch of the dealt shares, and how far the remainder (right) and the divisor
// (left) stand from the drop point.
inline constexpr double SHARE_PITCH = 1.25;
inline constexpr double DEALT_ASIDE = 1.6;

// A division root by a whole divisor k dealt out at `at`: k equal rows of the whole's
// unit blocks, a remainder row and the divisor. Empty when the whole is not made of at
// least k unit blocks.
Value distribution(Model& model, std::int64_t root_id, Vec2 at, Counter& counter);

// Appends one {`node`, `pos`} per leaf block of n (positions accumulated from `at`), and
// an empty entry per value, variable or form leaf; operators add nothing.
void unit_occurrences(const Value& n, Vec2 at, Value& out);

// ---- shapes ------------------------------------------------------------------------

// The sorted [x, y] cells of n's unit blocks, from the least corner; empty when n holds
// no block or any leaf that is not a block.
Value shape_cells(const Value& n);

// ---- installing --------------------------------------------------------------------

// Replaces the source root (and the candidate's `target`) by its parts, installs its
// closed map and next id, then `close_state`. False, and nothing changed, for an empty
// or `invalid` candidate.
bool accept_separation(Model& model, std::int64_t root_id, const Value& candidate);

}  // namespace tabrilo
