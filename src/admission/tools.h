// tools.h: the testing machine: what kind of tool a key is, the rule built from the
// tokens dropped in the machine, testing a key against a tool's examples, and making the
// examples of an authored challenge from a key.
//
// A tool record is {`kind`: "function", "generator", "turn" or "motion", `examples`: a
// list of [input, wanted] pairs}; without `examples` it is tested with [0, true]. An
// output is an integer, a sorted list of [x, y] cells, a boolean, or the empty value when
// the key gives none. Trials build throw-away nodes only; nothing here changes the board.
//
// Sections: constants · tool kinds · rules · outputs and tests · objectives · copies.
#pragma once

#include <cstdint>
#include <string>

#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- constants ---------------------------------------------------------------------

// Trial nodes count their ids from the model's next id plus this, and the machine's rule
// from the next id plus `RULE_IDS`, so neither meets an id of the board.
inline constexpr std::int64_t TRIAL_IDS = 100000;
inline constexpr std::int64_t RULE_IDS = 200000;
// The most copies a generator output may hold (and the least is 2).
inline constexpr std::size_t COPY_LIMIT = 40;

// ---- tool kinds --------------------------------------------------------------------

// "turn", "motion", "generator", "function", or "" when the key is no tool.
std::string tool_kind(const Value& key);

// ---- rules -------------------------------------------------------------------------

// The machine's tokens after dropping n, in a station with this tool record, the tokens
// so far and whether the test has already passed; an empty list when n is refused.
Value rule_with(Model& model, const Value& n, const Value& tool, const Value& tokens, bool tool_ok);

// ---- outputs and tests -------------------------------------------------------------

// What the key gives for the example's input under the tool's kind, or empty.
Value tool_output(Model& model, const Value& tool, const Value& key, const Value& example);
// The example's wanted output in the form `tool_output` answers.
Value expected_output(const Value& tool, const Value& example);
// {`definition`: the key, `outputs`: one per example, `passed`}.
Value evaluate_tool(Model& model, const Value& tool, const Value& key);

// ---- objectives --------------------------------------------------------------------

// The tool record that a flagged tool key sets as a challenge: its outputs for the given
// inputs (a list), or for a default set when there are none; empty when it gives none.
Value tool_objective(const Value& key, const Value& inputs);

// ---- copies ------------------------------------------------------------------------

// The painted copies a value is made of (nodes whose surface has an `asset`), when there
// are 2 to `COPY_LIMIT` of them and nothing else; else an empty list.
Value appearance_copies(const Value& value);

}  // namespace tabrilo
