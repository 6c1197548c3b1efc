// Evaluation and observation: values of numbers, the block builders, laws on blocks and
// value nodes, labels, and the caches of the model.
#include <gtest/gtest.h>

#include <cmath>

#include "construction_fixture.h"

namespace tabrilo {
namespace {

using namespace fixture;

// The denominator defaults to 1, so q(7) is a whole number and q(3, 4) a fraction.
Rational q(std::int64_t n, std::int64_t d = 1) { return Rational{n, d}; }

// Each call evaluates in a new Model, with no bindings and nothing cached, so the result depends
// on the node alone and not on earlier evaluations in the same test. Nodes made on the way take
// their ids from a scratch counter, separate from the one the test builds its operands with.
Value evaluated(const Value& n) {
  Model m;
  Counter scratch;
  return normal(m, n, scratch);
}

// The top edge and the left and right edges of a placed part, in the group's frame.
struct Edges {
  double top, left, right;
};
// Adds the part's position to its node's stored bounds, which are measured from the node's own
// origin. A part at (2, 0) whose bounds start at x = -1 and are 2 wide has left = 1 and right = 3.
Edges edges_of(const Value& placed) {
  Rect r = stored_bounds(placed.get("node"));
  Vec2 at = placed.get("pos").as_vec2();
  return Edges{at.y + r.y, at.x + r.x, at.x + r.x + r.w};
}

// True for a node that holds no blocks at all, so callers also check material_quantity.
bool all_blocks_colored(const Value& n, Color c) {
  // The list needs a name of its own: a temporary returned by blocks(n) could be destroyed before
  // the loop had walked its items.
  Value leaves = blocks(n);
  for (const Value& b : leaves.items())
    if (!(b.get("node").get("color") == Value(c))) return false;
  return true;
}

// 64 and 65 stand on either side of the switch from blocks to a single value node, and 1 and 0 on
// either side of the lower end. Negative numbers and fractions take a value node whatever their
// size.
TEST(ValueNode, NumbersBecomeBlocksOrValueNodes) {
  struct Case {
    Rational q;
    bool blocks;
    Color color;
  } cases[] = {
      {q(0), false, VALUE_COLOR},  {q(-2), false, NEGATIVE_VALUE_COLOR},
      {q(65), false, VALUE_COLOR}, {q(3, 4), false, VALUE_COLOR},
      {q(64), true, VALUE_COLOR},  {q(1), true, VALUE_COLOR},
  };
  for (const Case& c : cases) {
    Counter counter;
    Value v = value_node(c.q, counter);
    if (c.blocks) {
      // The numerator is enough here, because the cases that expect blocks are whole numbers.
      EXPECT_EQ(material_quantity(v), c.q.n);
      EXPECT_FALSE(v.has("measure"));
      EXPECT_TRUE(all_blocks_colored(v, c.color));
    } else {
      EXPECT_EQ(Relation::read_rational(v.get("measure")), c.q);
      EXPECT_EQ(v.get("color"), Value(c.color));
      EXPECT_FALSE(is_group(v));
    }
  }
  Counter counter;
  // Rational{} is the empty rational, not zero: q(0) above gives a value node that measures 0,
  // while the empty one gives no node.
  EXPECT_TRUE(value_node(Rational{}, counter).is_empty());
}

TEST(ValueNode, SevenIsARowOfFiveWithARowOfTwoCentredBelow) {
  Counter counter;
  Value seven = value_node(q(7), counter);
  const Value& parts = seven.get("parts");
  // The parts come in the order row, seam, row. The assertion stops the test before at(1) and
  // at(2) are read from a shorter list.
  ASSERT_EQ(parts.size(), 3u);
  const Value& top = parts.at(0);
  const Value& joint = parts.at(1);
  const Value& bottom = parts.at(2);
  EXPECT_TRUE(is_operator(joint.get("node")));
  EXPECT_EQ(material_quantity(top.get("node")), 5);
  EXPECT_EQ(material_quantity(bottom.get("node")), 2);
  Vec2 a = top.get("pos").as_vec2(), s = joint.get("pos").as_vec2(),
       b = bottom.get("pos").as_vec2();
  EXPECT_DOUBLE_EQ(a.x, b.x) << "the short row is centred under the long one";
  // Rows are one unit apart, the height of a block, so they touch: with the long row at y = 0 the
  // short one is at y = 1 and the seam at 0.5.
  EXPECT_DOUBLE_EQ(b.y - a.y, 1);
  EXPECT_DOUBLE_EQ(s.y, (a.y + b.y) / 2) << "the seam sits at half a row";
  EXPECT_TRUE(complete(seven));
  EXPECT_TRUE(valid_inputs(parts, seven.get("inputs")));

  Value six = value_node(q(6), counter);
  const Value& lone = six.get("parts").at(2).get("node");
  EXPECT_FALSE(is_group(lone)) << "six is a row of five and one block";
  EXPECT_DOUBLE_EQ(six.get("parts").at(2).get("pos").as_vec2().x,
                   six.get("parts").at(0).get("pos").as_vec2().x);
}

// The limit applies to the total number of units, not to the number of copies: 51 copies of ten
// make 510 and are built, 52 would make 520 and give an empty Value. Zero copies also give an
// empty Value.
TEST(Repeated, RefusesCountsPastTheBlockLimit) {
  Counter counter;
  Value ten = blocks(10, counter);
  EXPECT_TRUE(repeated(ten, 0, counter).is_empty());
  EXPECT_TRUE(repeated(ten, 52, counter).is_empty()) << "520 units";
  EXPECT_EQ(material_quantity(repeated(ten, 51, counter)), 510);
  // Even a single copy is a new node with its own id, so it can stand beside the original without
  // two nodes sharing an id.
  Value copy = repeated(ten, 1, counter);
  EXPECT_NE(node_id(copy), node_id(ten));
  EXPECT_EQ(material_quantity(copy), 10);
}

TEST(Repeated, WideCopiesStandInASerpentineGrid) {
  Counter counter;
  Value three = blocks(3, counter);  // 3 wide, 1 high: one column of copies
  // By the formula used below, ceil(sqrt(3 * 1 / 3)) = 1 column, so three rows of height 1 make a
  // 3 x 3 square.
  Value column = repeated(three, 3, counter);
  Rect r = stored_bounds(column);
  EXPECT_DOUBLE_EQ(r.w, 3);
  EXPECT_DOUBLE_EQ(r.h, 3);

  Value square = blocks(10, counter);  // 5 x 2
  Value grid = repeated(square, 4, counter);
  // ceil(sqrt(4 * 2 / 5)) = 2 columns, two rows of pitch (5, 2).
  Rect g = stored_bounds(grid);
  EXPECT_DOUBLE_EQ(g.w, 10);
  EXPECT_DOUBLE_EQ(g.h, 4);
  EXPECT_EQ(count_operators(grid), 3);
  EXPECT_TRUE(complete(grid));
  // Copy 2 starts the second row under copy 1 (the serpentine turns back).
  const Value& parts = grid.get("parts");
  Vec2 copy1{}, copy2{};
  int copies = 0;
  // Seams stand between the copies in the part list and are skipped, so the count runs over copies
  // from zero. Copies 0 and 1 fill the first row, copy 2 stands under copy 1 and copy 3 under copy
  // 0, which keeps consecutive copies next to each other. If both rows ran the same way, copy 2
  // would stand under copy 0 and the x check would fail.
  for (const Value& p : parts.items()) {
    if (is_operator(p.get("node"))) continue;
    if (copies == 1) copy1 = p.get("pos").as_vec2();
    if (copies == 2) copy2 = p.get("pos").as_vec2();
    ++copies;
  }
  EXPECT_DOUBLE_EQ(copy1.x, copy2.x);
  EXPECT_DOUBLE_EQ(copy2.y - copy1.y, 2);
}

TEST(Normal, TwoRowsAddedBecomeCopiesSideBySideTopsLevel) {
  Counter c;
  Value two = blocks(2, c), three = blocks(3, c);
  Value sum = joined_by(two, PLUS, three, c);
  Value v = evaluated(sum);
  ASSERT_TRUE(is_group(v));
  EXPECT_EQ(material_quantity(v), 5);
  EXPECT_EQ(count_operators(v), 1);
  const Value& parts = v.get("parts");
  ASSERT_EQ(parts.size(), 3u);
  // Edges are compared instead of positions because the rows differ in width. Part 1 is the seam,
  // so parts 0 and 2 are the two rows, and equal right and left edges mean they touch without a
  // gap.
  Edges a = edges_of(parts.at(0)), b = edges_of(parts.at(2));
  EXPECT_DOUBLE_EQ(a.top, b.top);
  EXPECT_DOUBLE_EQ(a.right, b.left);
  EXPECT_NE(node_id(parts.at(0).get("node")), node_id(two)) << "copies, not the operands";
  EXPECT_TRUE(complete(v));
}

TEST(Normal, AChainOfThreeRowsIsOneRowOfThreeCopies) {
  Counter c;
  Value a = blocks(2, c), b = blocks(3, c), d = blocks(4, c);
  Value sum = joined_by(a, PLUS, b, c);
  // The third row is attached to b, the last row of the sum, so the chain reads 2 + 3 + 4.
  sum = attached(sum, node_id(b), d, Vec2{5, 0}, c);
  Value v = evaluated(sum);
  EXPECT_EQ(material_quantity(v), 9);
  EXPECT_EQ(count_operators(v), 2);
  EXPECT_EQ(constituents(v).size(), 3u);
  const Value& parts = v.get("parts");
  // Three rows and two seams make five parts, so 0 and 4 are the two ends of the chain.
  EXPECT_DOUBLE_EQ(edges_of(parts.at(0)).top, edges_of(parts.at(4)).top);
}

TEST(Normal, SumsReadThroughSeamsOfTheSameOrder) {
  // a + (b + c) wired inside one group reads as the three terms a, b, c.
  Counter c;
  Value a = blocks(2, c), b = blocks(2, c), d = blocks(2, c);
  Value s1 = seam(PLUS, c), s2 = seam(PLUS, c);
  std::int64_t ia = node_id(a), ib = node_id(b), id = node_id(d);
  std::int64_t i1 = node_id(s1), i2 = node_id(s2);
  // An input that names a seam stands for that seam's result: s2 combines b and d, and s1 combines
  // a with the result of s2. The links only say which nodes touch, from left to right, and would
  // be the same for (a + b) + c, so the grouping rests on the inputs alone.
  Value g = Value::map({{"id", _next(c)},
                        {"parts", Value::list({placed_node(a, {0, 0}), placed_node(s1, {1.5, 0}),
                                               placed_node(b, {3, 0}), placed_node(s2, {4.5, 0}),
                                               placed_node(d, {6, 0})})},
                        {"links", Value::list({Value::list({ia, i1}), Value::list({i1, ib}),
                                               Value::list({ib, i2}), Value::list({i2, id})})},
                        {"inputs", Value::map({{Key(i1), Value::list({ia, i2})},
                                               {Key(i2), Value::list({ib, id})}})}});
  Value v = evaluated(g);
  EXPECT_EQ(material_quantity(v), 6);
  EXPECT_EQ(constituents(v).size(), 3u) << "laid out as one row";
}

TEST(Normal, DifferencesAreFreshBlocksInTheValueColour) {
  Counter c;
  // The operands have colours of their own, so a result in VALUE_COLOR shows that no operand's
  // block was reused with its colour.
  Value five = blocks(5, c, RED), three = blocks(3, c, BLUE);
  Value v = evaluated(joined_by(five, MINUS, three, c));
  EXPECT_EQ(material_quantity(v), 2);
  EXPECT_TRUE(all_blocks_colored(v, VALUE_COLOR));

  Value negative = evaluated(joined_by(three, MINUS, five, c));
  // 3 - 5 = -2 cannot be shown as blocks, so the result is read from the measure of a value node.
  EXPECT_EQ(Relation::read_rational(negative.get("measure")), q(-2));
  EXPECT_EQ(negative.get("color"), Value(NEGATIVE_VALUE_COLOR));

  Value six = blocks(6, c);
  EXPECT_EQ(material_quantity(evaluated(joined_by(six, DIVIDE, three, c))), 2);
  Value zero = value_of(q(0), c);
  // Division by zero gives an empty Value, the same answer as for other expressions without a
  // value.
  EXPECT_TRUE(evaluated(joined_by(six, DIVIDE, zero, c)).is_empty());
}

TEST(Normal, LargeSumsAndProductsBecomeValueNodesColouredByTheirOperands) {
  Counter c;
  Value red = blocks(400, c, RED), blue = blocks(200, c, BLUE);
  // 400 + 200 = 600 is past the block limit, so the sum becomes one value node. Its colour is a
  // weighted mix: blue has 200 / 600 = 1/3 of the total and red the other 2/3.
  Value sum = evaluated(joined_by(red, PLUS, blue, c));
  EXPECT_EQ(Relation::read_rational(sum.get("measure")), q(600));
  Color mixed = sum.get("color").as_color();
  EXPECT_NEAR(mixed.r, 2.0 / 3, 1e-12);
  EXPECT_NEAR(mixed.b, 1.0 / 3, 1e-12) << "blended by the second operand's share";

  Value product = evaluated(joined_by(blocks(30, c, RED), TIMES, blocks(20, c, BLUE), c));
  EXPECT_EQ(Relation::read_rational(product.get("measure")), q(600));
  EXPECT_EQ(product.get("color"), Value(RED)) << "a product takes its first operand's pigment";

  // 3 × 1/2 is small but not whole, so it also becomes a value node, and it still takes the colour
  // of the first operand.
  Value half = evaluated(joined_by(blocks(3, c, RED), TIMES, value_of(q(1, 2), c), c));
  EXPECT_EQ(Relation::read_rational(half.get("measure")), q(3, 2));
  EXPECT_EQ(half.get("color"), Value(RED));
}

TEST(Normal, ProductsCopyTheFirstOperand) {
  Counter c;
  // 22 × 23 = 506 is just inside the block limit. The operands differ by one so that the seam
  // count shows which of them is copied: 23 copies of 22 need 22 seams, while 22 copies of 23
  // would need 21.
  Value v = evaluated(joined_by(blocks(22, c), TIMES, blocks(23, c), c));
  EXPECT_EQ(material_quantity(v), 506);
  EXPECT_EQ(count_operators(v), 22) << "23 copies of 22 joined by seams";
  EXPECT_TRUE(complete(v));
}

TEST(Normal, PowersAndTheirLimits) {
  struct Case {
    std::int64_t a;
    Value law;
    std::int64_t b;
    std::int64_t want;  // -1: no value
  } cases[] = {
      {2, POWER, 2, 4},   {2, POWER, 3, 8},  {1, POWER, 7, 1},  {7, POWER, 1, 7},
      {3, POWER, 5, 243}, {3, POWER, 6, -1}, {2, ARROW, 3, 16}, {2, ARROW, 4, -1},
  };
  // The refused cases are those whose result passes the block limit: 3 ^ 5 = 243 fits and 3 ^ 6 =
  // 729 does not. ARROW builds a tower of powers: 2 with 3 is 2 ^ (2 ^ 2) = 16, and 2 with 4 is 2
  // ^ 16 = 65536.
  for (const Case& k : cases) {
    Counter c;
    Value v = evaluated(joined_by(blocks(k.a, c), k.law, blocks(k.b, c), c));
    if (k.want < 0)
      EXPECT_TRUE(v.is_empty()) << k.a << " " << symbol(seam(k.law, c)) << " " << k.b;
    else
      EXPECT_EQ(material_quantity(v), k.want) << k.a << " " << symbol(seam(k.law, c)) << " " << k.b;
  }
  Counter c;
  Value two = blocks(2, c);
  Value squared = evaluated(joined_by(two, POWER, blocks(2, c), c));
  EXPECT_EQ(count_operators(squared), 1) << "2 ^ 2 is two copies of 2";
  Model m;
  // The square root of 2 is irrational, so no Rational can hold it and the power has no value.
  Value root = joined_by(two, POWER, value_of(q(1, 2), c), c);
  EXPECT_TRUE(observe(m, root).is_empty());
  // The label tells the kinds of missing value apart: "!" for a finished expression without a
  // value, "…" for one with an open seam and "?" for one that depends on an unbound variable.
  EXPECT_EQ(label(m, root), "!");
}

TEST(Normal, PlainGroupsAndLeavesAreTheirOwnValue) {
  Counter c;
  Value pair = joined_by(block(c), PLUS, block(c), c);
  EXPECT_TRUE(set_out(pair));
  // A sum of blocks that is already set out comes back as the very same node, with no copy made.
  // The operands of a difference are not its result, which is why set_out is false for MINUS
  // below.
  EXPECT_TRUE(evaluated(pair).same_storage(pair));
  Value half = value_of(q(1, 2), c);
  EXPECT_EQ(evaluated(half), half);
  EXPECT_TRUE(evaluated(seam(PLUS, c)).is_empty());
  EXPECT_FALSE(set_out(joined_by(block(c), MINUS, block(c), c)));
}

TEST(Normal, StrayPartsEqualitiesAndOpenSeamsHaveNoValue) {
  Counter c;
  Value sum = joined_by(blocks(2, c), PLUS, blocks(2, c), c);
  Value stray = sum;
  // No seam takes the pushed row as an input and no link touches it, so the group is left with two
  // loose ends and no single result.
  stray.edit("parts")->push(placed_node(blocks(2, c), Vec2{0, 3}));
  EXPECT_TRUE(evaluated(stray).is_empty());
  EXPECT_TRUE(evaluated(joined_by(blocks(2, c), EQUALS, blocks(2, c), c)).is_empty());

  Value open = sum;
  std::int64_t s = node_id(sum.get("parts").at(1).get("node"));
  // The seam keeps its left operand and loses its right one, which makes the group unfinished as
  // well as without a value.
  open.edit("inputs")->set(Key(s), Value::list({sum.get("parts").at(0).get("node").get("id")}));
  EXPECT_TRUE(evaluated(open).is_empty());
  EXPECT_FALSE(complete(open));
  Model m;
  EXPECT_EQ(label(m, open), "…");
}

TEST(Normal, VariablesAreFormsUntilBound) {
  Counter c;
  Value x = variable(c);
  std::int64_t number = x.get("variable").as_int();
  Model m;
  Counter scratch;
  Value unbound = normal(m, x, scratch);
  // A form is a list of terms, each a variable number with its coefficient. Number 0 is the
  // constant term and is kept even at zero, so x alone reads 0 + 1·x, and x + 3 changes only the
  // constant.
  EXPECT_EQ(Relation::read_form(unbound.get("form")), (Form{{Term{0, q(0)}, Term{number, q(1)}}}));
  EXPECT_TRUE(observe(m, x).is_empty()) << "a form is no value on the board";
  EXPECT_EQ(label(m, x), "?");

  Value plus3 = joined_by(x, PLUS, blocks(3, c), c);
  EXPECT_EQ(Relation::read_form(normal(m, plus3, scratch).get("form")),
            (Form{{Term{0, q(3)}, Term{number, q(1)}}}));
  EXPECT_EQ(label(m, plus3), "?");

  // The binding is keyed by the variable's number, the one its term carries in the form, and not
  // by the id of the node.
  m.bindings.set(Key(number), Relation::to_value(q(4)));
  m.seen = Value::map();  // as a refresh does once the bindings change
  EXPECT_EQ(material_quantity(normal(m, x, scratch)), 4);
  EXPECT_EQ(material_quantity(observe(m, plus3)), 7);
  EXPECT_TRUE(normal(m, x, scratch, true).has("form")) << "symbolic ignores the bindings";

  // The painted node keeps the id of x and differs only in content. With x bound to 4, the surface
  // must pass to the value that takes its place.
  Value painted_x = x.with("surface", Value::map({{"id", 9}, {"rgb", Value::list({})}}));
  EXPECT_TRUE(normal(m, painted_x, scratch).has("surface"));
}

TEST(Observe, MeasureQuantityAndLabels) {
  Model m;
  Counter c;
  Value three_quarters = value_of(q(3, 4), c);
  EXPECT_EQ(measure(m, three_quarters), q(3, 4));
  EXPECT_DOUBLE_EQ(quantity(m, three_quarters), 0.75);
  EXPECT_EQ(label(m, three_quarters), "3/4");
  EXPECT_EQ(label(m, blocks(7, c)), "7");
  EXPECT_EQ(label(m, value_of(q(-5), c)), "-5");
  // 77 is a variable number with no binding in this model, so the form cannot be turned into a
  // number.
  Form x_plus_1{{Term{0, q(1)}, Term{77, q(1)}}};
  Value symbolic = Value::map({{"id", _next(c)}, {"form", Relation::to_value(x_plus_1)}});
  EXPECT_EQ(label(m, joined_by(symbolic, PLUS, blocks(3, c), c)), "?") << "a form inside";

  Value red = Value::map({{"id", _next(c)},
                          {"rgb", Value::list({Relation::to_value(q(1)), Relation::to_value(q(0)),
                                               Relation::to_value(q(0))})}});
  // A colour without a number still counts as resolved. It has an empty label and an empty
  // measure, and quantity, which has no empty result, gives -1. A bare seam is not resolved.
  EXPECT_EQ(label(m, red), "");
  EXPECT_TRUE(measure(m, red).empty());
  EXPECT_DOUBLE_EQ(quantity(m, red), -1);
  EXPECT_TRUE(resolved(m, red));
  EXPECT_FALSE(resolved(m, seam(PLUS, c)));
}

TEST(Observe, SeenCacheIsEmptiedPastItsLimit) {
  Model m;
  Counter c;
  // The loop observes SEEN_LIMIT + 1 different nodes, and all of them are still cached afterwards:
  // the size is checked before a store, and for the last node it is only at the limit, not past
  // it.
  for (std::size_t i = 0; i <= SEEN_LIMIT; ++i)
    observe(m, value_of(q(static_cast<std::int64_t>(i)), c));
  EXPECT_EQ(m.seen.size(), SEEN_LIMIT + 1);
  Value known = value_of(q(5000), c);
  observe(m, known);
  EXPECT_EQ(m.seen.size(), 1u) << "emptied before the new entry is stored";
  // This node is cached by now, so observing it again neither empties the cache nor adds to it.
  observe(m, known);
  EXPECT_EQ(m.seen.size(), 1u);
}

TEST(Observe, RootsObservedInARefreshAreServedFromTheirObservation) {
  Model m;
  Counter c;
  Value sum = joined_by(blocks(4, c), PLUS, blocks(5, c), c);
  place(m, sum);
  refresh_observations(m);
  const Value& stored = m.observations.get(node_id(sum));
  ASSERT_TRUE(stored.present());
  // With seen emptied, a result can only come from the stored observation or from a new
  // evaluation, and the size check below rules out the second.
  m.seen = Value::map();
  Value first = observe(m, sum);
  Value second = observe(m, sum);
  EXPECT_TRUE(first.same_storage(stored.get("result")));
  EXPECT_TRUE(second.same_storage(first));
  EXPECT_EQ(m.seen.size(), 0u) << "no evaluation ran";

  Value changed =
      attached(sum, node_id(sum.get("parts").at(2).get("node")), blocks(1, c), Vec2{8, 0}, c);
  // The changed sum keeps its root id, so a lookup by id alone would answer 9, the stored result
  // of 4 + 5.
  EXPECT_EQ(material_quantity(observe(m, changed)), 10) << "same id, new content";
}

TEST(Complete, FinishedConstructions) {
  Counter c;
  EXPECT_FALSE(complete(Value()));
  EXPECT_FALSE(complete(seam(PLUS, c)));
  EXPECT_TRUE(complete(block(c)));
  // Complete is about the wiring and not the result: 2 - 2 is complete although nothing is left,
  // while an equality is not, even with both sides present.
  EXPECT_TRUE(complete(joined_by(blocks(2, c), MINUS, blocks(2, c), c)));
  EXPECT_FALSE(complete(joined_by(blocks(2, c), EQUALS, blocks(2, c), c)));
  Value inner_open = joined_by(blocks(2, c), PLUS, blocks(2, c), c);
  // The outer sum has both its operands and only the inner seam is emptied, so the check has to
  // reach into the operands.
  inner_open.edit("inputs")->set(Key(node_id(inner_open.get("parts").at(1).get("node"))),
                                 Value::list());
  EXPECT_FALSE(complete(joined_by(inner_open, PLUS, blocks(2, c), c)));
}

TEST(Builders, ChainedRowAndJoinMaterial) {
  Counter c;
  Value only = block(c);
  EXPECT_TRUE(chained({only}, c).same_storage(only));
  Value chain = chained({block(c), block(c), block(c)}, c);
  EXPECT_EQ(count_operators(chain), 2);
  // The parts run block, seam, block, seam, block, so index 3 is the second seam. It is the output
  // because no other seam takes it as an input.
  EXPECT_EQ(output(chain.get("parts"), chain.get("inputs")),
            node_id(chain.get("parts").at(3).get("node")))
      << "the last seam consumes the chain so far";
  // A value node of 3 holds no blocks to put in a row. The next two refusals are about size: 300 +
  // 300 = 600 is past the block limit.
  EXPECT_TRUE(row({blocks(2, c), value_of(q(3), c)}, c).is_empty());
  EXPECT_TRUE(row({blocks(300, c), blocks(300, c)}, c).is_empty());
  EXPECT_TRUE(join_material(blocks(300, c), blocks(300, c), c).is_empty());
  Rect r = stored_bounds(seam(PLUS, c));
  EXPECT_NEAR(r.w, GAP, 1e-12);
}

}  // namespace
}  // namespace tabrilo

