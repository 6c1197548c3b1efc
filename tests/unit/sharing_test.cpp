// Tests of share codes, the soundness checks of shared definitions and challenges, and
// authored challenges.
#include "admission/sharing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "admission/challenges.h"
#include "admission/slots.h"
#include "admission/tools.h"
#include "construction_fixture.h"
#include "model/materials.h"
#include "value/base64.h"
#include "value/serialize.h"

namespace tabrilo {

// Follows definitions through sharing: keys are encoded and decoded, damaged codes and records are
// refused, and the limits of definitions and challenges are tried on both sides. It then authors
// challenges from a board and offers keys to a challenge key, and checks that authored results
// pass the same soundness checks and survive a round trip. Ids come from a Counter that building
// advances, so an expected renumbering is computed with a second Counter started at the same
// number. A refusal shows as an empty Value. Board tests must bring the model's next id up to date
// after building and before authoring.
void PrintTo(const Value& v, std::ostream* os);  // tools_test.cpp

namespace {

using namespace fixture;

// Stores the pair exactly as given, without reducing it, so that unsound measures such as 2/4 and
// 1/0 can be written down.
Value rational(std::int64_t n, std::int64_t d = 1) { return Value::list({n, d}); }

// Keeps the cells in the order given, which matters to the path order tests, where the same cells
// in another order are a different list.
Value cells(std::initializer_list<std::pair<int, int>> list) {
  Value out = Value::list();
  for (auto [x, y] : list) out.push(Value::list({x, y}));
  return out;
}

// Wraps raw bytes without serializing them, so a test can put bytes behind a correct prefix and
// correct base64 that are no record at all.
std::string code_of_bytes(std::string_view bytes) {
  return std::string(CODE_PREFIX) + base64_encode(bytes);
}

// Goes around encode_key, so the record that surrounds the key can itself be wrong, for instance
// in its version.
std::string code_of_record(const Value& record) { return code_of_bytes(serialize(record)); }

// A key n levels of steps deep: the innermost step stands at depth `levels`.
Value nested_steps(int levels) {
  // The innermost step is made first and carries the highest id. With levels = 2 the ids run 1000,
  // 1001, 1002 from the outside in, so no two steps share one.
  Value n = Value::map({{"id", 1000 + levels}, {"rotate", 1}});
  // Builds from the inside out: each turn wraps the step made so far as the single entry of the
  // next one's acts.
  for (int i = levels - 1; i >= 0; --i)
    n = Value::map({{"id", 1000 + i}, {"variable", 7}, {"acts", Value::list({n})}});
  return n;
}

// A group of `count` loose unit blocks (one definition each, plus the group).
Value wide_group(int count) {
  // Block ids start at 2 because the group itself takes 1. The whole key therefore holds count + 1
  // definitions, the number the budget tests rely on.
  Value parts = Value::list();
  for (int i = 0; i < count; ++i)
    parts.push(placed_node(Value::map({{"id", i + 2}, {"color", VALUE_COLOR}}),
                           Vec2{static_cast<double>(i), 0}));
  return Value::map(
      {{"id", 1}, {"parts", parts}, {"links", Value::list()}, {"inputs", Value::map()}});
}

// Writes all three lists even when keys is left out, since a challenge without a keys entry is
// refused.
Value challenge(Value cars, Value pieces, Value keys = Value::list()) {
  return Value::map(
      {{"cars", std::move(cars)}, {"pieces", std::move(pieces)}, {"keys", std::move(keys)}});
}

Value tool_record(std::string_view kind, Value examples) {
  return Value::map({{"kind", kind}, {"examples", std::move(examples)}});
}

// ---- codes -------------------------------------------------------------------------

TEST(ShareCodes, RoundTripRenumbersGroupsFromTheNextId) {
  Counter c{1};
  // Argument order is left open by C++, so the ids inside this key may differ between builds. The
  // expectations below are derived from the same key and do not depend on them.
  Value key = join_graph(variable(c), blocks(3, c), c, PLUS);
  std::string code = encode_key(key);
  ASSERT_TRUE(code.starts_with("TABRILO1:"));

  Value decoded = decode_key(code, 500);
  ASSERT_TRUE(decoded.is_map());
  // Starts at the number given to decode_key, so instantiate must hand out the same ids in the
  // same order, and the returned next_id must be where this counter stops.
  Counter fresh{500};
  EXPECT_EQ(decoded.get("definition"), instantiate(key, fresh));
  EXPECT_EQ(decoded.get("next_id").as_int(), fresh.next);
  EXPECT_GT(fresh.next, 500);

  // Keys that are no groups come back as they are.
  Value turn = Value::map({{"id", 4}, {"rotate", 1}, {"flip", true}});
  EXPECT_EQ(decode_key(encode_key(turn), 500).get("definition"), turn);
  // No new ids were needed, so the next id comes back unmoved at 500.
  EXPECT_EQ(decode_key(encode_key(turn), 500).get("next_id").as_int(), 500);
}

TEST(ShareCodes, FoldersAndChallengesTravelWhole) {
  Counter c{1};
  Value group = blocks(2, c);
  Value folder = Value::map(
      {{"id", 0},
       {"collection", Value::map({{0, group}, {3, Value::map({{"id", 9}, {"rotate", 1}})}})}});
  // Each entry of a folder is treated on its own: the group in slot 0 is renumbered from 100,
  // while the turn in slot 3 keeps its id 9.
  Value decoded = decode_key(encode_key(folder), 100).get("definition");
  Counter fresh{100};
  EXPECT_EQ(decoded.get("collection").get(std::int64_t{0}), instantiate(group, fresh));
  EXPECT_EQ(decoded.get("collection").get(std::int64_t{3}),
            folder.get("collection").get(std::int64_t{3}));

  Value authored = Value::map(
      {{"id", 0},
       {"challenge",
        challenge(Value::list({Value::map({{"shape", cells({{0, 0}, {1, 0}})}})}),
                  Value::list({3, Value::list({2, 0})}), Value::list({"+", "\u00d7"}))
            .with("tools", Value::list({Value::map({{"id", 5}, {"rotate", 1}})}))
            .with("tool", tool_record("turn", Value::list({Value::list(
                                                  {cells({{0, 0}}), cells({{0, 0}})})})))}});
  // Equality with the original covers the ids too: the tool inside the challenge keeps its 5,
  // although decoding was told to number from 1.
  EXPECT_EQ(decode_key(encode_key(authored), 1).get("definition"), authored);
}

TEST(ShareCodes, WhiteSpaceAroundACodeIsTrimmedButThePrefixIsExact) {
  Value key = Value::map({{"id", 3}, {"rotate", 1}});
  std::string code = encode_key(key);
  for (const std::string& text : {"  " + code + "  ", "\n" + code + "\r\n", "\t" + code})
    EXPECT_EQ(decode_key(text, 1).get("definition"), key) << text;

  std::string lower = "tabrilo1:" + code.substr(CODE_PREFIX.size());
  EXPECT_EQ(decode_key(lower, 1), Value());
  // The first eight characters are TABRILO1, so the space lands before the colon, inside the
  // prefix, where trimming at the ends cannot remove it.
  EXPECT_EQ(decode_key(code.substr(0, 8) + " " + code.substr(8), 1), Value());
  EXPECT_EQ(decode_key("", 1), Value());
  EXPECT_EQ(decode_key(" \n ", 1), Value());
}

TEST(ShareCodes, LengthLimitCountsTheTrimmedText) {
  auto code_with_asset = [](std::size_t length) {
    return encode_key(Value::map({{"id", 1}, {"asset", std::string(length, 'a')}}));
  };
  // Base64 writes four characters for three bytes, so 140000 bytes of text become about 187000
  // characters and 160000 about 213000. The limit lies between the two, and the assertions below
  // make sure it still does.
  std::string under = code_with_asset(140000);
  std::string over = code_with_asset(160000);
  ASSERT_LE(under.size(), CODE_LIMIT);
  ASSERT_GT(over.size(), CODE_LIMIT);
  EXPECT_TRUE(decode_key("   " + under + "   ", 1).is_map());
  EXPECT_EQ(decode_key(over, 1), Value());
}

TEST(ShareCodes, MalformedTextAndRecordsAreRefused) {
  Value key = Value::map({{"id", 3}, {"rotate", 1}});
  // The sound record that the damaged ones are measured against; several cases below are this text
  // with one thing changed.
  std::string good = serialize(Value::map({{"tabrilo", 1}, {"key", key}}));
  // The cases go inward through the layers: prefix, base64, serialized bytes, record, version and
  // key. The code ending in abc, for example, fails because three characters are not a whole group
  // of four.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no prefix", base64_encode(good)},
      {"base64 of the wrong length", "TABRILO1:abc"},
      {"outside the alphabet", "TABRILO1:ab!d"},
      {"padding in the middle", "TABRILO1:AA==AAAA"},
      {"bytes the decoder refuses", code_of_bytes("\xff\xfe\xfd")},
      {"trailing bytes", code_of_bytes(good + "x")},
      {"a list, not a map", code_of_record(Value::list({1, key}))},
      {"version 2", code_of_record(Value::map({{"tabrilo", 2}, {"key", key}}))},
      {"no version", code_of_record(Value::map({{"key", key}}))},
      {"version as text", code_of_record(Value::map({{"tabrilo", "1"}, {"key", key}}))},
      {"key is no map", code_of_record(Value::map({{"tabrilo", 1}, {"key", 5}}))},
      {"key is an empty map", code_of_record(Value::map({{"tabrilo", 1}, {"key", Value::map()}}))},
      {"no key", code_of_record(Value::map({{"tabrilo", 1}}))},
  };
  for (const Case& k : cases) EXPECT_EQ(decode_key(k.text, 1), Value()) << k.name;
  // The undamaged record must decode, otherwise the refusals above would prove nothing about the
  // damage.
  EXPECT_TRUE(decode_key(code_of_bytes(good), 1).is_map());
}

// ---- checks ------------------------------------------------------------------------

TEST(SoundDefinition, RefusesMarksUnknownKeysAndWrongTypes) {
  // A position is a Vec2 value, not a list of two numbers; the case of a part at a list depends on
  // that difference.
  Value pos = Value(Vec2{0, 0});
  double nan = std::numeric_limits<double>::quiet_NaN();
  // Assembles a part entry by hand, so that either half can have the wrong type.
  auto part = [](Value node, Value at) { return Value::map({{"node", node}, {"pos", at}}); };
  Value block = Value::map({{"id", 2}, {"color", VALUE_COLOR}});
  Value plus = Value::map({{"id", 3}, {"law", "+"}});
  // A sound path of two points, shared by the motion cases so that what differs between them is
  // the path's absence or the period.
  Value hop = Value::list({Value::list({0.0, 0.0}), Value::list({0.0, -0.3})});
  // Sound rows stand among the refused ones to show which change causes the refusal: times 64
  // passes and 65 does not, and a law of = passes alone but not as the base of a stacked law.
  struct Case {
    const char* name;
    Value key;
    bool sound;
  } cases[] = {
      {"record mark", Value::map({{"id", 1}, {"record", true}}), false},
      {"share mark", Value::map({{"id", 1}, {"share", true}}), false},
      {"unknown key", Value::map({{"id", 1}, {"colour", VALUE_COLOR}}), false},
      {"integer key", Value::map({{"id", 1}, {7, 1}}), false},
      {"id as text", Value::map({{"id", "1"}}), false},
      {"flip as a number", Value::map({{"id", 1}, {"rotate", 1}, {"flip", 1}}), false},
      {"rotate as a real", Value::map({{"id", 1}, {"rotate", 1.0}}), false},
      {"times 64", Value::map({{"id", 1}, {"times", 64}, {"acts", Value::list()}}), true},
      {"times 65", Value::map({{"id", 1}, {"times", 65}, {"acts", Value::list()}}), false},
      {"a step that is no map",
       Value::map({{"id", 1}, {"variable", 1}, {"acts", Value::list({3})}}), false},
      {"shape", Value::map({{"id", 1}, {"shape", "ellipse"}}), true},
      {"unknown shape", Value::map({{"id", 1}, {"shape", "star"}}), false},
      {"unsound surface",
       Value::map({{"id", 1}, {"surface", Value::map({{"id", 0}, {"asset", 5}})}}), false},
      {"collection entry no map", Value::map({{"id", 0}, {"collection", Value::map({{0, 5}})}}),
       false},
      {"collection index 8", Value::map({{"id", 0}, {"collection", Value::map({{8, block}})}}),
       false},
      {"collection with a mark",
       Value::map({{"id", 0}, {"collection", Value::map({{0, Value::map({{"stop", true}})}})}}),
       false},
      // Laws, measures, colours, forms and motions the game could not read.
      {"law =", Value::map({{"id", 1}, {"law", "="}}), true},
      {"law division", Value::map({{"id", 1}, {"law", DIVIDE}}), true},
      {"law of order 4", Value::map({{"id", 1}, {"law", ARROW}}), true},
      {"law that is a word", Value::map({{"id", 1}, {"law", "x"}}), false},
      {"law that is a number", Value::map({{"id", 1}, {"law", 2}}), false},
      {"law of one entry", Value::map({{"id", 1}, {"law", Value::list({"+"})}}), false},
      {"law stacking an equality", Value::map({{"id", 1}, {"law", Value::list({"=", "+"})}}),
       false},
      {"law with port 2",
       Value::map({{"id", 1}, {"law", Value::map({{"forward", "+"}, {"port", 2}})}}), false},
      {"measure", Value::map({{"id", 1}, {"measure", rational(-3, 4)}}), true},
      {"measure over zero", Value::map({{"id", 1}, {"measure", rational(1, 0)}}), false},
      {"measure not in lowest terms", Value::map({{"id", 1}, {"measure", rational(2, 4)}}), false},
      {"measure out of range", Value::map({{"id", 1}, {"measure", rational(2000000)}}), false},
      {"measure of text", Value::map({{"id", 1}, {"measure", Value::list({"1", 2})}}), false},
      {"rgb",
       Value::map({{"id", 1}, {"rgb", Value::list({rational(1), rational(0), rational(1, 2)})}}),
       true},
      {"rgb of two channels",
       Value::map({{"id", 1}, {"rgb", Value::list({rational(1), rational(0)})}}), false},
      {"tint of reals", Value::map({{"id", 1}, {"tint", Value::list({0.1, 0.2, 0.3})}}), false},
      {"form", Value::map({{"id", 1}, {"form", Value::map({{0, rational(1)}, {7, rational(2)}})}}),
       true},
      {"form keyed by text", Value::map({{"id", 1}, {"form", Value::map({{"a", rational(1)}})}}),
       false},
      {"empty form", Value::map({{"id", 1}, {"form", Value::map()}}), false},
      {"motion", Value::map({{"id", 1}, {"motion", Value::map({{"path", hop}, {"period", 0.8}})}}),
       true},
      {"motion without a path", Value::map({{"id", 1}, {"motion", Value::map({{"period", 0.8}})}}),
       false},
      {"motion with a point of three",
       Value::map({{"id", 1},
                   {"motion",
                    Value::map({{"path", Value::list({Value::list({0, 0, 0})})}, {"period", 1}})}}),
       false},
      {"motion with a period of text",
       Value::map({{"id", 1}, {"motion", Value::map({{"path", hop}, {"period", "1"}})}}), false},
      {"motion through NaN",
       Value::map({{"id", 1},
                   {"motion", Value::map({{"path", Value::list({Value::list({nan, 0.0})})},
                                          {"period", 1}})}}),
       false},
      // Groups.
      {"group", Value::map({{"id", 1}, {"parts", Value::list({part(block, pos)})}}), true},
      {"part without a position",
       Value::map({{"id", 1}, {"parts", Value::list({Value::map({{"node", block}})})}}), false},
      {"part at a list",
       Value::map({{"id", 1}, {"parts", Value::list({part(block, Value::list({0, 0}))})}}), false},
      {"part at NaN",
       Value::map({{"id", 1}, {"parts", Value::list({part(block, Value(Vec2{nan, 0}))})}}), false},
      {"part that is no node", Value::map({{"id", 1}, {"parts", Value::list({part(4, pos)})}}),
       false},
      {"link to a stranger",
       Value::map({{"id", 1},
                   {"parts", Value::list({part(block, pos), part(plus, pos)})},
                   {"links", Value::list({Value::list({2, 99})})}}),
       false},
      {"inputs with a cycle",
       Value::map({{"id", 1},
                   {"parts", Value::list({part(plus, pos),
                                          part(Value::map({{"id", 4}, {"law", "+"}}), pos)})},
                   {"inputs", Value::map({{3, Value::list({4})}, {4, Value::list({3})}})}}),
       false},
      {"two parts with one id",
       Value::map({{"id", 1}, {"parts", Value::list({part(block, pos), part(block, pos)})}}),
       false},
      // Challenges and their tools.
      {"challenge",
       Value::map({{"id", 0}, {"challenge", challenge(Value::list({3}), Value::list({3}))}}), true},
      {"challenge of four cars",
       Value::map(
           {{"id", 0}, {"challenge", challenge(Value::list({1, 2, 3, 4}), Value::list({3}))}}),
       false},
      {"challenge tool with a mark",
       Value::map({{"id", 0},
                   {"challenge", challenge(Value::list({3}), Value::list({3}))
                                     .with("tools", Value::list({Value::map({{"flag", true}})}))}}),
       false},
  };
  for (const Case& k : cases) {
    // The check spends the budget it is given by reference, so each case needs a full one;
    // otherwise later rows could fail for what earlier rows used up.
    std::int64_t budget = DEFINITION_BUDGET;
    EXPECT_EQ(sound_definition(k.key, 0, budget), k.sound) << k.name;
    // What is unsound never gets past the import.
    EXPECT_EQ(decode_key(encode_key(k.key), 1).is_map(), k.sound) << k.name;
  }
}

TEST(SoundDefinition, DepthAndBudgetLimits) {
  std::int64_t budget = DEFINITION_BUDGET;
  // Depth is counted from 0 at the key itself, so the innermost step stands at depth 40, the
  // deepest one accepted.
  EXPECT_TRUE(sound_definition(nested_steps(40), 0, budget));
  budget = DEFINITION_BUDGET;
  EXPECT_FALSE(sound_definition(nested_steps(41), 0, budget));
  EXPECT_EQ(decode_key(encode_key(nested_steps(41)), 1), Value());

  // The key and its parts: 4000 definitions pass, 4001 do not.
  budget = DEFINITION_BUDGET;
  // 3999 blocks and their group make 4000 definitions, which spends the budget down to exactly 0.
  // Reaching 0 is still sound; needing one more is not.
  EXPECT_TRUE(sound_definition(wide_group(3999), 0, budget));
  EXPECT_EQ(budget, 0);
  budget = DEFINITION_BUDGET;
  EXPECT_FALSE(sound_definition(wide_group(4000), 0, budget));
  EXPECT_EQ(decode_key(encode_key(wide_group(4000)), 1), Value());
}

TEST(SoundChallenge, Limits) {
  Value three_cars = Value::list({1, 2, 3});
  // A row of 64 cells, x from 0 to 63, the largest shape accepted.
  Value shape64 = Value::list();
  for (int i = 0; i < 64; ++i) shape64.push(Value::list({i, 0}));
  // Pushed returns a longer list and leaves shape64 at 64 cells, so both sides of the limit can be
  // used below.
  Value shape65 = shape64.pushed(Value::list({64, 0}));
  // The greatest number of pieces allowed; adding one more gives the refused thirteen.
  Value twelve = Value::list();
  for (int i = 0; i < 12; ++i) twelve.push(1);
  // Everything but the tool is minimal and sound, so the result depends on the tool alone.
  auto with_tool = [](Value tool) {
    return challenge(Value::list({3}), Value::list({3})).with("tool", std::move(tool));
  };
  // One example, an input shape and an output shape. A turn accepts it, while a function, which
  // works on numbers, does not.
  Value pair_of_shapes = Value::list({cells({{0, 0}}), cells({{0, 0}})});
  // Most rows sit at a limit or one step past it. Cars are numbered from 0, so with three cars a
  // piece may name car 2 but not 3. Keys and tools share one limit of twelve: 2 + 10 passes and 3
  // + 10 fails. Station symbols must match exactly, so a plain hyphen does not stand for the minus
  // sign.
  struct Case {
    const char* name;
    Value c;
    bool sound;
  } cases[] = {
      {"plain", challenge(three_cars, Value::list({Value::list({2, 2}), 4}), Value::list({"+"})),
       true},
      {"four cars", challenge(Value::list({1, 2, 3, 4}), Value::list({3})), false},
      {"piece for car 3 of 3", challenge(three_cars, Value::list({Value::list({2, 3})})), false},
      {"thirteen pieces", challenge(three_cars, twelve.pushed(1)), false},
      {"twelve keys and tools",
       challenge(three_cars, twelve, Value::list({"+", "\u2212"}))
           .with("tools", Value::list({Value::map(), Value::map(), Value::map(), Value::map(),
                                       Value::map(), Value::map(), Value::map(), Value::map(),
                                       Value::map(), Value::map()})),
       true},
      {"thirteen keys and tools",
       challenge(three_cars, twelve, Value::list({"+", "\u2212", "\u00d7"}))
           .with("tools", Value::list({Value::map(), Value::map(), Value::map(), Value::map(),
                                       Value::map(), Value::map(), Value::map(), Value::map(),
                                       Value::map(), Value::map()})),
       false},
      {"key that is no station key", challenge(three_cars, twelve, Value::list({"^"})), false},
      {"hyphen for minus", challenge(three_cars, twelve, Value::list({"-"})), false},
      {"number 1000", challenge(Value::list({1000}), Value::list({0.5})), true},
      {"number 1001", challenge(Value::list({1001}), Value::list({3})), false},
      {"negative number", challenge(Value::list({3}), Value::list({-1})), false},
      {"shape of 64 cells",
       challenge(Value::list({Value::map({{"shape", Value::list({Value::list({0, 0})})}})}),
                 Value::list({Value::map({{"shape", shape64}})})),
       true},
      {"shape of 65 cells",
       challenge(Value::list({3}), Value::list({Value::map({{"shape", shape65}})})), false},
      {"empty shape",
       challenge(Value::list({Value::map({{"shape", Value::list()}})}), Value::list({3})), false},
      {"piece map without q",
       challenge(Value::list({3}), Value::list({Value::map({{"paint", "engine"}})})), false},
      {"cars not a list",
       Value::map({{"cars", 3}, {"pieces", Value::list()}, {"keys", Value::list()}}), false},
      {"no keys", Value::map({{"cars", Value::list()}, {"pieces", Value::list()}}), false},
      {"goal", challenge(three_cars, twelve).with("goal", Value::map({{"moving", 2}})), true},
      {"goal that is no map", challenge(three_cars, twelve).with("goal", 2), false},
      {"goal moving text",
       challenge(three_cars, twelve).with("goal", Value::map({{"moving", "2"}})), false},
      {"turn tool", with_tool(tool_record("turn", Value::list({pair_of_shapes}))), true},
      {"turn example that is a number",
       with_tool(tool_record("turn", Value::list({Value::list({3, cells({{0, 0}})})}))), false},
      {"function example of a shape",
       with_tool(tool_record("function", Value::list({pair_of_shapes}))), false},
      {"motion example of anything",
       with_tool(tool_record("motion", Value::list({Value::list({"x", true})}))), true},
      {"no examples", with_tool(tool_record("function", Value::list())), false},
      {"seven examples",
       with_tool(tool_record(
           "generator", Value::list({Value::list({1, 1}), Value::list({1, 1}), Value::list({1, 1}),
                                     Value::list({1, 1}), Value::list({1, 1}), Value::list({1, 1}),
                                     Value::list({1, 1})}))),
       false},
      {"unknown tool kind", with_tool(tool_record("dance", Value::list({Value::list({1, 1})}))),
       false},
      {"example of three",
       with_tool(tool_record("function", Value::list({Value::list({1, 1, 1})}))), false},
  };
  for (const Case& k : cases) EXPECT_EQ(sound_challenge(k.c), k.sound) << k.name;
}

TEST(Renewed, FreshIdsForGroupsOnly) {
  Counter c{1};
  Value group = blocks(3, c);
  Counter counter{50};
  Value copy = renewed(group, counter);
  // A separate counter from the same start; both the copy and the final count must agree with it.
  Counter expected{50};
  EXPECT_EQ(copy, instantiate(group, expected));
  EXPECT_EQ(counter.next, expected.next);

  Value block_key = block(c);
  Counter untouched{50};
  // A single block keeps its id and takes nothing from the counter.
  EXPECT_EQ(renewed(block_key, untouched), block_key);
  EXPECT_EQ(untouched.next, 50);
}

// ---- authored challenges -----------------------------------------------------------

class Authoring : public ::testing::Test {
 protected:
  Model model;
  // Deals the ids of everything a test builds. The model does not see these being taken until
  // sync_ids runs.
  Counter c{1};
  // Maps a key's slot number to its definition; tests put a flagged tool in slot 21.
  Value keys = Value::map();

