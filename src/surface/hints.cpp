// hints.cpp: the hint engine's entry points as the gestures call them. The search for a
// way on is filled in by the hints; until then it finds nothing.
#include "surface/hints.h"

#include "surface/toy.h"

namespace tabrilo {

void moved(Toy& view) {
  const Platform& p = view.platform;
  if (!p.clock) return;
  view.moved_at = p.clock->monotonic_ms();
  // Gestures and mode changes reach only a view on screen, so the redraw is always due.
  p.clock->schedule_redraw(STUCK + 0.1);
}

std::vector<Vec2> way_on(Toy&) { return {}; }

}  // namespace tabrilo
