// living.h: `Living`, the rules of the world mode.
//
// A living world is a model whose folded map holds the key 0. Its gestures are decided
// here instead of by the admission's decision list, and after every commit the tray's
// kept things follow their twins in the world. `Living` keeps no state.
//
// Until the world's rules are written, a living world proposes nothing and the tray is
// kept as it is.
#pragma once

#include <cstdint>

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

class Living {
 public:
  // The plan for a gesture in the world: the same inputs as the admission's proposal
  // (`grab` may cache entries for the rest of the gesture); empty for no action.
  static Value propose(const Model& model, const Value& keys, Value& grab, const Value& context,
                       std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap);
  // The tray after a commit to the world `model`, kept things following their twins; new
  // ids come from the counter.
  static Value kept(const Model& model, const Value& keys, Counter& counter);
};

}  // namespace tabrilo
