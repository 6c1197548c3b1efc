// exposure.h: folding a sub-expression into one block and opening it again.
//
// Folding closes the group a chosen seam computes. When that sub-expression is not yet a
// group of its own it is wrapped into one first, after an associative chain has been
// re-paired so that the seam combines exactly the two terms it touches. Unfolding opens
// a closed group; a nested group that is opened dissolves into its parent ("levelled")
// when that keeps the meaning, and the opened construction moves out of the way when it
// would overlap another. `boundaries` lists the sub-expressions that must stay grouped.
//
// The candidates are records {`root`, `closed`, `next_id`, `focus`, optional `regroup`};
// nothing changes until `accept_exposure` installs one.
//
// Sections: paths · candidates · installing · regrouping and levelling.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- paths -------------------------------------------------------------------------

// Adds the id of every group in the tree, n included.
void group_ids(const Value& n, std::unordered_set<std::int64_t>& out);
// The groups (PlacedNodes, positions absolute) from the PlacedNode r down to the one that
// directly holds the id; empty when none does.
Value scope_path(const Value& r, std::int64_t id);
// The id of the innermost group (n included) whose output is the id, or 0.
std::int64_t scope_for_output(const Value& n, std::int64_t id);

// ---- candidates --------------------------------------------------------------------

// Closes the sub-expression the seam computes in the root: when local, after re-pairing
// its chain and in the innermost group that outputs it; otherwise the root itself.
Value fold_candidate(const Model& model, std::int64_t root_id, std::int64_t seam_id,
                     bool local = true);
// Opens the root or a closed group inside it, levelling a nested one where it can, and
// moves the result clear of the other roots (within `area` when it has a size).
Value unfold_candidate(const Model& model, std::int64_t root_id, std::int64_t child_id,
                       Rect area);

// ---- installing --------------------------------------------------------------------

// Puts the candidate's root in place of the root with this id, installs its closed map
// and next id, then `close_state`. False, and nothing changed, when there is no such root
// or the candidate has no root.
bool accept_exposure(Model& model, std::int64_t root_id, const Value& candidate);
// Drops every entry of `folded` (but the key 0) whose group no longer exists.
void close_state(Model& model);

// ---- regrouping and levelling ------------------------------------------------------

// The group with the seam's associative chain re-read so that the seam joins exactly the
// two terms it touches; n itself when there is nothing to re-pair.
Value paired(const Value& n, std::int64_t seam_id);
// The group with the seam and everything it depends on wrapped into a new group (id from
// the counter), nothing moving on the board; empty when that region cannot be cut out.
Value region_scope(const Value& n, std::int64_t seam_id, Counter& counter);
// The group with the nested group of this id dissolved into its parent, bodies kept where
// they were shown; empty when that group must stay (a boundary, a shape, a motion).
Value levelled(const Value& n, std::int64_t id, const Value& closed);
// One list of part ids per sub-expression of n that must stay visibly grouped.
Value boundaries(const Value& n);

}  // namespace tabrilo
