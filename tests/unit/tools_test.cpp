// Tests of the testing machine: tool kinds, rules built from dropped tokens, tool tests
// and the examples made for an authored tool.
#include "admission/tools.h"

#include <gtest/gtest.h>

#include "construction_fixture.h"
#include "model/materials.h"
#include "platform/headless/fake_clock.h"
#include "value/json.h"

namespace tabrilo {

// Failures show records as JSON (shared with sharing_test.cpp).
void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }
namespace {

using namespace fixture;

// Callers that care only about the kind pass `{}`, a default Value, as the examples.
Value tool(std::string_view kind, Value examples) {
  return Value::map({{"kind", kind}, {"examples", std::move(examples)}});
}

// The order matters: input first, wanted output second, so example(2, 5) asks for a tool that
// turns 2 into 5.
Value example(Value input, Value wanted) {
  return Value::list({std::move(input), std::move(wanted)});
}

// Keeps the cells in the order written, duplicates included. Expected outputs must therefore be
// spelled out already sorted, since the lists are compared element by element.
Value cells(std::initializer_list<std::pair<int, int>> list) {
  Value out = Value::list();
  for (auto [x, y] : list) out.push(Value::list({x, y}));
  return out;
}

// The asset name is what the cases vary: copies of a "carriage" make a generator, copies of a
// "coupler" do not.
Value painted_block(std::string_view asset, Counter& c) {
  return painted(block(c), Value::map({{"id", 0}, {"asset", asset}}));
}

// The key `copied × ?`: as many copies of `copied` as the input says.
Value copies_of(const Value& copied, Counter& c) {
  return join_graph(copied, variable(c), c, TIMES);
}

// The period stays fixed at 1.0 because the tests vary only the path.
Value motion_key(Value path, Counter& c) {
  return Value::map(
      {{"id", _next(c)}, {"motion", Value::map({{"path", std::move(path)}, {"period", 1.0}})}});
}

// One step of `rotate` is a quarter turn, so two of these keys turn a shape upside down.
Value turn_key(Counter& c) { return Value::map({{"id", _next(c)}, {"rotate", 1}}); }

class ToolsTest : public ::testing::Test {
 protected:
  Model model;
  // Each test gets a new fixture, so ids start at 1 again. Pieces within a test share this counter
  // to keep their ids distinct; ids written by hand, such as 500 or 900001, lie far above what it
  // reaches.
  Counter c{1};
};

TEST_F(ToolsTest, ToolKindsOfKeys) {
  Value plus_three = join_graph(variable(c), blocks(3, c), c, PLUS);
  Value two_variables = join_graph(variable(c), variable(c), c, PLUS);
  // A step list names itself as its own variable and holds its steps in `acts`. Both steps are
  // turns, and so is the whole.
  Value turns = Value::map(
      {{"id", 500}, {"variable", 500}, {"acts", Value::list({turn_key(c), turn_key(c)})}});
  // An empty kind means the key is no tool by itself. The carriage and coupler rows have the same
  // graph and differ only in the paint.
  struct Case {
    const char* name;
    Value key;
    const char* kind;
  } cases[] = {
      {"transform", turn_key(c), "turn"},
      {"step list of turns", turns, "turn"},
      {"motion key", motion_key(cells({{0, 0}, {1, 0}}), c), "motion"},
      {"function", plus_three, "function"},
      {"generator", copies_of(painted_block("carriage", c), c), "generator"},
      {"copies of a coupler", copies_of(painted_block("coupler", c), c), "function"},
      {"two variables", two_variables, ""},
      {"plain blocks", blocks(4, c), ""},
      {"operator", seam(TIMES, c), ""},
      {"material", Value::map({{"id", 9}, {"asset", "engine"}}), ""},
      {"bare variable", variable(c), ""},
  };
  for (const Case& k : cases) EXPECT_EQ(tool_kind(k.key), k.kind) << k.name;
}

TEST_F(ToolsTest, FunctionRuleReadLeftToRightPassesAndThenStartsAnew) {
  // Both examples fit x × 2 + 1 read from the left: 2 × 2 + 1 = 5 and 3 × 2 + 1 = 7. Adding first
  // would give 2 × 3 = 6 and miss the first one.
  Value station = tool("function", Value::list({example(2, 5), example(3, 7)}));
  Value x = Value::map({{"id", 900001}, {"variable", 900001}});
  Value tokens = Value::list();
  // Each result is the token list for the next drop. A refused drop gives an empty list, so the
  // assertion stops at the first token not taken.
  for (const Value& n : {x, seam(TIMES, c), blocks(2, c), seam(PLUS, c), blocks(1, c)}) {
    tokens = rule_with(model, n, station, tokens, false);
    ASSERT_GT(tokens.size(), 0u);
  }
  ASSERT_EQ(tokens.size(), 5u);

  // The definition's ids are drawn from a range based on the model's next id, not from the
  // fixture's counter.
  Counter ids{model.next_id + RULE_IDS};
  FakeClock clock;
  Value definition = rule(model, tokens, ids, clock);
  Value result = evaluate_tool(model, station, definition);
  EXPECT_EQ(result.get("outputs"), Value::list({5, 7}));
  EXPECT_TRUE(result.get("passed").as_bool());
  EXPECT_EQ(result.get("definition"), definition);

  // After a pass, a drop starts a new rule.
  Value three = blocks(3, c);
  // The last argument says that the current rule has passed. The five old tokens are then dropped
  // and the new one stands alone.
  EXPECT_EQ(rule_with(model, three, station, tokens, true), Value::list({three}));
}

TEST_F(ToolsTest, OperatorsInFunctionRules) {
  Value station = tool("generator", Value::list({example(2, 2)}));
  Value x = variable(c);
  Value plus = seam(PLUS, c);
  Value minus = seam(MINUS, c);
  // An operator cannot open a rule, as there is nothing to its left.
  EXPECT_EQ(rule_with(model, plus, station, Value::list(), false), Value::list());
  // A refusal does not hand back the old tokens: x went in, yet the result is empty.
  EXPECT_EQ(rule_with(model, seam(EQUALS, c), station, Value::list({x}), false), Value::list());

  Value after_plus = rule_with(model, plus, station, Value::list({x}), false);
  EXPECT_EQ(after_plus, Value::list({x, plus}));
  // An operator dropped right after another replaces it, so a wrong choice is corrected without
  // starting over.
  EXPECT_EQ(rule_with(model, minus, station, after_plus, false), Value::list({x, minus}));

  // Nothing that is no number, variable or operator joins a function rule.
  Value red =
      Value::map({{"id", 40},
                  {"rgb", Value::list({Relation::to_value({1, 1}), Relation::to_value({0, 1}),
                                       Relation::to_value({0, 1})})}});
  EXPECT_EQ(rule_with(model, red, station, after_plus, false), Value::list());
}

TEST_F(ToolsTest, KeysWithAToolKindReplaceTheRule) {
  Value x = variable(c);
  Value function = join_graph(variable(c), blocks(3, c), c, PLUS);
  Value tokens = Value::list({x, seam(PLUS, c)});
  // The dropped key is a complete function, so it becomes the only token and the unfinished "x +"
  // is discarded.
  EXPECT_EQ(rule_with(model, function, tool("function", Value::list()), tokens, false),
            Value::list({function}));

  // With two variables this key has no tool kind, so turn and motion stations refuse it.
  Value two_variables = join_graph(variable(c), variable(c), c, PLUS);
  for (const char* kind : {"turn", "motion"})
    EXPECT_EQ(rule_with(model, two_variables, tool(kind, Value::list()), tokens, false),
              Value::list())
        << kind;
}

TEST_F(ToolsTest, TurnStationsCollectTransformsAndCompareCellsInAnyOrder) {
  // An L turned twice is the L upside down; the station lists the cells unsorted.
  Value station = tool(
      "turn",
      Value::list({example(cells({{0, 0}, {0, 1}, {1, 1}}), cells({{1, 1}, {0, 0}, {1, 0}}))}));
  Value tokens = rule_with(model, turn_key(c), station, Value::list(), false);
  tokens = rule_with(model, turn_key(c), station, tokens, false);
  ASSERT_EQ(tokens.size(), 2u);

  Counter ids{model.next_id + RULE_IDS};
  FakeClock clock;
  Value both = rule(model, tokens, ids, clock);
  Value result = evaluate_tool(model, station, both);
  EXPECT_TRUE(result.get("passed").as_bool()) << result.get("outputs").at(0).size();
  // Outputs come back moved to start at 0 and sorted by x, then y. Two turns take (x, y) to (-x,
  // -y): (0,0), (0,1), (1,1) become (0,0), (0,-1), (-1,-1), and adding 1 to both coordinates gives
  // these three cells.
  EXPECT_EQ(result.get("outputs"), Value::list({cells({{0, 0}, {1, 0}, {1, 1}})}));

  Value once = evaluate_tool(model, station, turn_key(c));
  EXPECT_FALSE(once.get("passed").as_bool());
  // One turn takes (x, y) to (-y, x), giving (0,0), (-1,0), (-1,1); moved right by 1 and sorted,
  // these are the cells listed.
  EXPECT_EQ(once.get("outputs"), Value::list({cells({{0, 0}, {0, 1}, {1, 0}})}));

  // A key that does not turn has no output.
  Value blocks_key = evaluate_tool(model, station, blocks(3, c));
  // The list still has one entry per example; a null Value marks the one without output.
  EXPECT_EQ(blocks_key.get("outputs"), Value::list({Value()}));
  EXPECT_FALSE(blocks_key.get("passed").as_bool());
}

TEST_F(ToolsTest, GeneratorsCountCarriageCopiesFromTwoToForty) {
  Value generator = copies_of(painted_block("carriage", c), c);
  struct Case {
    std::int64_t input;
    Value output;
  } cases[] = {{3, 3}, {40, 40}, {1, Value()}, {41, Value()}};
  // The wanted value is 0 throughout, which shows that the output follows from the input alone.
  // Both ends of the range count: 40 works, 41 and 1 give null.
  for (const Case& k : cases)
    EXPECT_EQ(tool_output(model, tool("generator", {}), generator, example(k.input, 0)), k.output)
        << k.input;

  // One failing example fails the station: 3 is met, but 1 lies below the smallest count.
  Value station = tool("generator", Value::list({example(3, 3), example(1, 1)}));
  EXPECT_FALSE(evaluate_tool(model, station, generator).get("passed").as_bool());
  Value couplers = copies_of(painted_block("coupler", c), c);
  EXPECT_EQ(tool_output(model, station, couplers, example(3, 3)), Value());
}

TEST_F(ToolsTest, AppearanceCopies) {
  Value carriage = painted_block("carriage", c);
  Value painted_group = painted(blocks(2, c), Value::map({{"id", 0}, {"asset", "carriage"}}));
  Value two = join_graph(carriage, painted_group, c, PLUS);
  Value copies = appearance_copies(two);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies.at(1), painted_group);  // a painted group is one copy, not entered

