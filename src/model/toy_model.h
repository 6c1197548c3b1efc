// toy_model.h: the construction model, `Model`, and the free functions over its records.
//
// The board is a `Model`: the placed root constructions, which groups show closed, the
// id counter and the caches that evaluation and equalities rebuild. Everything else is
// free functions over `Value` records, gathered by concern in the headers below.
//
// Sections: Model. Concern headers: nodes, evaluation, equalities, geometry, exposure,
// joining, separation, functions, materials; relation for the exact arithmetic.
#pragma once

#include <cstdint>

#include "model/equalities.h"
#include "model/evaluation.h"
#include "model/exposure.h"
#include "model/functions.h"
#include "model/geometry.h"
#include "model/joining.h"
#include "model/materials.h"
#include "model/nodes.h"
#include "model/relation.h"
#include "model/separation.h"
#include "value/value.h"

namespace tabrilo {

struct Model {
  Value roots = Value::list();  // PlacedNodes on the board, in order
  Value folded = Value::map();  // group id -> closed; key 0 changes the embedded default
  std::int64_t next_id = 1;     // the next free id
  // Derived caches, never stored; rebuilt by the first refresh.
  Value observations = Value::map();  // root id -> {`source`, `result`} of the last refresh
  Value seen = Value::map();          // content hash -> value
  Value bindings = Value::map();      // variable number -> Rational solved from equalities
  Value equalities = Value::map();    // equality seam id -> status string
  Value inverses = Value::map();      // seam id -> witness of a satisfied equality

  // A new unit block {`id`, `color`}; advances `next_id`.
  Value unit(Color color);
  // The root PlacedNode whose node has this id, or empty.
  Value root(std::int64_t id) const;
};

}  // namespace tabrilo
