// evaluation.h: the value of a construction, exact, laid out as blocks again.
//
// Evaluating a group runs its semantic wiring from the output seam downward and lays the
// result of every seam out as blocks (a sum is one longer chain, a product copies of a
// row, a power copies of copies). What cannot be laid out from the operands' blocks is
// made anew from its number: fresh unit blocks for 1 to 64, a value node with an exact
// `measure` otherwise, a form node while it still depends on an unbound variable.
//
// Builders draw ids from the counter they are given; `normal` reads the model's
// `bindings`; `observe` and the readers after it use and fill the model's caches.
//
// Sections: colours and limits · values of numbers · builders · evaluation ·
// observation.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/nodes.h"
#include "model/relation.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- colours and limits ------------------------------------------------------------

// Value nodes and the blocks `value_node` makes: negative, and anything else.
inline const Color NEGATIVE_VALUE_COLOR{0xe3 / 255.0, 0xa5 / 255.0, 0xa1 / 255.0, 1};
inline const Color VALUE_COLOR{0x85 / 255.0, 0xcd / 255.0, 0xdd / 255.0, 1};

inline constexpr std::int64_t BLOCK_LIMIT = 512;     // units in any built result
inline constexpr std::int64_t SHOWN_AS_BLOCKS = 64;  // largest whole shown as blocks
inline constexpr std::int64_t ROW_WIDTH = 5;         // single cells per row of `repeated`
inline constexpr std::size_t SEEN_LIMIT = 1024;      // `seen` is emptied past this

// ---- values of numbers -------------------------------------------------------------

// Units a value shows: a whole value node's numerator, 1 per other leaf block, 0 for
// operators, materials, variables and forms; a group sums its parts.
std::int64_t material_quantity(const Value& n);
// The node's `form`, else the constant form of its `measure` or material quantity;
// empty for an empty node or a material.
Form form(const Value& n);
// Fresh blocks for a whole 1..64, else a value node; empty for an empty q.
Value value_node(Rational q, Counter& counter);
// A constant form as `value_node`, any other as a form node {id, form}.
Value from_form(const Form& f, Counter& counter);

// ---- builders ----------------------------------------------------------------------

// The rectangle the node's bodies cover around its own centre (folding ignored).
Rect stored_bounds(const Value& n);
// `count` copies of `a` joined by "+" seams: rows of five for single cells, else a
// serpentine grid; empty past the block limit.
Value repeated(const Value& a, std::int64_t count, Counter& counter);
// `nodes` joined left to right by "+" seams ((a + b) + c ...), placed at `cells` (default
// (i, 0)) with seams at `joints` (default between neighbours). One node comes back as is.
Value chained(const std::vector<Value>& nodes, Counter& counter,
              const std::vector<Vec2>& cells = {}, const std::vector<Vec2>& joints = {});
// Block values side by side, tops level, in one chain; empty for scalars and materials.
Value row(const std::vector<Value>& values, Counter& counter);
// A group of a at the origin, b at `offset` and one seam of `law` at `joint`.
Value join_graph(const Value& a, const Value& b, Counter& counter, const Value& law = "+",
                 Vec2 offset = {1, 0}, Vec2 joint = {0.5, 0});
// Copies of a and b side by side, tops level; empty past the block limit.
Value join_material(const Value& a, const Value& b, Counter& counter);

// ---- evaluation --------------------------------------------------------------------

// A group that is its own value: only plain leaves and two-argument "+" seams.
bool set_out(const Value& n);

// Entries of one group's records found by id: sorted once, then looked up by halving.
class IdIndex {
 public:
  // Built on first use from `parts` (part id -> node) or an integer-keyed map.
  const Value* parts(const Value& group_parts, std::int64_t id);
  const Value* entry(const Value& map, std::int64_t id);

 private:
  const Value* find(std::int64_t id) const;
  bool built_ = false;
  std::vector<std::pair<std::int64_t, const Value*>> sorted_;
};

// What one evaluation of a group has found: values of parts already evaluated, and the
// group's parts, inputs and use counts by id.
struct Memo {
  std::unordered_map<std::int64_t, Value> values;
  IdIndex parts_by_id, inputs_by_id, uses_by_id;

  const Value* find(std::int64_t id) const;
  void store(std::int64_t id, Value v);
  const Value* part(const Value& group_parts, std::int64_t id) {
    return parts_by_id.parts(group_parts, id);
  }
  // The argument list of consumer id (the empty value when it has none).
  const Value& args(const Value& inputs, std::int64_t id);
  std::int64_t use_count(const Value& uses, std::int64_t id);
};

// Whether the marks of a `visit` hold every one of these parts.
bool reaches_all(const Value& marks, const Value& parts);
// The output of a group whose wiring can be evaluated: no equality seam, one output, and
// every part reached from it; 0 otherwise.
std::int64_t evaluable_output(const Value& group);

// The value of the node; a form node where unbound (or, when symbolic, any) variables
// remain; empty when it has none.
Value normal(const Model& model, const Value& n, Counter& counter, bool symbolic = false);
// The terms an operator part works on: its two arguments, or for a sum or product the
// whole flat chain they open (seams of the same order used only there are read through).
// Empty for a part that is no operator with two arguments.
std::vector<std::int64_t> operands(std::int64_t id, const Value& parts, const Value& inputs,
                                   const Value& uses, Memo& memo);
// The parts reached from `id` through `operands`, each before what uses it: the order in
// which `apply_at` evaluates them.
std::vector<std::int64_t> evaluation_order(std::int64_t id, const Value& parts, const Value& inputs,
                                           const Value& uses, Memo& memo);
// The value of part `id` of a group with these parts and inputs; `uses` is `consumers`
// of the inputs.
Value apply_at(const Model& model, std::int64_t id, const Value& parts, const Value& inputs,
               const Value& uses, Counter& counter, bool symbolic, Memo& memo);
// A law applied to two values (materials follow their own laws).
Value apply_law(const Value& op, const Value& a, const Value& b, Counter& counter);
// The forward law of order k on two values, as blocks where it can be laid out.
Value lift(std::int64_t k, const Value& a, const Value& b, Counter& counter);
// One level of a power tower: k = 2 copies a, higher k iterates k - 1.
Value lift_step(std::int64_t k, const Value& a, const Value& b, Counter& counter);

// The form of the node's symbolic value: `form` of `normal` with `symbolic`, computed
// from the operands' forms without laying out blocks wherever that gives the same form.
Form symbolic_form(const Model& model, const Value& n);

// ---- observation -------------------------------------------------------------------

// The value the board shows for the node (never a form node), from the caches when it
// can. Its ids come from a scratch counter: copy with `instantiate` before placing it.
Value observe(Model& model, const Value& n);
// The value as a rational; empty for no value or a material value.
Rational measure(Model& model, const Value& n);
// The measure as a real, or -1 when there is none.
double quantity(Model& model, const Value& n);
bool resolved(Model& model, const Value& n);
// The text on the node's face: its number, "?", "=", "≠", "!", "…", or nothing for a
// material.
std::string label(Model& model, const Value& n);
// A finished construction: every seam has two arguments, every part is complete, the
// output exists and the wiring is valid.
bool complete(const Value& n);

}  // namespace tabrilo
