// hints.h: the hint engine's side of a gesture: what the view tells it when the table
// changes, and the next useful move it finds.
//
// The hint memory (`moved_at`, `told`, `guided`, `ended`) lives in the view (toy.h); the
// search that fills `told` is the hint engine's and comes with it. Until then `way_on`
// finds no move, so the view shows no hint.
#pragma once

#include <vector>

#include "value/value.h"

namespace tabrilo {

class Toy;

// Seconds without a change after which a station's waiting hint shows.
inline constexpr double STUCK = 20.0;

// The table changed now: notes the time and, once the view is on screen, asks for one
// redraw just after STUCK seconds so that a waiting hint shows.
void moved(Toy& view);
// The next useful move as one or two screen points (tap here, or drag from the first to
// the second); empty when none is found.
std::vector<Vec2> way_on(Toy& view);

}  // namespace tabrilo
