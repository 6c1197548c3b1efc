// tray.h: the key tray at the bottom of the view and everything that floats above the
// table at the end of a frame: the page tabs and slots with the key each shows (the keys
// a pending gesture would put there included), the icon of every kind of key, goal
// flags, the motion recording's frame and trail, the refusal mark, the first-move arrows
// of "1 + 1", the hint, and the key or bin carried under the pointer; and the group
// result in the value panel with its arrival burst.
//
// Everything reads the view and draws through the frame's drawing record (render.h);
// nothing is kept between frames but the hint the view caches.
//
// Sections: the tray · key icons · group results.
#pragma once

#include <cstdint>

#include "value/value.h"

namespace tabrilo {

class Toy;
struct Drawing;

// ---- the tray ----------------------------------------------------------------------

// The tray and the overlays above the table, in their order; the last step of a frame
// with a table.
void draw_tray(Toy& view, Drawing& d);

// What a key slot shows while the preview is pending: the preview's `definition` when it
// keeps into or paints `slot`, its `prior` when it swaps with `slot`, else the slot's key.
Value slot_shows(const Value& preview, const Value& keys, std::int64_t slot);
// Whether `slot` is drawn active: the selected key, the lit slot, the dragged key's slot,
// or the slot the preview keeps into or paints.
bool slot_active(const Toy& view, std::int64_t slot);

// The refusal mark's opacity for `flash` seconds of feedback left: max(flash / 0.42, 0.45).
double refusal_opacity(double flash);
// The refusal mark at `c`: a red ring with a cross, of radius (0.55 − 0.15 × opacity)
// table units, so it grows a little as it fades; moved in from the window's edge as far as
// it takes to show whole.
void refusal_mark(Drawing& d, Vec2 c, double opacity);

// Where the hint's hand stands when it points at `point`: its fingertip and size unit
// (pixels), chosen so that the hand covers nothing beside what it points at.
struct HandPlace {
  Vec2 tip;
  double unit = 0;
};
HandPlace place_hand(const Toy& view, Vec2 point);

// ---- key icons ---------------------------------------------------------------------

// A key in a slot-sized rectangle, as the tray shows it.
void key_icon(Toy& view, Drawing& d, Rect r, const Value& n);
// The icon of one key or node: the first case of its kind that applies.
void icon_at(Toy& view, Drawing& d, Rect r, const Value& n);

// ---- group results -----------------------------------------------------------------

// A group result entry (`group_results`) in the value panel: the glow while `active`,
// the arrival burst while its root has just appeared, then its value's face.
void draw_group_result(Toy& view, Drawing& d, const Value& result, bool active);
// The rounded glow behind results and discovered tokens, around `r`.
void result_glow(Toy& view, Drawing& d, Rect r, Color color);

}  // namespace tabrilo
