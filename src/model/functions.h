// functions.h: keys that do things to constructions, and keys dropped on keys.
//
// A transform key turns its target, a shape key or a material paints it, a motion key
// sets it moving, a key with `times` repeats its steps, and a function (a group holding
// variables, or a variable carrying steps) is applied by putting the target in place of
// its variable. Dropping a key on a key composes them into a new key. Steps wait while a
// count is still to be given; what waits stays attached to the result.
//
// The model is read for values (`observe`); wall-clock time, for the epoch of a new
// motion, comes from the `Clock` handed in.
//
// Sections: kinds · variables and steps · acting · application · composing · motions.
#pragma once

#include <cstdint>

#include "model/nodes.h"
#include "platform/clock.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

inline constexpr std::int64_t COUNT_LIMIT = 64;  // largest count filled into a step

// ---- kinds -------------------------------------------------------------------------

// A variable carrying a non-empty step list and nothing else.
bool steps(const Value& n);
// A transform key, or a step list of transforms only, none waiting for a count.
bool turning(const Value& n);
// A coloured node or a group, without variables, whose value is a number.
bool amount(Model& model, const Value& n);
// Whether the node can take part in composing keys (marks and folders do not).
bool participates(const Value& n);

// ---- variables and steps -----------------------------------------------------------

// The variable numbers in the tree (parts only, not steps) as a map number -> true, in
// the order met, added to `out`.
Value variables(const Value& n, Value out = Value::map());
// How many variable nodes with this number the tree holds.
std::int64_t occurrences(const Value& n, std::int64_t variable);
// Nested counts multiply (four nested repeats of 64 are sixteen million steps) and share
// codes may carry any count, so an unrolling longer than this has no result.
inline constexpr std::size_t UNROLL_LIMIT = 4096;
// The node's steps with repetitions expanded, up to the first waiting step; the empty
// value (no list) past UNROLL_LIMIT steps.
Value unrolled(const Value& n);
// The steps from the first waiting one to the end (an empty list when none waits).
Value pending(const Value& n);
// A step waits while its count is negative or any of its own steps waits.
bool waiting(const Value& step);

// ---- acting ------------------------------------------------------------------------

// Whether key `a` acts on target `t` (t may be empty).
bool acts(Model& model, const Value& a, const Value& t = Value());
// The target after key `a` acted on it; ids of groups substituted in, to be shown closed,
// are appended to the list `compact`.
Value act(Model& model, const Value& a, const Value& t, Counter& counter, const Clock& clock,
          Value& compact);
Value act(Model& model, const Value& a, const Value& t, Counter& counter, const Clock& clock);

// ---- application -------------------------------------------------------------------

// {node, compact} with the argument put in place of the definition's first variable;
// empty when the definition has no variable or the substitution fails.
Value apply_function(Model& model, const Value& definition, const Value& argument, Counter& counter,
                     const Clock& clock);

// Progress of one substitution: whether the argument itself was used yet, and the twin
// number every occurrence gets (0 for none).
struct Substitution {
  bool used = false;
  std::int64_t twin = 0;
};
// The group with every variable part of that number replaced by the argument (itself
// first, fresh copies after), wiring redirected; empty on failure.
Value substitute(Model& model, const Value& n, std::int64_t variable, const Value& argument,
                 Counter& counter, const Clock& clock, Substitution& used, Value& compact);
// The occurrence with the steps and the pose of `x` applied.
Value carried(Model& model, const Value& x, const Value& occurrence, Counter& counter,
              const Clock& clock);

// ---- composing ---------------------------------------------------------------------

// The key as a function of a fresh variable (itself when it acts on nothing).
Value form_of(Model& model, const Value& key, Counter& counter, const Clock& clock);
// The key made by dropping `a` onto `b`, or empty.
Value joined(Model& model, const Value& a, const Value& b, Counter& counter, const Clock& clock);
// A construction built from tokens left to right: operators set the law of the next
// join, turns compose.
Value rule(Model& model, const Value& tokens, Counter& counter, const Clock& clock);
// The simplest key equal to a composed step list (one step, or one merged motion).
Value named_key(const Value& n);

// ---- motions -----------------------------------------------------------------------

// The node moving along m's path from now on, or its motion extended by m's path.
Value moved(const Value& t, const Value& m, const Clock& clock);

}  // namespace tabrilo
