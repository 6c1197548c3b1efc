// world_start.h: the things standing in the living world when it starts afresh.
//
// Kept apart from the session's own headers: it is the one place the session builds
// through the living world's rules.
#pragma once

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

// Each thing of the world file (with its `pos`) built from the paint keys `paints`
// (letter -> key) and placed as a root at its position; ids come from the counter.
Value world_roots(const Value& things, const Value& paints, Counter& counter);

}  // namespace tabrilo
