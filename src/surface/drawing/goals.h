// goals.h: what a station asks for, drawn on the table: the rail with its bays and the
// engine, the train leaving once the station is solved, the testing machine with its
// example rows and verdicts, and the motion goal's lanes.
//
// The frame calls these in its order (frame.h); each reads the view and draws through
// the frame's drawing record. Positions come from table units through the view's
// `screen`.
//
// Sections: the train · the machine · the motion goal · the station's areas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "value/value.h"

namespace tabrilo {

class Toy;
struct Drawing;

// ---- the train ---------------------------------------------------------------------

// The rail, every bay with what it wants and whether it is filled, and the engine's goal.
void draw_goals(Toy& view, Drawing& d);
// The filled cars moving off to the right while the train departs.
void draw_departure(Toy& view, Drawing& d);

// ---- the machine -------------------------------------------------------------------

// The testing machine: its area, the tokens put in, and a row per example with its verdict.
void draw_machine(Toy& view, Drawing& d);
// Where the machine's cells stand on screen: the rule's tokens and the open slot, then each
// example's input, made and wanted cells. Empty without a machine.
std::vector<Rect> machine_cells(const Toy& view);
// One example value of a tool of `kind` in `r`: the cells of a turn, the carriages a
// generator should make (`wanted`), a sliding block for a motion, else a value block.
void example_icon(Drawing& d, Rect r, std::string_view kind, const Value& value, bool wanted);

// ---- the motion goal ---------------------------------------------------------------

// The motion goal's lanes, each with its piece hopping along it.
void draw_motion_goal(Toy& view, Drawing& d);

// ---- the station's areas -----------------------------------------------------------

// One area a station shows on its table, in screen pixels.
struct StationArea {
  std::string what;  // "bay 2", "machine", "motion goal", "piece 17" (its root id)
  Rect r;
};

// What the station lays on its table, none of which may cover another: every bay with the
// band above it where its want is written, the machine, the motion goal, and the pieces
// where they stand (those standing in a bay count with the bay).
std::vector<StationArea> station_areas(Toy& view);

}  // namespace tabrilo