  // A root of its own, closed when `folded`.
  Value put(Value node, Vec2 at, bool folded = false, bool goal = false) {
    // The goal mark is set before the node is placed, so the root on the board carries it.
    if (goal) node.set("goal", true);
    if (folded) model.folded.set(node_id(node), true);
    place(model, node, at);
    return node;
  }
  // Must run after the last node is built and before authoring, so that the model's next id stands
  // past every id the board already uses.
  void sync_ids() { model.next_id = c.next; }
  // A root laid open down to its unit blocks, rows included.
  void open_all(const Value& n) {
    // A node that is no group has nothing to open and ends the recursion.
    if (!is_group(n)) return;
    model.folded.set(node_id(n), false);
    // Rows are groups inside the group, so opening just the root would leave them closed.
    for (const Value& p : n.get("parts").items()) open_all(p.get("node"));
  }
};

TEST_F(Authoring, FoldedPieceAndShapedGoalCar) {
  EXPECT_EQ(authored_challenge(model, keys), Value());  // an empty board

  // Folded, so it is authored as the number 3. The goal below lies open, and its four blocks
  // become the cells (0, 0) to (3, 0) of a shape.
  put(blocks(3, c), {0, 3}, true);
  put(blocks(4, c), {0, 0}, false, true);
  sync_ids();
  Value expected =
      challenge(Value::list({Value::map({{"shape", cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}})}})}),
                Value::list({3}));
  EXPECT_EQ(authored_challenge(model, keys), expected);
}

