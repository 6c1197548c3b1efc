// Functions, variables and acts: keys dropped on constructions and on keys, step lists
// with counts, function application with twins, and motions.
#include <gtest/gtest.h>

#include "construction_fixture.h"
#include "platform/headless/fake_clock.h"

namespace tabrilo {
namespace {

using namespace fixture;

// Builds keys, seams and numbers as plain Values, combines them, and checks the structure that
// results. The fixture's join, apply and acted pass the same model, id counter and clock to the
// functions under test. In join the first argument is dropped on the second, so the second comes
// first in a step list or a motion. Ids tell an original from its copy, which is why many checks
// compare ids and not contents. A combination that is not possible comes back as an empty Value.
Rational q(std::int64_t n, std::int64_t d = 1) { return Rational{n, d}; }

// A key for one quarter turn. "flip" is set only when asked for, so a plain turn has no such entry
// at all.
Value turn_key(Counter& c, bool flip = false) {
  Value k = Value::map({{"id", _next(c)}, {"rotate", 1}});
  if (flip) k.set("flip", true);
  return k;
}

// The key holds only a path and a period. The epoch and phase appear once the motion acts on a
// construction.
Value motion_key(Counter& c, Value path, double period) {
  return Value::map(
      {{"id", _next(c)}, {"motion", Value::map({{"path", std::move(path)}, {"period", period}})}});
}

Value point(double x, double y) { return Value::list({x, y}); }

// Each test gets a new fixture, so ids, model and clock start afresh every time.
class Functions : public ::testing::Test {
 protected:
  Model m;
  Counter c{1000};
  FakeClock clock;

