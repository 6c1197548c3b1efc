// projection.h: what a proposed plan would do, worked out on a copy of the model.
//
// Each op applies its accept operation to a copy of the model (or edits a copy of the
// tray, or only notes what a commit should run) and yields the prepared result, the record
// a commit installs: {`plan`: the plan's metadata, and as the op needs `state` ({`roots`,
// `folded`, `next_id`} of the projected model), `keys` (the projected tray), `objective`
// (the station's tool, for "machine")}. The session's model and tray are only read.
//
// Sections: projection · its pieces.
#pragma once

#include <optional>

#include "model/toy_model.h"
#include "value/value.h"

namespace tabrilo {

// ---- projection --------------------------------------------------------------------

struct Projected {
  Value prepared;              // the prepared result; empty when nothing can be committed
  std::optional<Model> model;  // the model to draw as the preview, for the ops that show one
};

// The plan (a `Plan`) projected from model m and tray `keys`; `grab` is the gesture's
// `Grab`, read for a fresh variable, and `context` gives the station's tool. An empty or
// `invalid` plan, an op without a projection and an accept that takes nothing prepare
// nothing.
Projected projection(const Model& m, const Value& keys, const Value& grab, const Value& context,
                     const Value& plan);

// ---- its pieces --------------------------------------------------------------------

// A model with the roots, folded map and next id of m, and no caches.
Model model_copy(const Model& m);
// The tray after the "keys" plan's edit: `forget`, else `paint_key` (and `clear`), else
// `clear`, `swap` with its `prior`, and `retain`.
Value projected_keys(const Value& keys, const Value& plan);
// The plan without its node-bearing fields (`root`, `roots`, `parts`, `closed`, `next_id`,
// `plan`), with `root_id` for a plan that had a `root`.
Value plan_metadata(const Value& plan);
// {`roots`, `folded`, `next_id`} of the model.
Value state_of(const Model& m);

}  // namespace tabrilo