  // A single plain block among the terms leaves no copies at all, not just the carriage. A lone
  // carriage, joined to nothing, gives none either.
  EXPECT_EQ(appearance_copies(join_graph(carriage, block(c), c, PLUS)), Value::list());
  EXPECT_EQ(appearance_copies(carriage), Value::list());
}

TEST_F(ToolsTest, MotionTestsNeedAPathOfTwoPoints) {
  Value station = Value::map({{"kind", "motion"}});  // no examples: tested with [0, true]
  // The output is a truth value, whether the path moves, and not the path itself.
  Value hop = evaluate_tool(model, station, motion_key(cells({{0, 0}, {0, 1}}), c));
  EXPECT_TRUE(hop.get("passed").as_bool());
  EXPECT_EQ(hop.get("outputs"), Value::list({true}));
  Value still = evaluate_tool(model, station, motion_key(cells({{0, 0}}), c));
  EXPECT_FALSE(still.get("passed").as_bool());
  EXPECT_EQ(still.get("outputs"), Value::list({false}));
}

TEST_F(ToolsTest, ExpectedOutputs) {
  // The wanted number is cut to a whole one, not rounded: 5.9 gives 5.
  EXPECT_EQ(expected_output(tool("function", {}), example(2, 5.9)), Value(5));
  EXPECT_EQ(expected_output(tool("generator", {}), example(2, 3)), Value(3));
  // A motion is expected to give true even where the example says false.
  EXPECT_EQ(expected_output(tool("motion", {}), example(0, false)), Value(true));
  EXPECT_EQ(expected_output(tool("turn", {}), example(0, cells({{1, 0}, {0, 2}, {0, 1}}))),
            cells({{0, 1}, {0, 2}, {1, 0}}));
  // No example passes nothing.
  EXPECT_FALSE(
      evaluate_tool(model, tool("function", Value::list()), variable(c)).get("passed").as_bool());
}