TEST_F(Authoring, CarriagesLawsAndMovingGoals) {
  Value carriage = Value::map({{"id", 0}, {"asset", "carriage"}});
  Value hop = Value::map({{"path", cells({{0, 0}, {0, 1}})}, {"period", 0.8}});
  put(painted(blocks(2, c), carriage), {0, 0}, true, true);  // car 0, with its carriage
  // Open, yet authored as the number 6 and not as a shape, because it is joined by a station law;
  // that law also gives the challenge its only key.
  put(join_graph(blocks(2, c), blocks(3, c), c, TIMES), {4, 0}, false, true);  // car 1: 6
  put(blocks(2, c).with("motion", hop), {8, 0}, true, true);  // the first moving piece
  put(blocks(5, c), {0, 4}, true);
  // Moving within itself: the group moves, and so does its first part.
  Value within = blocks(3, c);
  // The parts are taken out, the first one gets the motion, and the changed list has to be put
  // back with the next put to have any effect.
  Value parts = within.get("parts");
  parts.set_at(0, parts.at(0).with("node", parts.at(0).get("node").with("motion", hop)));
  put(within.with("parts", parts).with("motion", hop), {4, 4}, true, true);
  put(blocks(4, c), {8, 4}, true, true);  // car 2
  put(blocks(8, c), {8, 8}, true, true);  // a fourth car is one too many
  sync_ids();

  Value authored = authored_challenge(model, keys);
  // The two moving goals are not cars, so the cars are 2, 2 × 3 = 6 and 4. The goal worth 8 comes
  // after the third car and is dropped.
  EXPECT_EQ(authored.get("cars"), Value::list({2, 6, 4}));
  // Moving pieces first, in board order; then the rest.
  EXPECT_EQ(authored.get("pieces"), Value::list({2, 3, Value::list({2, 0}), 5}));
  EXPECT_EQ(authored.get("keys"), Value::list({"\u00d7"}));
  // Two goals move. The group whose first part also moves is what makes the goal relative.
  EXPECT_EQ(authored.get("goal"), Value::map({{"moving", 2}, {"relative", true}}));
  EXPECT_TRUE(sound_challenge(authored));
}