  // Drops a on b. The order matters: a number on a seam and a seam on a number give different
  // functions.
  Value join(const Value& a, const Value& b) { return joined(m, a, b, c, clock); }
  // Returns a map whose "node" is the result and whose "compact" lists ids to show closed. It is
  // empty if def has no variable to fill.
  Value apply(const Value& def, const Value& arg) { return apply_function(m, def, arg, c, clock); }
  // Lets a act on t and returns the changed construction itself, without the map that apply
  // returns.
  Value acted(const Value& a, const Value& t) { return act(m, a, t, c, clock); }
};

TEST_F(Functions, NumbersDroppedOnSeamsMakeFunctions) {
  Value plus = seam(PLUS, c);
  Value three = blocks(3, c);
  // The number fills the right side of the seam and the left side becomes a variable. Dropping the
  // seam on the number, further down, does the reverse.
  Value plus3 = join(three, plus);  // ? + 3
  ASSERT_TRUE(is_group(plus3));
  Value terms = constituents(plus3);
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_TRUE(is_variable(terms.at(0)));
  EXPECT_EQ(material_quantity(terms.at(1)), 3);
  EXPECT_NE(node_id(terms.at(1)), node_id(three)) << "a copy of 3";
  EXPECT_TRUE(valid_inputs(plus3.get("parts"), plus3.get("inputs")));

  Value three_plus = join(plus, three);  // 3 + ?
  terms = constituents(three_plus);
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(material_quantity(terms.at(0)), 3);
  EXPECT_TRUE(is_variable(terms.at(1)));
  EXPECT_TRUE(acts(m, plus3, blocks(1, c)));
}

TEST_F(Functions, ApplyingQuestionPlusThreeToFour) {
  Value plus3 = join(blocks(3, c), seam(PLUS, c));
  Value four = blocks(4, c);
  // The variable in ? + 3 is replaced by the 4, which gives 4 + 3 = 7 and leaves no variable.
  Value applied = apply(plus3, four);
  const Value& node = applied.get("node");
  EXPECT_EQ(variables(node).size(), 0u);
  EXPECT_EQ(measure(m, node), q(7));
  EXPECT_EQ(applied.get("compact"), Value::list({node_id(four)})) << "the argument shows closed";
  // The id of the 4 is found again among the parts, so the argument was put in as it is and not
  // copied.
  EXPECT_TRUE(by_id(node.get("parts"), node_id(four)).present()) << "the argument itself";
  EXPECT_EQ(measure(m, acted(plus3, four)), q(7));
  EXPECT_TRUE(apply(blocks(2, c), four).is_empty()) << "no variable, no function";
}

TEST_F(Functions, SquaringMakesTwinsOfTheArgument) {
  Value x = variable(c);
  // The second place gets its own node but the same variable number, so both places stand for one
  // variable and are filled together.
  Value square = joined_by(x, TIMES, variable_numbered(x.get("variable").as_int(), c), c);
  Value two = blocks(2, c);
  Value node = apply(square, two).get("node");
  EXPECT_EQ(measure(m, node), q(4));
  Value terms = constituents(node);
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(node_id(terms.at(0)), node_id(two)) << "the argument itself first";
  EXPECT_NE(node_id(terms.at(1)), node_id(two)) << "a fresh copy second";
  // Both places bear the same nonzero family number, which ties the copy to the argument.
  std::int64_t twin = terms.at(0).get("twin").as_int();
  EXPECT_NE(twin, 0);
  EXPECT_EQ(terms.at(1).get("twin").as_int(), twin);
  EXPECT_EQ(terms.at(1).without("twin").without("id").get("parts").size(), two.get("parts").size());

  // An argument that already belongs to family 77 passes that number on to its new copy and is not
  // given another.
  Value twin_of_seven = blocks(2, c).with("twin", 77);
  Value again = apply(square, twin_of_seven).get("node");
  EXPECT_EQ(constituents(again).at(1).get("twin").as_int(), 77) << "an existing family is kept";
}

TEST_F(Functions, TurnsComposeIntoAStepList) {
  Value a = turn_key(c), b = turn_key(c, true);
  Value both = join(a, b);
  EXPECT_TRUE(steps(both));
  EXPECT_TRUE(turning(both));
  ASSERT_EQ(both.get("acts").size(), 2u);
  // a was dropped on b, so b's step runs first and a's step after it.
  EXPECT_EQ(both.get("acts").at(0), b);
  EXPECT_EQ(both.get("acts").at(1), a);

  Value turned_block = apply(both, block(c)).get("node");
  // flip-turn, then turn: turn becomes (-0 + 1) = 1 with flip, then 1 + 1 = 2.
  EXPECT_EQ(turned_block.get("turn").as_int(), 2);
  EXPECT_TRUE(turned_block.get("flip").as_bool());
  EXPECT_EQ(acted(a, block(c)).get("turn").as_int(), 1);
}

TEST_F(Functions, MotionsDroppedOnMotionsRunEndToEnd) {
  Value first = motion_key(c, Value::list({point(0, 0), point(1, 0)}), 1.0);
  Value second = motion_key(c, Value::list({point(5, 5), point(5, 7)}), 2.0);
  Value merged = join(second, first);
  ASSERT_TRUE(moving(merged));
  const Value& motion = merged.get("motion");
  // The second path is shifted to start where the first one ends. It runs from (5, 5) to (5, 7), a
  // step of (0, 2), so from (1, 0) it reaches (1, 2). The shared point is kept once, and the
  // periods add up, 1 + 2 = 3.
  EXPECT_EQ(motion.get("path"), Value::list({point(0, 0), point(1, 0), point(1, 2)}));
  EXPECT_DOUBLE_EQ(motion.get("period").as_real(), 3.0);
  // A key has no start time. It is taken from the clock when the motion is set on a construction.
  EXPECT_FALSE(motion.has("epoch"));

  clock.advance_frame();
  Value set = acted(first, block(c));
  EXPECT_DOUBLE_EQ(set.get("motion").get("epoch").as_real(), clock.wall_seconds());
  EXPECT_DOUBLE_EQ(set.get("motion").get("phase").as_real(), 0.0);
  Value extended = moved(set, second.get("motion"), clock);
  EXPECT_EQ(extended.get("motion").get("path").size(), 3u);
  EXPECT_DOUBLE_EQ(extended.get("motion").get("epoch").as_real(), clock.wall_seconds());
}

TEST_F(Functions, RepeatedStepListsWaitForACount) {
  Value list = join(turn_key(c), turn_key(c));
  // A times seam dropped on a step list wraps the list in a single step whose count of -1 means
  // that it still waits for a number. Until then the list does not count as turning.
  Value repeat = join(seam(TIMES, c), list);
  ASSERT_TRUE(steps(repeat));
  const Value& step = repeat.get("acts").at(0);
  EXPECT_EQ(step.get("times").as_int(), -1);
  EXPECT_EQ(step.get("acts"), list.get("acts"));
  EXPECT_TRUE(waiting(step));
  EXPECT_FALSE(turning(repeat));

  Value thrice = join(blocks(3, c), repeat);
  EXPECT_EQ(thrice.get("acts").at(0).get("times").as_int(), 3);
  EXPECT_TRUE(turning(thrice));
  // Three rounds of two turns make six steps. Four quarter turns are a full circle, so six leave
  // the block at turn 2.
  EXPECT_EQ(unrolled(thrice).size(), 6u);
  EXPECT_EQ(apply(thrice, block(c)).get("node").get("turn").as_int(), 2) << "six quarter turns";

  // Amounts that cannot be a count: each leaves the step at -1, so the list goes on waiting.
  struct Refused {
    const char* what;
    Value amount;
  } refused[] = {
      {"65", blocks(65, c)},
      {"a fraction", value_of(q(1, 2), c)},
      {"a negative number", value_of(q(-2), c)},
  };
  for (const Refused& r : refused) {
    Value kept = join(r.amount, repeat);
    EXPECT_EQ(kept.get("acts").at(0).get("times").as_int(), -1) << r.what;
  }
  // Zero is a proper count and differs from -1: the step no longer waits, and it runs nothing.
  Value zero = join(value_of(q(0), c), repeat);
  EXPECT_EQ(zero.get("acts").at(0).get("times").as_int(), 0);
}

TEST_F(Functions, FillingACountOnAConstructionAppliesItsSteps) {
  Value step = Value::map({{"id", _next(c)}, {"times", -1}, {"acts", Value::list({turn_key(c)})}});
  Value waiting_block = block(c).with("acts", Value::list({step}));
  EXPECT_TRUE(acts(m, blocks(2, c), waiting_block));
  // The 2 fills the waiting count, the turn runs twice at once, and the finished step list is
  // removed from the block.
  Value done = acted(blocks(2, c), waiting_block);
  EXPECT_EQ(done.get("turn").as_int(), 2);
  EXPECT_FALSE(done.has("acts"));

  // The new turn may not overtake the waiting step, so it is queued after it and the block stays
  // unturned for now.
  Value deferred = acted(turn_key(c), waiting_block);
  EXPECT_EQ(deferred.get("acts").size(), 2u) << "keys wait behind the count";
}

TEST_F(Functions, UnrolledAndPendingSteps) {
  Value turn = turn_key(c), flip_turn = turn_key(c, true);
  Value twice = Value::map({{"id", _next(c)}, {"times", 2}, {"acts", Value::list({flip_turn})}});
  Value later = Value::map({{"id", _next(c)}, {"times", -1}, {"acts", Value::list({turn})}});
  Value n = variable(c).with("acts", Value::list({turn, twice, later, turn}));
  // Unrolling writes out the counted step twice and stops at the first step without a count. The
  // last turn could run by itself, but it stays pending because order has to be kept.
  EXPECT_EQ(unrolled(n), Value::list({turn, flip_turn, flip_turn}));
  EXPECT_EQ(pending(n), Value::list({later, turn}));
  Value none = Value::map({{"id", _next(c)}, {"times", 0}, {"acts", Value::list({turn})}});
  EXPECT_EQ(unrolled(Value::map({{"acts", Value::list({none, turn})}})), Value::list({turn}));
  // Counts multiply through nesting: past the limit there is no unrolling at all, and a
  // huge count over no steps costs nothing.
  Value deep = turn;
  // Four levels of 64 would make 64 × 64 × 64 × 64 = 16777216 turns. The result is an empty list
  // and not a shortened one, so apply makes no node instead of a partly turned block.
  for (int level = 0; level < 4; ++level)
    deep = Value::map({{"id", _next(c)}, {"times", 64}, {"acts", Value::list({deep})}});
  EXPECT_TRUE(unrolled(Value::map({{"acts", Value::list({deep})}})).is_empty());
  EXPECT_FALSE(turning(variable(c).with("acts", Value::list({deep}))));
  EXPECT_TRUE(apply(variable(c).with("acts", Value::list({deep})), block(c)).get("node").is_empty());
  // The count is 2 to the power of 60 but there are no steps under it, so the size has to be
  // judged by the steps produced and not by the count.
  Value hollow = Value::map({{"id", _next(c)}, {"times", std::int64_t{1} << 60}, {"acts", Value::list()}});
  EXPECT_EQ(unrolled(Value::map({{"acts", Value::list({hollow, turn})}})), Value::list({turn}));
  // Two levels give 64 × 64 = 4096 steps, which is still within the limit.
  Value two_levels = Value::map({{"id", _next(c)}, {"times", 64},
                                 {"acts", Value::list({Value::map({{"id", _next(c)}, {"times", 64},
                                                                   {"acts", Value::list({turn})}})})}});
  EXPECT_EQ(unrolled(Value::map({{"acts", Value::list({two_levels})}})).size(), 4096u);

  Value nested = Value::map({{"id", _next(c)}, {"times", 2}, {"acts", Value::list({later})}});
  EXPECT_TRUE(waiting(nested)) << "a step waits when one of its own steps does";

  // A pending step stays attached to what the function makes.
  Value applied = apply(n, block(c)).get("node");
  // The turn goes from 0 to 1, the first flip-turn gives -1 + 1 = 0, and the second gives -0 + 1 =
  // 1.
  EXPECT_EQ(applied.get("turn").as_int(), 1);  // turn, flip-turn, flip-turn
  EXPECT_EQ(applied.get("acts"), Value::list({later, turn}));
}

TEST_F(Functions, PaintKeysPaintAndLeaveTheStructure) {
  Value three = blocks(3, c, BLUE);
  Value ellipse = Value::map({{"id", _next(c)}, {"shape", "ellipse"}});
  // Paint goes into the "surface" entry, together with the id of the key that made it, so the
  // parts stay equal to those of the unpainted three.
  Value shaped = acted(ellipse, three);
  EXPECT_EQ(shaped.get("surface").get("id").as_int(), node_id(ellipse));
  EXPECT_EQ(shaped.get("surface").get("shape").as_string(), "ellipse");
  EXPECT_EQ(shaped.get("parts"), three.get("parts"));

  // Colour components are exact rationals in Value form, not plain reals.
  Value rgb =
      Value::list({Relation::to_value(q(1)), Relation::to_value(q(0)), Relation::to_value(q(0))});
  Value red = Value::map({{"id", _next(c)}, {"rgb", rgb}});
  EXPECT_TRUE(acts(m, red, three));
  // The colour is added to the surface that is already there, so the ellipse from the key before
  // survives.
  Value painted_red = acted(red, shaped);
  EXPECT_EQ(painted_red.get("surface").get("rgb"), rgb);
  EXPECT_EQ(painted_red.get("surface").get("shape").as_string(), "ellipse");
  EXPECT_EQ(painted_red.get("parts"), three.get("parts"));

  Value blue = Value::map({{"id", _next(c)}, {"rgb", rgb}});
  EXPECT_FALSE(acts(m, red, blue)) << "a material does not act on a material";
  EXPECT_FALSE(acts(m, red)) << "nor on nothing";
}

TEST_F(Functions, SeamsDroppedOnSeams) {
  Value divide = join(seam(MINUS, c), seam(MINUS, c));
  EXPECT_EQ(symbol(divide), "÷") << "subtraction on subtraction stacks";
  Value power = join(seam(PLUS, c), seam(TIMES, c));
  EXPECT_EQ(symbol(power), "^");
  // Each of the three places is a variable of its own, so the first one occurs just once. The step
  // list below differs: it fills both sides with a single variable.
  Value chain = join(seam(MINUS, c), seam(TIMES, c));  // (? × ?) − ?
  EXPECT_TRUE(is_group(chain));
  EXPECT_EQ(variables(chain).size(), 3u);
  EXPECT_EQ(count_operators(chain), 1);
  EXPECT_EQ(occurrences(chain, variables(chain).entries()[0].key.as_int()), 1);
  EXPECT_EQ(label(m, chain), "?");

  Value steps_times = join(seam(PLUS, c), join(turn_key(c), turn_key(c)));
  Value sv = variables(steps_times);
  EXPECT_EQ(sv.size(), 1u) << "a step list plus itself: one variable in both places";
  EXPECT_EQ(occurrences(steps_times, sv.entries()[0].key.as_int()), 2);

  Value stop = Value::map({{"id", _next(c)}, {"stop", true}});
  EXPECT_FALSE(participates(stop));
  // A stop key takes no part in combinations, so the drop gives an empty Value.
  EXPECT_TRUE(join(stop, seam(PLUS, c)).is_empty());
}

TEST_F(Functions, KeysActingOnSeamsAndTokensBuildingRules) {
  Value a = turn_key(c), b = turn_key(c, true);
  Value turned_seam = acted(a, seam(TIMES, c));  // the seam becomes ? × ? first
  EXPECT_TRUE(is_group(turned_seam));
  EXPECT_EQ(variables(turned_seam).size(), 2u);
  EXPECT_EQ(turned_seam.get("turn").as_int(), 1);

  // rule keeps the order of its list, a and then b, whereas dropping a on b puts b first.
  Value turns = rule(m, Value::list({a, b}), c, clock);
  EXPECT_TRUE(turning(turns));
  EXPECT_EQ(turns.get("acts"), Value::list({a, b}));

  // The times seam joins the 2 and the 3, and the block that follows without a seam is added: 2 ×
  // 3 + 1 = 7.
  Value sum = rule(m, Value::list({blocks(2, c), seam(TIMES, c), blocks(3, c), blocks(1, c)}), c,
                   clock);  // (2 × 3) + 1
  EXPECT_EQ(measure(m, sum), q(7));
}

TEST_F(Functions, ColoursAddedToBlocksTintThem) {
  Value rgb =
      Value::list({Relation::to_value(q(1)), Relation::to_value(q(0)), Relation::to_value(q(0))});
  Value red = Value::map({{"id", _next(c)}, {"rgb", rgb}});
  Value three = blocks(3, c);
  // normal needs a counter for the nodes it makes. A separate one leaves the fixture's ids
  // untouched.
  Counter scratch;
  Value v = normal(m, joined_by(three, PLUS, red, c), scratch);
  // The colour becomes a tint and adds nothing to the quantity, which stays 3.
  EXPECT_EQ(v.get("tint"), rgb);
  EXPECT_EQ(material_quantity(v), 3);
  EXPECT_EQ(label(m, joined_by(red, PLUS, red, c)), "");
}

TEST_F(Functions, KindsOfKeys) {
  Value x = variable(c);
  EXPECT_FALSE(steps(x)) << "no steps";
  // The same step makes a plain variable a step list, but not a variable that has a colour.
  EXPECT_FALSE(steps(x.with("acts", Value::list({turn_key(c)})).with("color", Value(RED))));
  // An amount has a definite value, whole or fractional. An open variable or a bare seam rules it
  // out.
  EXPECT_TRUE(amount(m, blocks(3, c)));
  EXPECT_TRUE(amount(m, value_of(q(1, 2), c)));
  EXPECT_FALSE(amount(m, joined_by(x, PLUS, blocks(3, c), c)));
  EXPECT_FALSE(amount(m, seam(PLUS, c)));
  EXPECT_EQ(form_of(m, blocks(2, c), c, clock).get("parts").size(), 3u) << "acts on nothing";
  Value rotated = form_of(m, turn_key(c), c, clock);
  EXPECT_TRUE(steps(rotated));
  // Reduces the step list made from a single turn back to a simple transform key, which keeps the
  // id of the list.
  Value named = named_key(rotated);
  EXPECT_TRUE(is_transform(named));
  EXPECT_EQ(node_id(named), node_id(rotated));
}

}  // namespace
}  // namespace tabrilo
