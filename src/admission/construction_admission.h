// construction_admission.h: `Admission`, which turns a gesture into a change of the game.
//
// A gesture is admitted in two moves. While the pointer moves, `prepare` proposes a `Plan`
// for it (the decision list, or the living world's rules), projects the plan on a copy of
// the model and keeps the would-be result as serialized bytes, together with the state it
// started from (copies sharing the board's storage, so keeping them costs nothing). On
// release, `consume` hands the kept result back only when the model and tray are still
// exactly that state (equal values, which is equal bytes), and only once. The view draws
// what `prepare` returns and never builds a result of its own.
//
// The admission reads wall-clock time (a recorded motion's epoch, the stop key) from the
// `Clock` it is given.
//
// Sections: results · Admission.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "admission/plan.h"
#include "model/toy_model.h"
#include "platform/clock.h"
#include "value/value.h"

namespace tabrilo {

// ---- results -----------------------------------------------------------------------

// What `prepare` gives the view.
struct Preview {
  Value plan;                  // a copy of the whole proposed plan, node-bearing fields too
  std::optional<Model> model;  // the projected model to draw; none for ops without a preview
};

// What `consume` hands the session; `accepted()` is false when the commit is refused.
struct Accepted {
  Value plan;                                 // the plan's metadata; empty when refused
  std::optional<Model> model;                 // the new model, when the op changes it
  Value keys;                                 // the new tray, when the op changes it; else empty
  Value tool;                                 // the tool test's result, for "machine"
  std::optional<std::int64_t> recorded_slot;  // the slot given the recorded motion's key
  bool accepted() const { return plan.size() != 0; }
};

// A recorded motion to commit: the node to move, its path, its period and the slot range
// that may receive its key.
struct Recording {
  std::int64_t target = 0;  // the node whose motion is set
  Value path;               // list of [dx, dy] offsets in cells from the gesture's start
  double period = 0;        // seconds, 0.4 to 4.0
  std::int64_t first = 0;   // the first slot that may take the motion key
  std::int64_t end = 0;     // one past the last such slot (equal to `first`: no key)
};

// ---- Admission ---------------------------------------------------------------------

class Admission {
 public:
  explicit Admission(const Clock& clock) : clock_(clock) {}

  // Proposes and projects the gesture over model m and tray k. `grasp` is the view's
  // `Grab` (the proposal caches a gesture's cut in it); `ctx` the `Context`; `slot` the
  // tray slot under the pointer or -1; `g` the `Body` record under the pointer or empty;
  // `at` the pointer in cells; `on_board` whether it is over the board; `tap` whether the
  // gesture ended without moving. m's observation caches may fill.
  Preview prepare(Model& m, const Value& k, Value& grasp, const Value& ctx, std::int64_t slot,
                  const Value& g, Vec2 at, bool on_board, bool tap);
  // The prepared result for model m and tray k, or (with `record`) the recorded motion;
  // refused unless they are exactly the state the last `prepare` started from. Always
  // clears what was prepared.
  Accepted consume(const Model& m, const Value& k, const std::optional<Recording>& record = {});

  // Something is prepared.
  bool ready() const { return !prepared_.empty(); }
  // Forgets what was prepared and the state it started from.
  void clear();
  // The bytes of [roots, folded, next id, tray]: equal bytes, identical board and tray.
  static std::string state_bytes(const Model& m, const Value& k);
  // A copy of the working model (roots, folded map, next id, no caches) while a `prepare`
  // runs; an empty model otherwise.
  Model model_copy() const;
  // The mode of the last `prepare`.
  const std::string& screen_mode() const { return screen_mode_; }

 private:
  const Clock& clock_;
  // The model of the call in progress (its tray, grab and context travel in the
  // proposal's `Working`); set by `prepare` and emptied before it returns.
  Model* model_ = nullptr;
  std::string screen_mode_;
  // The state a result was prepared from: what `state_bytes` serializes.
  struct Base {
    Value roots, folded;
    std::int64_t next_id = 0;
    Value keys;
  };
  std::string prepared_;      // serialized prepared result of the last `prepare`, or empty
  std::optional<Base> base_;  // the state when it was prepared, or none
};

}  // namespace tabrilo
