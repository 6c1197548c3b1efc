// equalities.h: equality seams as linear equations, solved over the whole board.
//
// Every "=" seam on the board is read as an equation between the symbolic values of its
// two sides. Equations sharing variables are solved together; each seam gets a status,
// solved variables are bound (and then evaluate to their value everywhere), and a
// satisfied equation of the shape "variable op known = whole" names the reversed seam
// that computes the variable. `refresh_observations` recomputes all of it and the
// per-root value cache at once.
//
// Sections: statuses · constraints · refresh.
#pragma once

#include <cstdint>

#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- statuses ----------------------------------------------------------------------

// Open: not settled yet, free variables left or a side still being built (a seam in it
// waits for a term). Unsupported: a finished side has no linear form.
inline constexpr const char* STATUS_OPEN = "open";
inline constexpr const char* STATUS_SATISFIED = "satisfied";
inline constexpr const char* STATUS_CONFLICT = "conflict";
inline constexpr const char* STATUS_UNSUPPORTED = "unsupported";

// ---- constraints -------------------------------------------------------------------

// Appends {id, left, right} for every equality seam in `n` with two arguments whose
// sides are expressions, inner groups first. With `initialize`, each seam found gets the
// status "open" in the model's `equalities` first.
void collect_equalities(Model& model, const Value& n, Value& out, bool initialize = true);
// The operand rooted at part `id` of group `n`: that part alone, or a temporary group
// (negated id) of the parts it depends on; empty when it is no expression.
Value semantic_expression(const Value& n, std::int64_t id);
// {variable, node: the reversed seam solving it} for a constraint "variable op known =
// whole" whose variable is bound; else empty.
Value inverse_witness(const Model& model, const Value& constraint);

// ---- refresh -----------------------------------------------------------------------

// Recomputes `bindings`, `equalities` and `inverses`, empties `seen` and rebuilds
// `observations`, reusing a root's stored value when neither it nor the bindings changed.
void refresh_observations(Model& model);

// Takes over what `old` knows of the roots `fresh` shares with it, before `fresh` is
// refreshed: a root whose node equals the node of `old`'s root of the same id takes that
// node's storage, and `old`'s observations and bindings come along, so that the refresh
// evaluates only the roots that differ (an undo or redo changes few).
void keep_observations(Model& fresh, const Model& old);

}  // namespace tabrilo
