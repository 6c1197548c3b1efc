// world_drawing.cpp: the world mode's drawing. The living world's drawing fills these in;
// until it lands they draw nothing, and the frame and the tray already call them where
// they belong.
#include "surface/world_drawing.h"

namespace tabrilo {

void draw_living(Toy&, Drawing&) {}
void draw_thing(Toy&, Drawing&, Rect, const Value&) {}
void draw_facts(Toy&, Drawing&) {}

}  // namespace tabrilo
