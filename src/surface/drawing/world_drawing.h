// world_drawing.h: the world mode's drawing: the sky and ground of its table, its blocks
// with their tints and eyes, things fitted into a rectangle, and the facts panels that
// count a thing's blocks and a limb's twins.
//
// The frame calls `draw_living` for the table and the tray calls `draw_facts` and
// `draw_thing`; each reads the view and draws through the frame's drawing record. Eyes
// blink on the view's monotonic clock and look toward the view's `pointer`.
//
// Sections: blocks · the table · things · the facts panels.
#pragma once

#include <cstdint>

#include "value/value.h"

namespace tabrilo {

class Toy;
struct Drawing;

// ---- blocks ------------------------------------------------------------------------

// A world block's colour when it has none.
inline constexpr Color WORLD_BLOCK = {0x7e / 255.0, 0xcb / 255.0, 0xe0 / 255.0, 1};
// Each eye is shut for EYE_SHUT seconds every EYE_BLINK seconds.
inline constexpr double EYE_BLINK = 4.2;
inline constexpr double EYE_SHUT = 0.13;

// The block of a standing-block entry {`node`, `within`} with the tints of its enclosing
// nodes (outermost first) and then its own applied to its colour; the block itself when
// nothing carries a tint.
Value shown(const Value& g);
// Whether the eye of the block of this id is shut `seconds` after start.
bool eye_shut(double seconds, std::int64_t id);
// One world block `n` in `r` (screen pixels), lightened when `light`; an eye when its
// surface is the asset "eye", blinking in the world and looking toward the pointer.
void block_face(Toy& view, Drawing& d, Rect r, const Value& n, bool light = false);

// ---- the table ---------------------------------------------------------------------

// The twin number of the looked-at limb (`looked_at`), 0 when no limb or no twin.
std::int64_t looked_twin(const Value& looked);
// Whether the block of a standing-block entry, or a node enclosing it, carries `twin`.
bool carries_twin(const Value& g, std::int64_t twin);
// The thing or limb a moving gesture drags off the table (the meant part of the pressed
// block), 0 for none; nothing while a motion is being recorded.
std::int64_t carried_part(const Toy& view);
// Whether the block of a standing-block entry is the node of this id or lies inside it.
bool encloses(const Value& g, std::int64_t id);
// The world's table: sky, ground and every standing block, the looked-at limb's twins lit
// while no gesture runs, the dragged part following the pointer.
void draw_living(Toy& view, Drawing& d);

// ---- things ------------------------------------------------------------------------

// A thing or limb `n` fitted into `r`, block by block, centred.
void draw_thing(Toy& view, Drawing& d, Rect r, const Value& n);

// ---- the facts panels --------------------------------------------------------------

// How many distinct nodes among the standing blocks and their enclosing nodes carry
// `twin`: the copies of a limb. 0 for the twin number 0.
std::int64_t copies(const Value& standing, std::int64_t twin);
// The three panels of the world mode: the looked-at thing and limb, and with `counted`
// their blocks and the limb's copies.
void draw_facts(Toy& view, Drawing& d);

}  // namespace tabrilo