namespace tabrilo {
namespace {

using namespace fixture;

// n blocks taken away one by one from a value node of n, as one flat group of 2n + 1
// parts: a chain far longer than any the player builds, as a shared code could hold.
Value long_difference(std::int64_t n, Counter& c) {
  std::vector<Value> parts;
  Value links = Value::list();
  std::vector<MapEntry> inputs;
  Value start = value_of(Rational{n, 1}, c);
  // The id whose result the next seam takes: first the start node, then each seam in turn. For n =
  // 2 the inputs are s1: [start, b1] and s2: [s1, b2], which reads (start - b1) - b2.
  std::int64_t previous = node_id(start);
  parts.push_back(placed_node(start, {0, 0}));
  for (std::int64_t i = 1; i <= n; ++i) {
    Value s = seam(MINUS, c), b = block(c);
    // Block i stands at x = i with its seam half a unit before it.
    parts.push_back(placed_node(s, {i - 0.5, 0}));
    parts.push_back(placed_node(b, {static_cast<double>(i), 0}));
    inputs.push_back(MapEntry{Key(node_id(s)), Value::list({previous, node_id(b)})});
    links.push(Value::list({previous, node_id(s)}));
    links.push(Value::list({node_id(s), node_id(b)}));
    previous = node_id(s);
  }
  return Value::map({{"id", _next(c)},
                     {"parts", Value::list(std::move(parts))},
                     {"links", links},
                     {"inputs", Value::map(std::move(inputs))}});
}

TEST(Normal, LongChainsStayOffTheCallStack) {
  Counter c;
  Model m;
  // Each seam takes the result of the one before, so the inputs nest 1000 levels deep, and an
  // evaluation that called itself for each input would need as many stack frames. Both the
  // evaluation and the symbolic form have to get through this depth and end at 1000 - 1000 = 0.
  Value chain = long_difference(1000, c);
  Value v = normal(m, chain, c);
  EXPECT_EQ(Relation::read_rational(v.get("measure")), (Rational{0, 1}));
  EXPECT_EQ(symbolic_form(m, chain), (Form{{Term{0, Rational{0, 1}}}}));
}

}  // namespace
}  // namespace tabrilo
