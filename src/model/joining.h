// joining.h: where a dropped construction lands and what it joins.
//
// A construction dropped on the board (a root being dragged, or a copy of a tray key)
// tries four outcomes in a fixed order: insertion into an open sum at one of its "+"
// seams, a merge onto a term it lies right on top of, a face-to-face contact with a body
// of another root (term beside term with a new "+" seam, a term onto a free side of a
// seam, a seam onto a term, or a seam stacked onto a seam), and finally a plain move.
// `constitute_participation` rebuilds the wiring of the joined result, with operator
// precedence.
//
// The candidates are records {`root`, optional `target` (the root absorbed), `closed`,
// `next_id`}; the empty value means nothing can be proposed. Nothing changes until
// `accept_contact` installs one.
//
// Sections: constants · candidates · wiring of a join · installing.
#pragma once

#include <cstdint>

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- constants (cells) -------------------------------------------------------------

// Largest distance from the drop point to a "+" seam for an insertion.
inline constexpr double INSERT_REACH = 0.32;
// A carried term closer than this to a term of another root merges onto it.
inline constexpr double MERGE_REACH = 0.42;
// The score a contact must beat; also the largest distance from a face point to the
// carried body.
inline constexpr double CONTACT_REACH = 0.49;
// The farther tangential offset tried when a term meets a seam (the nearer one is GAP).
inline constexpr double SIDE_OFFSET = 0.48;
// Score cost per cell of tangential offset; also the bonus for a seam stacked on a seam.
inline constexpr double OFFSET_COST = 0.15;
// Score bonus per face contact beyond the first, up to FACE_BONUS_LIMIT.
inline constexpr double FACE_BONUS = 0.04;
inline constexpr double FACE_BONUS_LIMIT = 0.12;
// Score penalty when a held body is given and another body makes a one-face contact.
inline constexpr double HELD_PENALTY = 0.015;

// ---- candidates --------------------------------------------------------------------

// Moving root `id` so that it is dropped at `at` (within `area` when it has a size),
// `anchor` being the top-level body held; empty for an id that is no root or an anchor
// that is none of the root's top-level bodies.
Value contact(Model& model, std::int64_t id, Vec2 at, Rect area, std::int64_t anchor = 0);
// Where node n dropped at `at` lands, tried in order: insertion, merge onto a term, face
// contact, plain move. `next_id` starts a fresh counter for every attempt; `id` is n's
// own root (0 for a new copy), never collided with; `scene` (PlacedNodes) defaults to the
// model's roots.
Value placement(Model& model, const Value& n, Vec2 at, Rect area, const Value& closed,
                std::int64_t next_id, std::int64_t id = 0, std::int64_t anchor = 0);
Value placement(Model& model, const Value& n, Vec2 at, Rect area, const Value& closed,
                std::int64_t next_id, std::int64_t id, std::int64_t anchor, const Value& scene);
// n dropped within INSERT_REACH of a two-argument "+" seam of an open root group: the
// nearer term keeps its place and becomes (term + n), the far side moves one cell out.
// Empty when no such seam takes it.
Value insertion(Model& model, const Value& n, Vec2 at, Rect area, const Value& closed,
                std::int64_t next_id, std::int64_t id, const Value& scene);

// ---- wiring of a join --------------------------------------------------------------

// The joined state {`parts`, `links`, `inputs`} with its inputs rebuilt from the fixed
// root `left` and the carried node `right`, which touch at bodies a and b (nodes);
// `seam_id` is the new seam between two terms, `whole` whether they touch along several
// faces. Empty when the two cannot be wired together.
Value constitute_participation(Model& model, const Value& state, const Value& left,
                               const Value& right, const Value& a, const Value& b,
                               const Value& closed, std::int64_t seam_id, bool whole);
// Whether a and b may join by addition: a material joins only a colour with a colour.
bool additive_contact(Model& model, const Value& a, const Value& b);
// Whether n is painted with the engine picture: the train's engine, which pulls the train
// and is no cargo, so nothing joins it and it joins nothing.
bool is_engine(const Value& n);
// A copy of an open group's inputs (judged as a root); an empty map otherwise.
Value scope_inputs(const Value& n, const Value& closed);
// An open group's output (judged as a root); the node's own id otherwise.
std::int64_t scope_output(const Value& n, const Value& closed);
// The output of the side of the group that holds the anchor, sides being split by its
// equality seams; 0 when that side has none.
std::int64_t scope_output_at(const Value& n, const Value& closed, std::int64_t anchor);
// The id of the sub-expression that a seam of `law` takes at term `id`: climbs through
// consumers of higher order, or of the same order when either law is reversed.
std::int64_t scope_of(const Value& parts, const Value& inputs, std::int64_t id, const Value& law);
// The inputs limited to consumers among `parts`, each argument replaced by the one part
// it stands for (dropped when it stands for none or several); lists may be left empty.
Value restrict_inputs(const Value& parts, const Value& inputs);
// The PlacedNode `result` with the "path" surface of the last source node that has one,
// when its node is a group: a traced path survives being joined.
Value still_path(const Value& result, const Value& sources);

// ---- installing --------------------------------------------------------------------

// Removes root `id` and the candidate's `target` (each if present), appends the
// candidate's root, installs its closed map and next id, then `close_state`. False, and
// nothing changed, when the candidate has no root.
bool accept_contact(Model& model, std::int64_t id, const Value& candidate);

}  // namespace tabrilo
