// hints.h: the hint engine, which points a stuck player at the next useful move.
//
// For stations it estimates how far the table is from the goal (`missing`), searches a
// short arithmetic way there (ways.h), and tries real candidate gestures through the
// admission (`nearest`, `after`) until one brings the table measurably closer. In the
// world it suggests an image key that grows a twin, in the sandbox the first drag, for a
// function tool what to put into the machine next (`rule_step`). A hint is one screen
// point (tap there) or two (drag from the first to the second).
//
// The hint memory (`moved_at`, `told`, `guided`, `ended`) lives in the view (toy.h) and
// the memo of the search in the caches it is handed; these functions read and fill them.
//
// Sections: constants · what the view calls · the estimate · candidate gestures · the
// machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "admission/construction_admission.h"
#include "model/toy_model.h"
#include "value/value.h"

namespace tabrilo {

class Toy;

// ---- constants ---------------------------------------------------------------------

// How much a simulated gesture must lower the estimate to be shown at once.
inline constexpr double GAIN = 0.75;
// The operator symbols a station may offer besides "+".
inline constexpr std::string_view LAWS[] = {"\u00d7", "\u2212", "\u00f7"};

// Whether the symbol is one of LAWS.
inline bool is_law(std::string_view symbol) {
  for (std::string_view law : LAWS)
    if (law == symbol) return true;
  return false;
}

// ---- what the view calls -----------------------------------------------------------

// The hint to draw now: nothing while a station (not the first of its world) waits out
// STUCK, the next button once a met goal's train has gone, else the cached hint,
// computed first when none is cached. Called on frames drawn with no gesture.
std::vector<Vec2> hint(Toy& view);
// What `hint` shows from the cache alone, computing nothing (the driver's state record).
std::vector<Vec2> shown_hint(const Toy& view);
// Computes `told` afresh: `way_on`, else the undo button when that is the one help left.
void next_step(Toy& view);
// The next useful move as one or two screen points; empty when none is found.
std::vector<Vec2> way_on(Toy& view);

// The next useful move in the "1 + 1" playground: the first move arrows until a key is
// kept, then the gesture that brings the first token still missing into the tray.
std::vector<Vec2> playground_way(Toy& view);

// ---- the estimate ------------------------------------------------------------------

// The distance record of model m in the current station: {`far` (moves still needed,
// infinite when the table cannot be read), `way`, `free` (unoccupied bay goals), `loose`
// (roots occupying no goal), `held` (empty, or [[n], symbol] for a value waiting at a
// seam), `over` (a loose root lies over a bay it does not fit)}.
Value missing(Toy& view, Model& m);
// The standing key of m: the sorted renderings of each root's measure, shape cells,
// closedness and nearness to a bay, hashed.
std::uint64_t standing(Toy& view, Model& m);

// ---- candidate gestures ------------------------------------------------------------

// The best improving gesture for the distance record `now` of the current model, as one
// or two screen points; empty when none improves (the standing is then remembered in
// `ended`).
std::vector<Vec2> nearest(Toy& view, const Value& now);
// The first of the body's centre and four points 0.4 of its size off it at which the
// body itself is hit; none when another body covers all five.
std::optional<Vec2> grasp_point(const Toy& view, const Value& body);
// What the admission would answer to the gesture grasping `subject` (of root `root`) at
// screen point `from` and releasing it at `to`: the plan and the projected model; the
// view and the admission are left exactly as they were.
Preview simulated(Toy& view, const Value& subject, std::int64_t root, Vec2 from, Vec2 to);
// The model that the gesture grasping `subject` (of root `root`) at screen point `from`
// and releasing it at `to` would produce, or none; the view and the admission are left
// exactly as they were.
std::optional<Model> after(Toy& view, const Value& subject, std::int64_t root, Vec2 from, Vec2 to);

// ---- the machine -------------------------------------------------------------------

// For a function tool whose results so far are all numbers: empty, or [slot number] or
// [root] (a PlacedNode) that should go into the machine next.
Value rule_step(Toy& view);
// For any tool kind: the key slot number or the root (a PlacedNode) that begins the
// shortest rule that passes the machine's test, found by building and testing rules of up
// to TOOL_STEPS tokens as the admission would; empty when there is none.
Value tool_step(Toy& view);
inline constexpr std::size_t TOOL_STEPS = 5;   // tokens of the longest rule tried
inline constexpr std::size_t TOOL_SEEN = 600;  // rules tried at most

}  // namespace tabrilo
