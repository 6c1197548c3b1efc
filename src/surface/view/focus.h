// focus.h: what the keyboard can reach on the screen shown. Every focusable thing has an
// id that stays the same while it stays on screen ("button:undo", "slot:3",
// "body:12", "body:12#1" for a repeated body, "panel:value", "equality"), a region, and
// where it lies. Tab and Shift+Tab visit the regions in order, the arrow keys the things
// of a region in the order listed here: buttons as the screen shows them, the table's
// bodies in reading order, the dock's panels, the tray's tabs and then its slots.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "surface/view/toy.h"

namespace tabrilo {

enum class Region { bar, table, dock, tray };

struct Focusable {
  Region region = Region::bar;
  std::string id;
  Rect rect;  // screen pixels
  Vec2 at;    // where a press on it lands
};

// The buttons on the current screen, each under a name of its own: the name `button_at`
// gives it, but "next" for the next button (whose destination may be the home button's
// too) and the dock's panels and the equality button, which `button_at` does not name.
std::vector<Toy::Button> named_buttons(const Toy& view);

// Every focusable thing of the screen shown, region by region.
std::vector<Focusable> focusables(const Toy& view);

// The focused thing, when the view's `focus` names one still on screen.
std::optional<Focusable> focused_thing(const Toy& view);

}  // namespace tabrilo
