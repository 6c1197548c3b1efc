// world_drawing.h: the world mode's drawing: the sky and ground of its table, its blocks
// with their tints and eyes, things fitted into a rectangle, and the facts panels that
// count a thing's blocks and a limb's twins.
//
// The frame calls `draw_living` for the table and the tray calls `draw_facts` and
// `draw_thing`; each reads the view and draws through the frame's drawing record.
//
// Sections: the table · things · the facts panels.
#pragma once

#include "value/value.h"

namespace tabrilo {

class Toy;
struct Drawing;

// ---- the table ---------------------------------------------------------------------

// The world's table: sky, ground and every standing block, the looked-at limb's twins lit.
void draw_living(Toy& view, Drawing& d);

// ---- things ------------------------------------------------------------------------

// A thing or limb `n` fitted into `r`, block by block.
void draw_thing(Toy& view, Drawing& d, Rect r, const Value& n);

// ---- the facts panels --------------------------------------------------------------

// The three panels of the world mode: the looked-at thing and limb, and their counts.
void draw_facts(Toy& view, Drawing& d);

}  // namespace tabrilo
