// gestures.h: the rules of one pointer gesture that need no view, beside the `Toy`
// operations of toy.h that use them (pointing, begin, motion, finish and the commit).
//
// A gesture is one pointer's press, moves and release. These helpers say when a press has
// become a drag, how a drawn path stroke grows cell by cell under the pointer, what a
// recorded motion's period and key slots are, how high the "new result" tone sounds, and
// which keys act on a whole construction. They take plain records and numbers and change
// nothing, so the tests reach them without a session.
//
// The Toy operations live by concern: pointing.cpp (input sources, the press and the
// grasp), gestures.cpp (moves, addressing, preparing, the release), commit_preview.cpp
// (the commit's reaction), navigation.cpp (undo, redo, modes, restart), selection.cpp
// (selection and focus), stroke.cpp (the path stroke).
//
// Sections: the move threshold · the path stroke · recording · feedback ·
// keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "surface/view/rects.h"
#include "value/value.h"

namespace tabrilo {

// ---- the move threshold ------------------------------------------------------------

// Pixels a press must travel before it is a drag: 0.1 of a table unit, at least 4 px.
double move_threshold(double scale_px);
// Whether the pointer at p has left the press point `start` by more than the threshold.
bool left_press(Vec2 start, Vec2 p, double scale_px);

// ---- the path stroke ---------------------------------------------------------------

inline constexpr std::size_t STROKE_LIMIT = 40;  // cells of one drawn path

// The centre of the stroke's first cell: the press point (table units) clamped into the
// area shrunk by half a cell on every side.
Vec2 stroke_origin(Vec2 press, Rect area);
// Whether the unit cell centred on `center` may take part in a stroke: inside the area
// (grown by 0.001) and, shrunk by 0.01, clear of every body of `geometry`.
bool stroke_cell_free(Vec2 center, Rect area, const Value& geometry);
// The stroke's cells (a list of [x, y] integer offsets from the first cell, which is
// [0, 0]) grown toward `at` (table units) one unit step at a time: backing up where the
// step returns onto the cell before the last, never onto a cell already taken or a cell
// that is not free, never past STROKE_LIMIT cells.
Value extend_stroke(Value cells, Vec2 origin, Vec2 at, Rect area, const Value& geometry);
// The stroke record {`cells`, `center`}: `center` is the origin plus the middle of the
// cells' bounding box.
Value stroke_record(const Value& cells, Vec2 origin);

// ---- recording ---------------------------------------------------------------------

inline constexpr double REC_STEP = 0.15;  // table units between recorded points
inline constexpr double REC_SHORTEST = 0.4, REC_LONGEST = 4.0;  // seconds of a period

// A recorded motion's period: the seconds it took, clamped to 0.4 .. 4.0.
double recording_period(std::int64_t elapsed_ms);
// The slots [first, end) that may receive the recorded motion's key: the saved slots in
// the sandbox, none in a living world, slots 0 to 18 elsewhere.
struct SlotRange {
  std::int64_t first = 0, end = 0;
};
SlotRange recording_slots(std::string_view mode, bool living);

// ---- feedback ----------------------------------------------------------------------

// The pitch of the tone for a new result of quantity q: 1 + 0.16 ln(1 + |q|), 1 to 2.
double result_pitch(double q);

// ---- keys --------------------------------------------------------------------------

// Whether a key acts on a whole construction, so that pointing into a construction's
// frame addresses it: a motion, record or stop key, a transform, or a group with free
// variables.
bool acts_on_whole(const Value& key);
// The equality operator {`id` 0, `law` "="} the operator panel offers by default.
Value equality_operator();
// The text a shared key puts on the clipboard: its share code, "TABRILO1:...".
std::string share_text(const Value& key);

}  // namespace tabrilo