TEST_F(ToolsTest, ObjectivesOfAuthoredTools) {
  Value plus_three = join_graph(variable(c), blocks(3, c), c, PLUS);
  // Without given inputs a function is tried on 2 and 3: 2 + 3 = 5 and 3 + 3 = 6.
  EXPECT_EQ(tool_objective(plus_three, Value::list()),
            tool("function", Value::list({example(2, 5), example(3, 6)})));
  // Given inputs: every one with an output, shapes skipped for a function.
  EXPECT_EQ(tool_objective(plus_three, Value::list({4, cells({{0, 0}}), 7})),
            tool("function", Value::list({example(4, 7), example(7, 10)})));

  Value l_shape = cells({{0, 0}, {0, 1}, {1, 1}});
  EXPECT_EQ(tool_objective(turn_key(c), Value::list()),
            tool("turn", Value::list({example(l_shape, cells({{0, 0}, {0, 1}, {1, 0}}))})));
  // A number is no shape to turn, so no example remains and the objective is null.
  EXPECT_EQ(tool_objective(turn_key(c), Value::list({3})), Value());

  Value motion = tool("motion", Value::list({example(0, true)}));
  // Given inputs are ignored for a motion, and the path's length plays no part: a single cell gets
  // the same objective.
  EXPECT_EQ(tool_objective(motion_key(cells({{0, 0}}), c), Value::list({5})), motion);
  EXPECT_EQ(tool_objective(blocks(2, c), Value::list()), Value());
}

}  // namespace
}  // namespace tabrilo