TEST_F(Authoring, FlaggedToolTakesTheGoalsAsInputs) {
  // The flagged tool adds three, so the goals worth 4 and 6 become the examples 4 to 7 and 6 to 9.
  keys.set(21, join_graph(variable(c), blocks(3, c), c, PLUS).with("goal", true));
  put(blocks(4, c), {0, 0}, true, true);
  put(blocks(6, c), {3, 0}, true, true);
  sync_ids();
  Value authored = authored_challenge(model, keys);
  EXPECT_EQ(authored.get("tool"),
            tool_record("function", Value::list({Value::list({4, 7}), Value::list({6, 9})})));
  // With a tool to find, the goals serve as its inputs and not as cars, so both of these lists are
  // empty.
  EXPECT_EQ(authored.get("cars"), Value::list());
  EXPECT_EQ(authored.get("pieces"), Value::list());

  // A flagged tool that gives no example authors nothing.
  keys.set(21, Value::map({{"id", 70}, {"rotate", 1}, {"goal", true}}));
  EXPECT_EQ(authored_challenge(model, keys), Value());
}

TEST_F(Authoring, GoalsWithoutPiecesAuthorNothing) {
  // One goal and nothing loose to reach it with.
  put(blocks(4, c), {0, 0}, true, true);
  sync_ids();
  EXPECT_EQ(authored_challenge(model, keys), Value());
}

