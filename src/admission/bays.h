// bays.h: the train's bays in a station, and how board pieces are laid out and built.
//
// A station's train is a row of bays along y = -1.4, one per carriage (and the engine's),
// each a goal record {`pos`, `quantity`, `asset`, and `shape` for a shaped car}. The
// operations here snap a construction into a bay, fill several bays at once from one
// construction, cut a part off into a bay and keep what is left clear of the track; they
// lay out station pieces and authored challenges as board items and build them; and they
// answer the small questions about motion and work that the goals and the view share.
//
// Everything is a pure function of the working model, the context and the arguments.
// Actions come back in the shape of a `Plan` without `op`, or as the empty map.
//
// Sections: constants · bays · keeping clear · the station's layout · board items ·
// predicates · motion phase.
#pragma once

#include <cstdint>
#include <vector>

#include "admission/plan.h"
#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- constants ---------------------------------------------------------------------

// The motion given to goal items that must move: a hop of 0.3 up and back, 0.8 s each way.
inline const Value SAMPLE_MOTION = Value::map(
    {{"path", Value::list({Value::list({0.0, 0.0}), Value::list({0.0, -0.3})})}, {"period", 0.8}});

// ---- bays --------------------------------------------------------------------------

// The position of the bay nearest `at` (within 0.6 of a shaped bay, 0.85 of another, in
// both x and y; the first in goal order on a tie), or `at` itself.
Vec2 goal_pose(const Working& w, Vec2 at);
// {`root`, `closed`, `next_id`} setting root `id` into the free unshaped bay at
// `goal_pose(at)` that wants exactly its measure; else empty.
Value into_bay(Working& w, std::int64_t id, Vec2 at);
// {`made`, `rest`}: root `id` split into one node per goal, in goal order, each worth
// what its goal wants (dealt out, or else the constituents of its value, in whatever
// order they come), and what is left over; empty when it cannot be split so.
Value shares(Model& m, std::int64_t id, const Value& goals, Counter& counter);
// {`parts`, `closed`, `next_id`} filling every free unshaped bay from root `id` at once;
// empty unless `at` is near the train and the split works.
Value fill_train(Working& w, std::int64_t id, Vec2 at);
// The body (a `Body` record) of the open group root r (a PlacedNode) cut off at one of
// its seams and carried into the bay at `at` that wants its measure; else empty.
Value part_for_bay(Working& w, const Value& r, const Value& body, Vec2 at);

// ---- keeping clear -----------------------------------------------------------------

// The action with its root moved to `clear_spot`; an empty action stays empty.
Value beside_track(const Working& w, const Value& action);
// In a station, a plan whose root is an unfinished group moved off the track and away
// from other roots when it would stand on them; any other plan unchanged.
Value off_track(const Working& w, const Value& placed);
// The bay's rectangle: the goal's cell shape (or one cell) around its position, grown by
// 0.1 on every side.
Rect bay(const Value& goal);
// A position for the PlacedNode `root` (under `closed`, widened on the right by `ahead`)
// inside `area`, clear of the other roots of m (but `made_from`) and of the bays: its own
// position when it is clear already, else the nearest clear spot of a 0.3 grid.
Vec2 clear_spot(const Model& m, const Value& root, const Value& closed, const Value& goals,
                Rect area, std::int64_t made_from = 0, double ahead = 0);

// ---- the station's layout ----------------------------------------------------------

inline constexpr double BAY_SIDE = 1.22;  // cells: the square a quantity bay is drawn as
inline constexpr double WANT_RISE = 0.4;  // cells: a bay's want is written this far above it
// Where a station's machine or motion goal stands unless its train is in the way.
inline constexpr Rect PANEL = {-3.5, -2.5, 5.0, 2.3};
inline constexpr double PANEL_LEAST = 3.0;  // cells: the narrowest a panel is squeezed to
inline constexpr double KEEP_APART = 0.2;   // cells between the train, the panels and pieces

// The room a bay takes on the table: its square (or its shape's extent) centred on its
// position, with the band above it where its want is written.
Rect bay_room(const Value& goal);
// Where a panel (the machine, the motion goal) stands clear of every rectangle of
// `taken`: PANEL when it meets none; else PANEL cut short left of what it meets, when
// PANEL_LEAST or more is left; else PANEL lifted above everything taken.
Rect clear_panel(const std::vector<Rect>& taken);
// The top of a station's loose pieces: 0.1, or lower when a bay of `goals` reaches down
// further.
double pieces_top(const Value& goals);

// ---- board items -------------------------------------------------------------------

// Board items {`pos`, `quantity`, and `shape`, `asset` from a map} for pieces (numbers,
// or maps with `q`, `shape`, `paint`) in centred rows of `per`, going down from `top`.
Value laid_out(const Value& pieces, double top, std::int64_t per = 4, double gap = 0.6);
// {`node`, `pos`, `open`} for each board item: a chain of unit blocks for a shape, else
// the value of its whole quantity; painted with its `asset`, marked as a `goal`, moving
// when it `moves` ("whole" or "within"). Ids come from the counter.
Value built_items(const Value& items, Counter& counter);
// The size of a cell shape: (largest x + 1, largest y + 1) of the piece's `shape`.
Vec2 shape_extent(const Value& piece);

// ---- predicates --------------------------------------------------------------------

// n has a `motion`, or is a group with a part that moves.
bool moves(const Value& n);
// n holds an operator other than "+" and "=".
bool worked(const Value& n);
// n has a `motion` and is a group with a part that moves.
bool moves_within(const Value& n);

// ---- motion phase ------------------------------------------------------------------

// Where motion m stands along its back-and-forth cycle: 0 to 1 forward along the path,
// 1 to 2 back. `now` is wall-clock seconds; `uptime` the seconds since the program
// started, which times the motions that carry no `epoch`.
double motion_phase(const Value& m, double now, double uptime);

}  // namespace tabrilo
