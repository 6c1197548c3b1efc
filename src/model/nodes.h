// nodes.h: the construction record `Node` and the elementary operations on it.
//
// A node is a `Value` map whose set of keys gives its kind; a `PlacedNode` is
// {`node`, `pos`} with `pos` a Vec2 in cell units (y downward). A group's parts are
// PlacedNodes positioned relative to the group's centre; `links` are physical edges
// [a, b] or [a, b, true] and `inputs` maps a consumer seam's id to its argument ids.
//
// Every operation here takes records and returns new ones; no result is a Value of size
// zero (the empty value), never an exception. Ids are drawn from a `Counter`.
//
// Sections: counters and constants · kinds · laws · group wiring · walks · local edits ·
// copies · poses · edit addresses · packing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "value/value.h"

namespace tabrilo {

// ---- counters and constants --------------------------------------------------------

// The next free id of one sequence; every nested call of a build advances the same one.
struct Counter {
  std::int64_t next = 1;
};

// The largest id counter a record from outside may carry (a file's `next_id`): far more
// ids than any play draws, and exact as a real.
inline constexpr std::int64_t ID_LIMIT = std::int64_t{1} << 53;

// The counter's value before advancing it by one. A counter at the largest integer stays
// there rather than overflow.
std::int64_t _next(Counter& counter);
// The id `by` (at least 0) places after `next`, held at the largest integer.
std::int64_t ids_after(std::int64_t next, std::int64_t by);

// Side of an operator body, in cells.
inline constexpr double GAP = 1.0 / 3.0;

// The keys that belong to a construction's own pose and movement, in this order.
inline constexpr std::array<std::string_view, 5> OWN = {"twin", "turn", "flip", "motion", "tint"};

// ---- kinds (read only the presence of keys) ---------------------------------------

bool is_operator(const Value& n);    // has `law`
bool is_equality(const Value& n);    // `law` is "="
bool is_variable(const Value& n);    // has `variable`
bool is_group(const Value& n);       // has `parts`
bool is_material(const Value& n);    // has `rgb` or `asset`
bool is_transform(const Value& n);   // has `rotate`
bool moving(const Value& n);         // a motion key: only `id` and `motion`
bool is_unit_block(const Value& n);  // a map with none of the value-bearing keys

// ---- laws --------------------------------------------------------------------------

// "+" and any other string: 1; a pair [L1, L2]: the sum; {forward, port}: its forward's.
std::int64_t order(const Value& law);
// A map with `forward`.
bool reversed_law(const Value& law);
// The text shown on an operator's seam ("+", "×", "^", "↑k", "−", "÷", "?", "=").
std::string symbol(const Value& op);
// A copy of args when op is a non-equality operator and args has exactly two entries.
Value effective_args(const Value& op, const Value& args);
// Two forward non-equality seams of one order at most 2: read flat as one chain.
bool propagates(const Value& a, const Value& b);
// The seam made by dropping seam b onto seam a (keeps a's id and keys), or empty.
Value stacked(const Value& a, const Value& b);
bool open_join(const Value& n);
Value open_form(const Value& n);  // n when it is an operator, else empty

// ---- group wiring ------------------------------------------------------------------

// The one part whose value is the group's value, or 0.
std::int64_t output(const Value& parts, const Value& inputs);
// The other end of every edge touching id, edge by edge (a list of integers).
Value neighbors(const Value& edges, std::int64_t id);
// The edges of exactly two entries.
Value primary(const Value& edges);
// Map id -> how often it is an argument over all consumers.
Value consumers(const Value& inputs);
// Map part id -> node of a group's parts (the `nodes` that `visit` walks).
Value node_map(const Value& parts);
// Depth-first walk along inputs from id; false on a missing node or a cycle. `marks` maps
// id -> 1 (walk in progress) or 2 (finished) and afterwards holds what id reaches.
bool visit(std::int64_t id, const Value& nodes, const Value& inputs, Value& marks);
bool valid_links(const Value& parts, const Value& edges);
bool valid_inputs(const Value& parts, const Value& inputs);

// Whether group id shows closed, given `folded` (or a proposed replacement of it);
// embedded groups (inside a group) default to closed unless `closed` has the key 0.
bool exposure_closed(std::int64_t id, const Value& closed, bool embedded);

// ---- walks -------------------------------------------------------------------------

// The first PlacedNode of the list whose node has this id, or empty.
Value by_id(const Value& placed, std::int64_t id);
// The group with this id: n itself or the first found depth-first in part order.
Value group_by_id(const Value& n, std::int64_t id);
// The nodes of a group's direct parts that are not operators, in order.
Value constituents(const Value& n);
// The PlacedNodes from n down to the node with this id, positions absolute; empty if none.
Value way_in(const Value& n, Vec2 at, std::int64_t id);
// Every leaf that is not a seam: {`node`, `pos` (absolute), `within` (enclosing groups,
// outermost first)}.
Value blocks(const Value& n, Vec2 at = {}, const Value& within = Value());
// Appends one cell {`pos`, `color`, optional `invalid`} per leaf that is not a seam.
void unit_cells(const Value& n, Vec2 at, Value& out);

// ---- local edits -------------------------------------------------------------------

// The node with this id, anywhere in the tree, replaced by now.
Value swapped(const Value& n, std::int64_t id, const Value& now);
// The direct part with this id replaced by now, links and arguments renamed to now's id.
Value with_part(const Value& n, std::int64_t id, const Value& now);
// part added at pos, joined by a new "+" seam physically to part `to` and semantically to
// the group's output.
Value attached(const Value& n, std::int64_t to, const Value& part, Vec2 pos, Counter& counter);
// The term with this id and its seam taken out; a lone part left at the origin collapses
// into the group's id and own-pose keys. Empty when the term hangs on no consuming seam.
Value without(const Value& n, std::int64_t id);
// A one-part group of n under n's id, its own-pose keys moved to the group.
Value wrapped(const Value& n, Counter& counter);
// Loose cells (PlacedNodes) joined into one group with this id, each on its nearest cell.
Value woven(const Value& cells, std::int64_t id, Counter& counter);

// ---- copies ------------------------------------------------------------------------

// A deep copy with fresh ids drawn in pre-order; when `addresses` is given, old id -> new
// id is recorded in it (a map) for every node of the tree.
Value instantiate(const Value& n, Counter& counter, Value* addresses = nullptr);

// ---- poses -------------------------------------------------------------------------

// A pose change: quarter turns (clockwise on screen) after an optional mirror of x.
struct Pose {
  std::int64_t turns = 0;
  bool flip = false;
};

Vec2 posed(Vec2 v, std::int64_t k, bool flip);
Value turned(const Value& n, std::int64_t k = 1, bool flip = false);
// The pose change that takes from's pose (`turn`, `flip`) to to's; turns not reduced.
Pose between(const Value& from, const Value& to);

// ---- edit addresses ----------------------------------------------------------------

// One edit of a record's `inputs` or `links` by an address (semantic or physical); b is
// the new id, 0 to delete. Empty on failure. Pass s by move with owned true to edit a
// state being built in place (and to let a `fresh` end skip the duplicate look-up).
Value replace(Value s, const Value& address, std::int64_t b, bool owned = false);
// Every semantic address at which participant is an argument (of `consumer` only, unless 0).
Value semantic_addresses(const Value& inputs, std::int64_t participant, std::int64_t consumer = 0);
// s with the one occurrence of participant replaced; s itself when there is none; empty
// when there are several.
Value replace_unique_semantic(const Value& s, std::int64_t participant, std::int64_t replacement,
                              std::int64_t consumer = 0);

// ---- packing -----------------------------------------------------------------------

// One PlacedNode: the only part unchanged, or a new group centred on the parts' bodies
// whose id is drawn after everything it holds.
Value package(const Value& parts, const Value& edges, Counter& counter,
              const Value& inputs = Value());

// ---- record helpers ----------------------------------------------------------------

// {`node`, `pos`}.
Value placed_node(Value node, Vec2 pos);
// The node's `id`, 0 when absent.
inline std::int64_t node_id(const Value& n) { return n.get("id").as_int(); }

}  // namespace tabrilo