// The flag authors only what the challenge check takes later: a challenge refused at the
// next start or at import would be lost with its board, so it is not made at all.
TEST_F(Authoring, NothingBeyondTheChallengeLimitsIsAuthored) {
  // Built once, with ids from the fixture's counter starting at 1. The loop restarts that counter
  // at 1000, which keeps the boards' ids apart from the ones in here.
  const Value adds_three = join_graph(variable(c), blocks(3, c), c, PLUS).with("goal", true);
  struct Case {
    const char* what;
    // Run from the loop after the reset; a board built while the table is being filled would be
    // wiped before its turn.
    std::function<void()> board;
    bool authored;
  } cases[] = {
      {"twelve loose blocks and a goal",
       [this] {
         // Steps of 2 leave an empty cell between neighbours, so the blocks stay loose and count
         // as twelve pieces.
         for (int i = 0; i < 12; ++i) put(block(c), {2.0 * i, 3});
         put(blocks(2, c), {0, 0}, true, true);
       },
       true},
      {"thirteen loose blocks and a goal",
       [this] {
         for (int i = 0; i < 13; ++i) put(block(c), {2.0 * i, 3});
         put(blocks(2, c), {0, 0}, true, true);
       },
       false},
      {"a loose piece worth 9 × 9 × 9 × 9",
       [this] {
         // 9 × 9 × 9 × 9 is 6561, far above the 1000 a number in a challenge may reach.
         Value nine = join_graph(blocks(9, c), blocks(9, c), c, TIMES);
         put(join_graph(nine, join_graph(blocks(9, c), blocks(9, c), c, TIMES), c, TIMES), {0, 3},
             true);
         put(blocks(2, c), {0, 0}, true, true);
       },
       false},
      {"a car worth 1001",
       [this] {
         put(block(c), {0, 3});
         // One more than the largest number a car may have.
         put(value_of(Rational{1001, 1}, c), {0, 0}, false, true);
       },
       false},
      {"a shaped goal of 64 cells",
       [this] {
         put(block(c), {0, 12});
         // Opened all the way down so that the goal is read as cells; 64 is the most a shape may
         // hold, and the next case has one more.
         open_all(put(blocks(64, c), {0, 0}, false, true));
       },
       true},
      {"a shaped goal of 65 cells",
       [this] {
         put(block(c), {0, 16});
         open_all(put(blocks(65, c), {0, 0}, false, true));
       },
       false},
      {"six goals with a flagged tool",
       [&] {
         keys.set(21, adds_three);
         // Each goal gives one example, here for the inputs 1 to 6, and six examples are the most
         // a tool may have. The next case has seven.
         for (int i = 0; i < 6; ++i) put(blocks(i + 1, c), {3.0 * i, 0}, true, true);
       },
       true},
      {"seven goals with a flagged tool",
       [&] {
         keys.set(21, adds_three);
         for (int i = 0; i < 7; ++i) put(blocks(i + 1, c), {3.0 * i, 0}, true, true);
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Model, keys and counter are all reset before the board is built, so no case inherits the
    // blocks, folds or flagged tool of the one before.
    model = Model{};
    keys = Value::map();
    c = Counter{1000};
    k.board();
    sync_ids();
    Value authored = authored_challenge(model, keys);
    // A refused board gives an empty Value, whose size is 0.
    EXPECT_EQ(authored.size() > 0, k.authored);
    if (k.authored) {
      std::int64_t budget = DEFINITION_BUDGET;
      Value key = Value::map({{"id", 0}, {"challenge", authored}});
      // An authored challenge has to pass the very check that an import applies, here with a full
      // budget, and then a real round trip.
      EXPECT_TRUE(sound_definition(key, 0, budget));
      EXPECT_TRUE(decode_key(encode_key(key), 1).present());
    }
  }
}

TEST(CollectLaws, StationSymbolsOfWorkedConstructionsInOrderOfFirstUse) {
  Model model;
  Counter c{1};
  Value worked =
      join_graph(join_graph(blocks(2, c), blocks(3, c), c, TIMES), seam(MINUS, c), c, PLUS);
  // A second multiplication, which must not add its symbol again.
  worked = join_graph(worked, join_graph(blocks(2, c), blocks(2, c), c, TIMES), c, PLUS);
  Value out = Value::list();
  collect_laws(model, worked, out);
  // The order follows the walk through the construction: × inside 2 × 3, then the + that joins it,
  // then the − of the seam on its other side.
  EXPECT_EQ(out, Value::list({"\u00d7", "+", "\u2212"}));

  Value chain = Value::list();
  // Blocks joined in a plain chain carry no station symbol, so nothing is added to the list.
  collect_laws(model, blocks(4, c), chain);
  EXPECT_EQ(chain, Value::list());
  Value power = Value::list();
  // A power is a law, but none of the station keys stands for it, so it is left out.
  collect_laws(model, join_graph(blocks(2, c), blocks(2, c), c, POWER), power);
  EXPECT_EQ(power, Value::list());
}

TEST(PathOrder, ConsecutiveCellsTouchWhereTheyCan) {
  struct Case {
    // The path starts at an end and goes on to a touching cell while there is one. In the U, (2,
    // 1) comes before (2, 0) because it touches (1, 1), though sorted order has them the other way
    // round. A row given from its middle starts at (0, 0). Cells that do not touch are still kept.
    Value in, out;
  } cases[] = {
      {cells({{0, 0}, {0, 1}, {1, 1}}), cells({{0, 0}, {0, 1}, {1, 1}})},
      // A U: around the bend rather than in sorted order.
      {cells({{0, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}}),
       cells({{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}})},
      // Starting at an end, not at the first cell.
      {cells({{0, 1}, {1, 1}, {1, 0}}), cells({{0, 1}, {1, 1}, {1, 0}})},
      {cells({{1, 0}, {0, 0}, {2, 0}}), cells({{0, 0}, {1, 0}, {2, 0}})},
      // A T: the branch is taken from the cell it hangs on.
      {cells({{0, 0}, {1, 0}, {1, 1}, {2, 0}}), cells({{0, 0}, {1, 0}, {1, 1}, {2, 0}})},
      {cells({{0, 0}, {5, 5}}), cells({{0, 0}, {5, 5}})},
      {Value::list(), Value::list()},
  };
  for (const Case& k : cases) EXPECT_EQ(path_order(k.in), k.out);
}

// ---- offering keys -----------------------------------------------------------------

class Offering : public ::testing::Test {
 protected:
  Value keys = Value::map(
      {{21,
        Value::map({{"id", 0}, {"challenge", challenge(Value::list({3}), Value::list({3}))}})}});
  Value earned = Value::map();

  // Returns a plan and leaves keys as they are. A test that wants offers to add up has to store
  // the plan's definition in slot 21 itself.
  Value offer(const Value& n) { return offered(keys, 21, n, earned); }
  Value changed(const Value& n) { return offer(n).get("definition").get("challenge"); }
};

TEST_F(Offering, MarksKeysAndTools) {
  Counter c{1};
  Value plan = offer(seam(TIMES, c));
  EXPECT_EQ(plan.get("op"), Value("keys"));
  // The plan names the slot it changes, and its definition keeps the challenge key's own id of 0.
  EXPECT_EQ(plan.get("paint_key"), Value(21));
  EXPECT_EQ(plan.get("definition").get("id"), Value(0));
  EXPECT_EQ(changed(seam(TIMES, c)).get("keys"), Value::list({"\u00d7"}));

  // The engine is recorded as a payoff mark on the challenge and not as an entry among its keys or
  // tools.
  EXPECT_TRUE(changed(Value::map({{"id", 18}, {"asset", "engine"}})).get("payoff").as_bool());
  Value tool = join_graph(variable(c), blocks(2, c), c, PLUS);
  // Has to be earned before it is offered: a tool found in this map sets the carry mark.
  earned.set("s1", tool);
  EXPECT_TRUE(changed(tool).get("carry").as_bool());

  // A single turn has a station symbol of its own, whereas the turn by 2 further down has none and
  // is listed among the tools.
  EXPECT_EQ(changed(Value::map({{"id", 29}, {"rotate", 1}})).get("keys"), Value::list({"\u21bb"}));
  EXPECT_EQ(changed(Value::map({{"id", 30}, {"record", true}})).get("keys"),
            Value::list({"\u25cf"}));
  EXPECT_EQ(changed(Value::map({{"id", 31}, {"stop", true}})).get("keys"), Value::list({"\u25a0"}));

  // A power is no station key: it goes with the tools, as does any other key.
  Value power = seam(POWER, c);
  EXPECT_EQ(changed(power).get("tools"), Value::list({power}));
  Value half_turn = Value::map({{"id", 40}, {"rotate", 2}});
  EXPECT_EQ(changed(half_turn).get("tools"), Value::list({half_turn}));

  // A symbol already listed is not listed twice.
  keys.set(21, offer(seam(TIMES, c)).get("definition"));
  // Slot 21 now holds the result of the first offer, so this is a second offer of the same symbol.
  EXPECT_EQ(changed(seam(TIMES, c)).get("keys"), Value::list({"\u00d7"}));
}

TEST_F(Offering, TwelveKeysAndToolsAreTheMost) {
  Value tools = Value::list();
  // Ten tools and the two keys below fill the shared limit of twelve.
  for (int i = 0; i < 10; ++i) tools.push(Value::map({{"id", 100 + i}, {"rotate", 3}}));
  Value full = challenge(Value::list({3}), Value::list({3}), Value::list({"+", "\u2212"}))
                   .with("tools", tools);
  keys.set(21, Value::map({{"id", 0}, {"challenge", full}}));
  Counter c{1};
  // The thirteenth entry is refused with an empty plan, whether it is a law or, as in the next
  // line, a record key.
  EXPECT_EQ(offer(seam(TIMES, c)), Value());
  EXPECT_EQ(offer(Value::map({{"id", 30}, {"record", true}})), Value());
  // A payoff is a mark and takes no place among the twelve, so a full challenge still accepts it.
  EXPECT_TRUE(changed(Value::map({{"id", 18}, {"asset", "engine"}})).get("payoff").as_bool());

  EXPECT_EQ(offered(keys, 22, seam(TIMES, c), earned), Value());  // no challenge there
}

// A challenge key whose share code would be refused (its tools over the definitions one
// code may hold) is not made: the offer that would make it is refused.
TEST_F(Offering, AnOfferThatWouldMakeTheKeyUnshareableIsRefused) {
  // 2100 blocks and their group make 2101 definitions: one such tool fits the 4000 a code may
  // hold, but two need 4202.
  Value big = wide_group(2100);
  Value plan = offer(big);
  ASSERT_TRUE(plan.present()) << "one tool of 2101 definitions fits";
  // Stored so that the next offer adds to a challenge that already holds the first tool.
  keys.set(21, plan.get("definition"));
  // A different id makes this another tool and not the one already listed.
  EXPECT_FALSE(offer(big.with("id", 5000)).present());
  Counter c{1};
  // The refusal depends on the size the key would reach, so a small law still fits beside the
  // first big tool.
  EXPECT_TRUE(offer(seam(TIMES, c)).present()) << "a small key still goes in";
}

}  // namespace
}  // namespace tabrilo
