// challenges.h: challenges the player authors in the sandbox.
//
// Tapping the flag key turns the sandbox board into a challenge record (a station record
// without `id`): goal roots become the cars (or, with a flagged tool in the tray, the
// inputs of its test; or, when they move, the moving pieces), the other roots the pieces,
// and the laws of the cars the keys. Dropping keys on a challenge key adds them to it.
//
// Sections: authoring · offering keys · helpers.
#pragma once

#include <cstdint>

#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- authoring ---------------------------------------------------------------------

// The challenge made from the board's roots and the tray (slot -> key), or empty.
Value authored_challenge(Model& model, const Value& keys);

// ---- offering keys -----------------------------------------------------------------

// The "keys" plan that changes the challenge key in `slot` of the tray by the dropped key
// n; `earned` maps station ids to their earned tools. Empty when the offer is refused.
Value offered(const Value& keys, std::int64_t slot, const Value& n, const Value& earned);

// ---- helpers -----------------------------------------------------------------------

// Appends to the list `out`, once each and in order of first use, the station symbols of
// the laws the construction is built with; chains of unit blocks add nothing.
void collect_laws(Model& model, const Value& n, Value& out);
// The cells of a shape ordered so that consecutive cells touch wherever they can.
Value path_order(const Value& cells);

}  // namespace tabrilo
