// menu.h: the two screens without a table: the home screen (the music switch, the 1 + 1
// emblem, the title, the tagline and the three buttons) and the station map (the "1 + 1"
// card with its law cells and progress, the worlds' icons and rails, the next stop and
// every station's stop).
//
// The rectangles come from the view's layout; only the music switch's is set here, as
// the home screen is drawn. The glyph buttons of the top bar live in shapes.h.
//
// Sections: the screens · the "1 + 1" card · stops.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "value/value.h"

namespace tabrilo {

class Toy;
struct Drawing;

// ---- the screens -------------------------------------------------------------------

// The home screen or the station map, whichever is current.
void menu(Toy& view, Drawing& d);
void draw_home_screen(Toy& view, Drawing& d);
void draw_station_map(Toy& view, Drawing& d);

// ---- the "1 + 1" card --------------------------------------------------------------

// What the card shows of the addition playground.
struct AdditionProgress {
  std::array<bool, 4> laws{};  // "+", "×", "−", "÷" found
  bool solved = false;         // the playground is solved: "✓"
  int found = 0;               // goal tokens found (shown as found/10 when above 0)
};
AdditionProgress addition_progress(const Toy& view);
// The card's corner text: "✓", "4/10", or "" when nothing is found yet.
std::string progress_text(const AdditionProgress& p);

// ---- stops -------------------------------------------------------------------------

// The first station of `station_order` that is not solved; "" when all are.
std::string next_stop(const Value& station_order, const Value& solved);
// One station's stop on the map, numbered `index` within its world.
void station_stop(Toy& view, Drawing& d, std::string_view id, std::int64_t index);

}  // namespace tabrilo
