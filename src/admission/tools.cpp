// tools.cpp: tool kinds, machine rules, tool tests and the examples of authored tools.
#include "admission/tools.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/functions.h"
#include "model/relation.h"
#include "model/separation.h"
#include "model/toy_model.h"
#include "platform/clock.h"

namespace tabrilo {

namespace {

// Trials keep nothing they build, so the time a motion would start at never matters.
class StillClock final : public Clock {
 public:
  double wall_seconds() const override { return 0; }
  std::int64_t monotonic_ms() const override { return 0; }
  void schedule_redraw(double) override {}
};

// A number truncated to a whole number; anything that is no finite number in range is 0.
std::int64_t whole(const Value& v) {
  // Integers come back untouched, so large ones lose no digits on a trip through a double.
  if (v.is_int()) return v.as_int();
  double x = v.as_number();
  // The test is negated so that NaN, which fails every ordered comparison, also gives 0. Below
  // 1e15 the cast fits in 64 bits and cuts towards zero: -2.9 gives -2.
  if (!(std::fabs(x) < 1e15)) return 0;
  return static_cast<std::int64_t>(x);
}

// Cells as [x, y] integer pairs, sorted by x, then y.
Value sorted_cells(const Value& cells) {
  // Two lists of the same cells in different orders come out equal, which `evaluate_tool` relies
  // on when it compares with ==. Repeated cells are kept.
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  pairs.reserve(cells.size());
  for (const Value& c : cells.items()) pairs.emplace_back(whole(c.at(0)), whole(c.at(1)));
  std::sort(pairs.begin(), pairs.end());
  std::vector<Value> out;
  out.reserve(pairs.size());
  for (auto [x, y] : pairs) out.push_back(Value::list({x, y}));
  return Value::list(std::move(out));
}

Value number_node(const Value& input, Counter& counter) {
  return value_node(Relation::rational(whole(input)), counter);
}

bool carriage(const Value& n) { return n.get("surface").get("asset").as_string() == "carriage"; }

// Walks the value depth first and gathers painted nodes in `out`. On false `out` may be partly
// filled, so the caller must drop it.
bool collect_copies(const Value& n, Value& out) {
  // A group with a painted surface of its own counts as one copy, and its members are not visited.
  bool own_surface = !is_group(n) || n.has("surface");
  if (own_surface && n.get("surface").has("asset")) {
    out.push(n);
    // The check follows the push, so the 41st copy ends the walk.
    return out.size() <= COPY_LIMIT;
  }
  // An unpainted node that is no group spoils the whole value, since only copies may be present.
  if (!is_group(n)) return false;
  Value terms = constituents(n);
  for (const Value& c : terms.items())
    if (!collect_copies(c, out)) return false;
  return true;
}

Value function_output(Model& model, const Value& key, const Value& input, Counter& counter,
                      const Clock& clock) {
  // A plain variable hands the input straight back, without a trial.
  if (is_variable(key) && !key.has("acts")) return whole(input);
  Value applied = apply_function(model, key, number_node(input, counter), counter, clock);
  Rational q = measure(model, applied.get("node"));
  // Only whole results count: a key that halves gives 2 for 4 but no output for 3.
  if (q.empty() || q.d != 1) return {};
  return q.n;
}

Value generator_output(Model& model, const Value& key, const Value& input, Counter& counter,
                       const Clock& clock) {
  Value applied = apply_function(model, key, number_node(input, counter), counter, clock);
  if (applied.get("node").size() == 0) return {};
  Value copies = appearance_copies(observe(model, applied.get("node")));
  if (copies.size() == 0) return {};
  // One copy with another asset voids the output; otherwise the answer is the number of copies.
  for (const Value& c : copies.items())
    if (!carriage(c)) return {};
  return static_cast<std::int64_t>(copies.size());
}

// Builds one block of value 1 for each input cell, chains them in that layout, lets the key act on
// the chain and reads back where the cells ended up.
Value turn_output(Model& model, const Value& key, const Value& input, Counter& counter,
                  const Clock& clock) {
  if (!turning(key) || !input.is_list() || input.size() == 0) return {};
  std::vector<Value> blocks;
  std::vector<Vec2> cells;
  for (const Value& c : input.items()) {
    blocks.push_back(value_node(Relation::rational(1), counter));
    cells.push_back(Vec2{static_cast<double>(whole(c.at(0))), static_cast<double>(whole(c.at(1)))});
  }
  Value chain = chained(blocks, counter, cells);
  Value cells_after = shape_cells(act(model, key, chain, counter, clock));
  if (cells_after.size() == 0) return {};
  return sorted_cells(cells_after);
}

Value examples_of(const Value& tool) {
  if (tool.has("examples")) return tool.get("examples");
  return Value::list({Value::list({0, true})});
}

}  // namespace

// ---- tool kinds --------------------------------------------------------------------

std::string tool_kind(const Value& key) {
  if (turning(key)) return "turn";
  if (!is_group(key) && key.has("motion")) return "motion";
  if (!is_group(key) || variables(key).size() != 1) return "";
  // The trial runs on a scratch model with input 2, because `appearance_copies` accepts no fewer
  // than two copies. A key that passes as no generator is called a function, even if it yields no
  // number.
  Model scratch;
  Value generated =
      tool_output(scratch, Value::map({{"kind", "generator"}}), key, Value::list({2}));
  return generated.present() ? "generator" : "function";
}

// ---- rules -------------------------------------------------------------------------

Value rule_with(Model& model, const Value& n, const Value& tool, const Value& tokens,
                bool tool_ok) {
  // A drop after a passed test starts a new rule.
  Value so_far = tool_ok || !tokens.is_list() ? Value::list() : tokens;
  std::string_view kind = tool.get("kind").as_string();
  if (kind == "turn" && is_transform(n)) return so_far.pushed(n);
  // A key that is a complete tool by itself replaces whatever was in the machine.
  if (!tool_kind(n).empty()) return Value::list({n});
  if (kind != "function" && kind != "generator") return Value::list();
  if (is_operator(n)) {
    // An operator cannot open a rule, and an equality is refused anywhere; both empty the machine.
    if (so_far.size() == 0 || is_equality(n)) return Value::list();
    // A second operator in a row replaces the first, so a variable and "+" followed by "×" leaves
    // the variable and "×".
    if (is_operator(so_far.at(so_far.size() - 1))) return so_far.with_at(so_far.size() - 1, n);
    return so_far.pushed(n);
  }
  if (is_variable(n) || !measure(model, n).empty()) return so_far.pushed(n);
  return Value::list();
}

// ---- outputs and tests -------------------------------------------------------------

Value tool_output(Model& model, const Value& tool, const Value& key, const Value& example) {
  Counter counter{ids_after(model.next_id, TRIAL_IDS)};
  StillClock clock;
  std::string_view kind = tool.get("kind").as_string();
  // Only the input is read here, so `tool_kind` and `tool_objective` can pass a list without a
  // wanted value.
  const Value& input = example.at(0);
  if (kind == "function") return function_output(model, key, input, counter, clock);
  if (kind == "generator") return generator_output(model, key, input, counter, clock);
  if (kind == "turn") return turn_output(model, key, input, counter, clock);
  // A motion ignores the input and passes once its path has at least two entries.
  if (kind == "motion") return key.get("motion").get("path").size() >= 2;
  return {};
}

// Must keep the same forms as `tool_output`, kind by kind, or equal answers would compare as
// different.
Value expected_output(const Value& tool, const Value& example) {
  std::string_view kind = tool.get("kind").as_string();
  const Value& wanted = example.at(1);
  if (kind == "turn") return sorted_cells(wanted);
  if (kind == "motion") return true;
  return whole(wanted);
}

Value evaluate_tool(Model& model, const Value& tool, const Value& key) {
  Value examples = examples_of(tool);
  std::vector<Value> outputs;
  // An explicitly empty example list can't pass, whereas a tool without `examples` gets the
  // default one.
  bool passed = examples.size() > 0;
  for (const Value& example : examples.items()) {
    Value out = tool_output(model, tool, key, example);
    // A failure doesn't end the loop, so `outputs` keeps one entry for each example, in the same
    // order.
    if (out.is_empty() || !(out == expected_output(tool, example))) passed = false;
    outputs.push_back(std::move(out));
  }
  return Value::map(
      {{"definition", key}, {"outputs", Value::list(std::move(outputs))}, {"passed", passed}});
}

// ---- objectives --------------------------------------------------------------------

Value tool_objective(const Value& key, const Value& inputs) {
  std::string kind = tool_kind(key);
  if (kind == "motion")
    return Value::map({{"kind", "motion"}, {"examples", Value::list({Value::list({0, true})})}});
  bool given = inputs.size() > 0;
  Value tried = inputs;
  if (!given && kind == "turn") {
    tried =
        Value::list({Value::list({Value::list({0, 0}), Value::list({0, 1}), Value::list({1, 1})})});
  } else if (!given) {
    // The default inputs run from 2 to 12, which leaves room to skip those that give no output.
    tried = Value::list();
    for (std::int64_t i = 2; i <= 12; ++i) tried.push(i);
  }
  Model scratch;
  Value tool = Value::map({{"kind", kind}});
  Value examples = Value::list();
  for (const Value& input : tried.items()) {
    // Defaults stop at two examples, while given inputs are all tried. A key that halves skips 3
    // and yields [2, 1] and [4, 2].
    if (!given && examples.size() == 2) break;
    // A turn takes lists of cells and the other kinds take numbers; inputs of the wrong form are
    // passed over.
    if (input.is_list() != (kind == "turn")) continue;
    Value out = tool_output(scratch, tool, key, Value::list({input}));
    if (out.present()) examples.push(Value::list({input, out}));
  }
  if (examples.size() == 0) return {};
  return tool.with("examples", std::move(examples));
}

// ---- copies ------------------------------------------------------------------------

Value appearance_copies(const Value& value) {
  Value copies = Value::list();
  // A failed walk and a single copy both give the empty list, so callers need to test only the
  // size.
  if (!collect_copies(value, copies) || copies.size() < 2) return Value::list();
  return copies;
}

}  // namespace tabrilo
