// Train bays, clear spots, board items, the motion and work predicates, the motion phase.
#include "admission/bays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "construction_fixture.h"
#include "model_invariants.h"
#include "platform/headless/fake_clock.h"

namespace tabrilo {
namespace {

using namespace fixture;
using testing_support::model_invariants;

// Builds small stations with goals, drops constructions near the train bays and checks what the
// admission functions answer. A Station holds the model and the context, and work() hands them to
// the function under test. The answer is a plan, a map with a root or a list of parts, and an
// empty map means that the drop is refused. accepted() installs a plan on a copy of the model and
// checks the invariants there. From the layout of board items onward the tests call plain
// functions and need no Station.
const Rect AREA{-8, -4, 16, 12};

Value goal(Vec2 pos, std::int64_t quantity) {
  return Value::map({{"pos", pos}, {"quantity", quantity}, {"asset", "carriage"}});
}

// One cell counts as one unit, so the quantity always agrees with the shape: three cells make a
// goal of 3.
Value shaped_goal(Vec2 pos, const Value& cells) {
  return goal(pos, static_cast<std::int64_t>(cells.size())).with("shape", cells);
}

// A station board: the model, its tray and grab, and a context with goals and the area.
struct Station {
  Counter ids{1};
  Model model;
  Value keys = Value::map();
  Value grab = Value::map();
  Value context = Value::map({{"area", AREA}, {"mode", "s1"}, {"goals", Value::list()}});
  FakeClock clock;

  // The Working sees later changes: tests replace the goals or put down another root after this
  // call and expect the same Working to answer for the new board. The Station therefore has to
  // outlive it.
  Working work() { return Working{model, keys, grab, context, "s1", clock}; }
  void goals(std::vector<Value> list) { context.set("goals", Value::list(std::move(list))); }
  // Places n at `at`; the model's counter follows the fixture's.
  std::int64_t put(const Value& n, Vec2 at) {
    // The node was built before this call with ids from the fixture's counter, so ids.next is
    // already past them. Copying it keeps model.next_id above the ids in use, and a plan that
    // makes new nodes cannot repeat one.
    place(model, n, at);
    model.next_id = ids.next;
    return node_id(n);
  }
  // The installed result of a separation-shaped action on root `id`.
  Model accepted(std::int64_t id, const Value& action) {
    // Works on a copy, so the station keeps its board from before the drop and a test can go on
    // comparing with it.
    Model copy = model;
    EXPECT_TRUE(accept_separation(copy, id, action));
    EXPECT_TRUE(model_invariants(copy));
    return copy;
  }
};

Vec2 pos_of(const Value& placed) { return placed.get("pos").as_vec2(); }

// ---- goal_pose and into_bay --------------------------------------------------------

TEST(GoalPose, NearestBayWithinReachFirstOnATie) {
  Station s;
  s.goals({goal({-0.8, -1.4}, 2), goal({0.8, -1.4}, 3)});
  Working w = s.work();
  // 0.8 from both: below 0.85, so the first bay in goal order.
  EXPECT_DOUBLE_EQ(goal_pose(w, {0.0, -1.4}).x, -0.8);
  // From 0.1 the left bay is 0.9 away and the right one 0.7, so the nearer bay wins although it
  // comes second in the goals.
  EXPECT_DOUBLE_EQ(goal_pose(w, {0.1, -1.4}).x, 0.8);
  // 0.9 off in y is out of reach: the pointer itself.
  Vec2 far = goal_pose(w, {0.8, -0.5});
  EXPECT_DOUBLE_EQ(far.x, 0.8);
  EXPECT_DOUBLE_EQ(far.y, -0.5);
}

TEST(GoalPose, ShapedBayHasTheShorterReach) {
  Station s;
  s.goals({shaped_goal({0, -1.4}, Value::list({Value::list({0, 0}), Value::list({1, 0})}))});
  Working w = s.work();
  // A pointer 0.55 off still snaps to the shaped bay and one 0.7 off does not, while the plain
  // bays above take a pointer 0.8 off.
  EXPECT_DOUBLE_EQ(goal_pose(w, {0.55, -1.4}).x, 0.0);
  EXPECT_DOUBLE_EQ(goal_pose(w, {0.7, -1.4}).x, 0.7);
}

TEST(IntoBay, RefusesAnOccupiedBayAndAcceptsWhenTheOtherRootIsFarEnough) {
  // The second root stands 0.2 or 0.3 from the centre of the bay. At 0.2 it counts as occupying
  // the bay, at 0.3 it does not; the 0.26 below only tells the two cases apart.
  for (double apart : {0.2, 0.3}) {
    Station s;
    s.goals({goal({0, -1.4}, 5)});
    std::int64_t five = s.put(blocks(5, s.ids), {3, 2});
    s.put(block(s.ids), {apart, -1.4});
    Working w = s.work();
    Value plan = into_bay(w, five, {0.2, -1.3});
    if (apart < 0.26) {
      EXPECT_EQ(plan.size(), 0u) << apart;
      continue;
    }
    ASSERT_NE(plan.size(), 0u) << apart;
    EXPECT_EQ(node_id(plan.get("root").get("node")), five);
    // The root lands on the centre of the bay, not at the pointer (0.2, -1.3).
    EXPECT_DOUBLE_EQ(pos_of(plan.get("root")).x, 0.0);
    EXPECT_DOUBLE_EQ(pos_of(plan.get("root")).y, -1.4);
    // A root that enters a bay is closed there. It moves whole, so no new node is made and next_id
    // stays as it was.
    EXPECT_TRUE(plan.get("closed").get(five).as_bool());
    EXPECT_EQ(plan.get("next_id").as_int(), s.model.next_id);
  }
}

TEST(IntoBay, WantsTheExactMeasureOfAnUnshapedBay) {
  Station s;
  s.goals({goal({0, -1.4}, 4)});
  std::int64_t five = s.put(blocks(5, s.ids), {3, 2});
  Working w = s.work();
  // Five blocks are refused by a bay for 4 even with the pointer on its centre: the measure has to
  // be equal, not merely large enough.
  EXPECT_EQ(into_bay(w, five, {0, -1.4}).size(), 0u);
  // A shaped bay of one cell refuses the five as well. The goals are replaced behind the same
  // Working.
  s.goals({shaped_goal({0, -1.4}, Value::list({Value::list({0, 0})}))});
  EXPECT_EQ(into_bay(w, five, {0, -1.4}).size(), 0u);
}

// ---- shares and fill_train ---------------------------------------------------------

TEST(FillTrain, DealsAnOpenDivisionIntoTheFreeBaysAndLeavesTheDivisor) {
  Station s;
  s.goals({goal({-1.5, -1.4}, 4), goal({0, -1.4}, 4), goal({1.5, -1.4}, 4)});
  Value twelve = blocks(12, s.ids);
  Value three = blocks(3, s.ids);
  // 12 / 3 gives three shares of 4, one for each of the three bays.
  std::int64_t id = s.put(joined_by(twelve, DIVIDE, three, s.ids), {0, 2});
  Working w = s.work();
  // The pointer is 0.2 and 0.4 off the middle bay, a distance of about 0.45, which is near enough
  // to the train.
  Value plan = fill_train(w, id, {0.2, -1.0});
  ASSERT_NE(plan.size(), 0u);
  const Value& parts = plan.get("parts");
  // Three rows of 4 and the divisor: the rows come first, in bay order, and what stays behind
  // comes last.
  ASSERT_EQ(parts.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Value& row = parts.at(i).get("node");
    EXPECT_EQ(measure(s.model, row), Relation::rational(4)) << i;
    EXPECT_DOUBLE_EQ(pos_of(parts.at(i)).x, -1.5 + 1.5 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(pos_of(parts.at(i)).y, -1.4);
    EXPECT_TRUE(plan.get("closed").get(node_id(row)).as_bool());
  }
  // The divisor keeps its own id and stands where the construction stood, at (0, 2).
  EXPECT_EQ(node_id(parts.at(3).get("node")), node_id(three));
  EXPECT_DOUBLE_EQ(pos_of(parts.at(3)).x, 0.0);
  EXPECT_DOUBLE_EQ(pos_of(parts.at(3)).y, 2.0);
  // The rows are new nodes, so the plan has to carry a raised next_id, or nodes made later would
  // repeat their ids.
  EXPECT_GT(plan.get("next_id").as_int(), s.model.next_id);
  s.accepted(id, plan);
}

TEST(FillTrain, NeedsThePointerNearTheTrain) {
  Station s;
  s.goals({goal({-1.5, -1.4}, 4), goal({0, -1.4}, 4), goal({1.5, -1.4}, 4)});
  std::int64_t id = s.put(joined_by(blocks(12, s.ids), DIVIDE, blocks(3, s.ids), s.ids), {0, 2});
  Working w = s.work();
  // The nearest bay is 1.4 from (0, 0), too far for the drop to be dealt.
  EXPECT_EQ(fill_train(w, id, {0, 0}).size(), 0u);
}

TEST(FillTrain, OccupiedBaysAreSkippedAndWhatIsLeftStandsBesideTheConstruction) {
  Station s;
  s.goals({goal({-1.5, -1.4}, 4), goal({0, -1.4}, 4), goal({1.5, -1.4}, 4)});
  std::int64_t id = s.put(joined_by(blocks(12, s.ids), DIVIDE, blocks(3, s.ids), s.ids), {0, 2});
  // This block takes the middle bay, which leaves the ones at -1.5 and 1.5 free.
  s.put(block(s.ids), {0, -1.4});
  Working w = s.work();
  // Two free bays: two rows go in, the third row and the divisor stay behind.
  Value plan = fill_train(w, id, {0, -1.4});
  ASSERT_NE(plan.size(), 0u);
  const Value& parts = plan.get("parts");
  ASSERT_EQ(parts.size(), 4u);
  // The second row skips the taken bay and goes to 1.5.
  EXPECT_DOUBLE_EQ(pos_of(parts.at(1)).x, 1.5);
  EXPECT_EQ(measure(s.model, parts.at(2).get("node")), Relation::rational(4));
  // The leftover row takes the construction's place at x = 0, and the divisor stands 1.6 to the
  // right of it.
  EXPECT_DOUBLE_EQ(pos_of(parts.at(2)).x, 0.0);
  EXPECT_DOUBLE_EQ(pos_of(parts.at(3)).x, 1.6);
  EXPECT_DOUBLE_EQ(pos_of(parts.at(3)).y, 2.0);
  // One free bay is no train to fill.
  s.put(block(s.ids), {1.5, -1.4});
  EXPECT_EQ(fill_train(w, id, {0, -1.4}).size(), 0u);
}

TEST(FillTrain, RefusesADealThatLeavesMoreSharesLikeTheOnesMade) {
  // 12 / 4 into two bays wanting 3 would leave two more rows of 3 and the divisor.
  Station s;
  s.goals({goal({-1.5, -1.4}, 3), goal({0, -1.4}, 3)});
  std::int64_t id = s.put(joined_by(blocks(12, s.ids), DIVIDE, blocks(4, s.ids), s.ids), {0, 2});
  Working w = s.work();
  EXPECT_EQ(fill_train(w, id, {0, -1.4}).size(), 0u);
}

TEST(FillTrain, AProductFillsOnlyAsManyBaysAsItsValueHasConstituents) {
  // 2 x 3 shows as three rows of 2.
  for (std::size_t bays : {2u, 3u, 4u}) {
    Station s;
    std::vector<Value> goals;
    // The bays stand 1.5 apart from -2 on, so the pointer at (-2, -1.4) is on the first bay
    // however many there are.
    for (std::size_t i = 0; i < bays; ++i)
      goals.push_back(goal({-2.0 + 1.5 * static_cast<double>(i), -1.4}, 2));
    s.goals(goals);
    std::int64_t id = s.put(joined_by(blocks(2, s.ids), TIMES, blocks(3, s.ids), s.ids), {0, 2});
    Working w = s.work();
    Value plan = fill_train(w, id, {-2.0, -1.4});
    // Two bays would leave a row over and four would leave a bay empty; three bays match the three
    // rows exactly.
    if (bays != 3) {
      EXPECT_EQ(plan.size(), 0u) << bays;
      continue;
    }
    ASSERT_NE(plan.size(), 0u);
    // The whole product goes into the bays: unlike a division, it leaves no divisor behind as an
    // extra part.
    EXPECT_EQ(plan.get("parts").size(), 3u);
    for (const Value& p : plan.get("parts").items())
      EXPECT_EQ(measure(s.model, p.get("node")), Relation::rational(2));
    s.accepted(id, plan);
  }
}

TEST(FillTrain, ASumFillsTheBaysByItsTermsWhicheverWayItWasBuilt) {
  struct Case {
    std::int64_t left, right;  // the terms, in the sum's own order
    // 2 + 2 has no term for the bay that wants 3, so nothing is filled, even though a 2 would fit
    // the other bay.
    bool fills;
  } cases[] = {{2, 3, true}, {3, 2, true}, {2, 2, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.left) + " + " + std::to_string(k.right));
    Station s;
    s.goals({goal({-0.8, -1.4}, 2), goal({0.8, -1.4}, 3)});
    Value sum = joined_by(blocks(k.left, s.ids), PLUS, blocks(k.right, s.ids), s.ids);
    std::int64_t id = s.put(sum, {0, 2});
    Working w = s.work();
    Value plan = fill_train(w, id, {0, -1.4});
    if (!k.fills) {
      EXPECT_EQ(plan.size(), 0u);
      continue;
    }
    const Value& parts = plan.get("parts");
    ASSERT_EQ(parts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      // Parts follow the bays, not the order of the sum: for 3 + 2 the 2 is still part 0, at -0.8,
      // and the 3 is part 1, at 0.8.
      EXPECT_EQ(measure(s.model, parts.at(i).get("node")), Relation::rational(2 + i));
      EXPECT_DOUBLE_EQ(pos_of(parts.at(i)).x, i == 0 ? -0.8 : 0.8);
    }
    s.accepted(id, plan);
  }
}

TEST(Shares, RefusesClosedGroupsSingleGoalsAndLeafRoots) {
  Station s;
  std::int64_t product = s.put(joined_by(blocks(2, s.ids), TIMES, blocks(3, s.ids), s.ids), {0, 2});
  std::int64_t leaf = s.put(block(s.ids), {4, 2});
  Value two = Value::list({goal({0, -1.4}, 2), goal({1.5, -1.4}, 2)});
  Value three = two.pushed(goal({3, -1.4}, 2));
  // shares takes its ids from the counter it is given. Starting at the model's next_id keeps new
  // nodes apart from those on the board.
  Counter c{s.model.next_id};
  EXPECT_NE(shares(s.model, product, three, c).size(), 0u);
  // The goal of 6 equals 2 x 3, yet a single goal is refused: sharing needs a train of several.
  EXPECT_EQ(shares(s.model, product, Value::list({goal({0, -1.4}, 6)}), c).size(), 0u);
  EXPECT_EQ(shares(s.model, leaf, two, c).size(), 0u);
  // Folding closes the product, and the same call that succeeded above now answers an empty map.
  s.model.folded.set(product, true);
  EXPECT_EQ(shares(s.model, product, three, c).size(), 0u);
}

// ---- part_for_bay ------------------------------------------------------------------

TEST(PartForBay, CutsTheDraggedTermIntoTheBayThatWantsIt) {
  Station s;
  s.goals({goal({0, -1.4}, 3)});
  Value three = blocks(3, s.ids);
  std::int64_t id = s.put(joined_by(blocks(4, s.ids), PLUS, three, s.ids), {-2, 2});
  Working w = s.work();
  Value r = s.model.root(id);
  // The drag names the term and the root it is pulled from; in the model the term is still part of
  // the sum.
  Value body = Value::map({{"node", three}, {"root", id}});
  Value plan = part_for_bay(w, r, body, {0.1, -1.3});
  ASSERT_NE(plan.size(), 0u);
  ASSERT_FALSE(plan.get("invalid").as_bool());
  // The term keeps its id through the cut, which is how it is found among the parts.
  Value landed = by_id(plan.get("parts"), node_id(three));
  ASSERT_NE(landed.size(), 0u);
  EXPECT_NEAR(pos_of(landed).x, 0.0, 1e-9);
  EXPECT_NEAR(pos_of(landed).y, -1.4, 1e-9);
  Model after = s.accepted(id, plan);
  // The sum was one root. The 3 in the bay and what is left of the sum make two.
  EXPECT_EQ(after.roots.size(), 2u);

  // A bay wanting another measure, and a closed root, take nothing.
  s.goals({goal({0, -1.4}, 4)});
  EXPECT_EQ(part_for_bay(w, r, body, {0, -1.4}).size(), 0u);
  s.goals({goal({0, -1.4}, 3)});
  s.model.folded.set(id, true);
  EXPECT_EQ(part_for_bay(w, r, body, {0, -1.4}).size(), 0u);
}

// ---- keeping clear -----------------------------------------------------------------

TEST(ClearSpot, KeepsAPositionClearByTheWideMarginElseTakesTheNearestNarrowOne) {
  // A strip one row high: the block can stand only near y = 0, beside the obstacle.
  Rect strip{-0.5, -0.6, 4.4, 1.2};
  Station s;
  s.put(block(s.ids), {1.7, 0});
  // The block is 1 wide, so its right edge is at 0.55 and the obstacle's left edge at 1.2. The gap
  // of 0.65 beats the wide margin of 0.55, and the position is kept as it is.
  Value near = placed_node(block(s.ids), {0.05, 0});
  Vec2 kept = clear_spot(s.model, near, s.model.folded, Value::list(), strip);
  EXPECT_DOUBLE_EQ(kept.x, 0.05);
  EXPECT_DOUBLE_EQ(kept.y, 0.0);
  // At 0.6 it is too close even for 0.15; no grid spot is clear by 0.55, and the
  // nearest spot clear by 0.15 is x = 0.5.
  Value close = placed_node(near.get("node"), {0.6, 0});
  // At 0.6 the gap is 1.2 - 1.1 = 0.1, under the narrow margin; at 0.5 it is 0.2, which passes.
  Vec2 moved = clear_spot(s.model, close, s.model.folded, Value::list(), strip);
  EXPECT_NEAR(moved.x, 0.5, 1e-9);
  EXPECT_NEAR(moved.y, 0.0, 1e-9);
  // The root it was made from is no obstacle.
  Vec2 from = clear_spot(s.model, close, s.model.folded, Value::list(), strip,
                         node_id(s.model.roots.at(0).get("node")));
  EXPECT_DOUBLE_EQ(from.x, 0.6);
}

TEST(ClearSpot, BaysAreObstacles) {
  Station s;
  Value goals = Value::list({goal({0, -1.4}, 2)});
  Value on_track = placed_node(block(s.ids), {0, -1.4});
  // The model has no roots, so the bay alone pushes the block away.
  Vec2 spot = clear_spot(s.model, on_track, s.model.folded, goals, AREA);
  Rect b = bay(goals.at(0));
  Rect r{spot.x - 0.5, spot.y - 0.5, 1, 1};
  // Growing the block's box by 0.55 on each side turns "clear by the wide margin" into a plain
  // overlap test.
  EXPECT_FALSE(intersects(Rect{r.x - 0.55, r.y - 0.55, r.w + 1.1, r.h + 1.1}, b));
  // Sideways the centres must be at least 0.6 + 0.55 + 0.5 = 1.65 apart, so a limit of 2.5 admits
  // a nearby spot and not one across the board.
  EXPECT_LT(std::hypot(spot.x, spot.y + 1.4), 2.5);
}

TEST(Bay, GrowsTheGoalShapeByATenth) {
  // A plain goal is one cell wide whatever its quantity: 1 + 2 x 0.1 = 1.2, starting at 1 - 0.6 =
  // 0.4.
  Rect plain = bay(goal({1, -1.4}, 3));
  EXPECT_DOUBLE_EQ(plain.x, 0.4);
  EXPECT_DOUBLE_EQ(plain.w, 1.2);
  // The three cells span a box of 2 x 2, so the bay is 2.2 each way and starts at -1.1 for a goal
  // at x = 0.
  Rect shaped = bay(shaped_goal(
      {0, -1.4}, Value::list({Value::list({0, 0}), Value::list({1, 0}), Value::list({1, 1})})));
  EXPECT_DOUBLE_EQ(shaped.w, 2.2);
  EXPECT_DOUBLE_EQ(shaped.h, 2.2);
  EXPECT_DOUBLE_EQ(shaped.x, -1.1);
}

TEST(OffTrack, MovesAnUnfinishedGroupOffTheBaysButLeavesFinishedOnes) {
  Station s;
  s.goals({goal({0, -1.4}, 2)});
  Working w = s.work();
  // A "+" seam still waiting for its right operand is unfinished.
  Value unfinished = blocks(2, s.ids);
  Value open_sum = unfinished.with(
      "parts", unfinished.get("parts").pushed(placed_node(seam(PLUS, s.ids), {2.16, 0})));
  // Guards the premise: a complete group stays where it is, so with one the checks below would not
  // test the move.
  ASSERT_FALSE(complete(open_sum));
  Value plan =
      Value::map({{"root", placed_node(open_sum, {-0.5, -1.4})}, {"closed", s.model.folded}});
  Value moved = off_track(w, plan);
  Vec2 at = pos_of(moved.get("root"));
  EXPECT_FALSE(at.x == -0.5 && at.y == -1.4);
  // The check uses the extent as shown with the folds applied, since the whole group has to leave
  // the bay and not just its position.
  Rect room = visible_extent(moved.get("root"), s.model.folded);
  EXPECT_FALSE(intersects(room, bay(s.context.get("goals").at(0))));

  Value finished = Value::map(
      {{"root", placed_node(blocks(2, s.ids), {-0.5, -1.4})}, {"closed", s.model.folded}});
  // The finished group stands at the same spot as the unfinished one and still comes back
  // unchanged.
  EXPECT_EQ(off_track(w, finished), finished);
  s.goals({});
  // Without goals there is no bay to keep clear, so even the unfinished group stays.
  EXPECT_EQ(off_track(w, plan), plan);
}

// ---- board items -------------------------------------------------------------------

TEST(LaidOut, CentresRowsAndMovesDownForShapes) {
  // Two plain pieces stand 1.6 apart around x = 0, hence -0.8 and 0.8; the top of 0.1 plus half a
  // block gives y = 0.6.
  Value items = laid_out(Value::list({3, 5}), 0.1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_DOUBLE_EQ(items.at(0).get("pos").as_vec2().x, -0.8);
  EXPECT_DOUBLE_EQ(items.at(0).get("pos").as_vec2().y, 0.6);
  EXPECT_DOUBLE_EQ(items.at(1).get("pos").as_vec2().x, 0.8);
  EXPECT_EQ(items.at(1).get("quantity").as_int(), 5);

  // Five pieces in rows of four: the second row starts 1.4 lower.
  Value rows = laid_out(Value::list({1, 2, 3, 4, 5}), 0.0);
  // 0.5 + 1.4 = 1.9, and the fifth piece, alone in its row, is centred at x = 0.
  EXPECT_DOUBLE_EQ(rows.at(4).get("pos").as_vec2().y, 1.9);
  EXPECT_DOUBLE_EQ(rows.at(4).get("pos").as_vec2().x, 0.0);

  // A shaped piece 2 wide and 2 high: the row drops by 0.7 and is 2 high.
  Value shape = Value::list({Value::list({0, 0}), Value::list({1, 0}), Value::list({0, 1})});
  Value mixed = laid_out(
      Value::list({Value::map({{"shape", shape}, {"paint", "engine"}}), Value::map({{"q", 2}})}),
      0.0);
  // The drop of 0.7 plus half the height of 2 gives 1.7.
  EXPECT_DOUBLE_EQ(mixed.at(0).get("pos").as_vec2().y, 1.7);
  EXPECT_DOUBLE_EQ(mixed.at(0).get("pos").as_vec2().x, -0.8);
  EXPECT_EQ(mixed.at(0).get("asset").as_string(), "engine");
  EXPECT_EQ(mixed.at(0).get("shape"), shape);
  EXPECT_EQ(mixed.at(1).get("quantity").as_int(), 2);
  // A piece with neither shape nor q gets the quantity 0.
  EXPECT_EQ(laid_out(Value::list({Value::map()}), 0).at(0).get("quantity").as_int(), 0);
}

TEST(BuiltItems, ShapesBecomeOpenChainsQuantitiesValuesWithPaintGoalAndMotion) {
  Value shape = Value::list({Value::list({0, 0}), Value::list({1, 0}), Value::list({1, 1})});
  Value items =
      Value::list({Value::map({{"pos", Vec2{1, 2}}, {"shape", shape}, {"goal", true}}),
                   Value::map({{"pos", Vec2{0, 0}}, {"quantity", 3.7}, {"asset", "carriage"}}),
                   Value::map({{"pos", Vec2{0, 0}}, {"quantity", 4}, {"moves", "within"}}),
                   Value::map({{"pos", Vec2{0, 0}}, {"quantity", 1}, {"moves", "whole"}})});
  Counter c{10};
  Value built = built_items(items, c);
  ASSERT_EQ(built.size(), 4u);
  Model m;
  // The counter is copied after the build, so the model's next_id lies above the ids of the built
  // nodes.
  m.next_id = c.next;

  const Value& chain = built.at(0).get("node");
  EXPECT_TRUE(built.at(0).get("open").as_bool());
  EXPECT_TRUE(chain.get("goal").as_bool());
  EXPECT_EQ(shape_cells(chain), shape);
  EXPECT_EQ(measure(m, chain), Relation::rational(3));

  // The quantity 3.7 is cut down to 3 whole units.
  const Value& painted_three = built.at(1).get("node");
  EXPECT_FALSE(built.at(1).get("open").as_bool());
  EXPECT_EQ(measure(m, painted_three), Relation::rational(3));
  EXPECT_EQ(painted_three.get("surface").get("asset").as_string(), "carriage");
  // The surface has an id of its own, drawn from the counter that started at 10.
  EXPECT_GE(painted_three.get("surface").get("id").as_int(), 10);

  const Value& within = built.at(2).get("node");
  EXPECT_EQ(within.get("motion"), SAMPLE_MOTION);
  // "within" sets the motion on the group and on its parts, while "whole" sets it on the item
  // alone, so moves_within tells them apart.
  EXPECT_EQ(within.get("parts").at(0).get("node").get("motion"), SAMPLE_MOTION);
  EXPECT_TRUE(moves_within(within));
  const Value& whole = built.at(3).get("node");
  EXPECT_EQ(whole.get("motion"), SAMPLE_MOTION);
  EXPECT_FALSE(moves_within(whole));

  std::vector<std::int64_t> ids;
  for (const Value& b : built.items()) ids.push_back(node_id(b.get("node")));
  // Ids rise in item order, which also shows that no two items share one.
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
}

// ---- predicates --------------------------------------------------------------------

TEST(Predicates, WorkedAndMoves) {
  Counter c{1};
  Value sum = joined_by(blocks(2, c), PLUS, blocks(3, c), c);
  Value product = joined_by(blocks(2, c), TIMES, blocks(3, c), c);
  Value equation = joined_by(blocks(2, c), EQUALS, blocks(2, c), c);
  // The outer law is a plain +, so only the product inside can make this one worked.
  Value nested = joined_by(product, PLUS, block(c), c);
  EXPECT_FALSE(worked(sum));
  EXPECT_TRUE(worked(product));
  EXPECT_FALSE(worked(equation));
  EXPECT_TRUE(worked(nested));
  EXPECT_TRUE(worked(seam(MINUS, c)));
  EXPECT_FALSE(worked(block(c)));

  Value hop = block(c).with("motion", SAMPLE_MOTION);
  // The sum has no motion of its own, only its first term has: moves looks into the parts, while
  // moves_within also wants a motion on the group itself.
  Value carrying = joined_by(hop, PLUS, block(c), c);
  EXPECT_TRUE(moves(hop));
  EXPECT_TRUE(moves(carrying));
  EXPECT_FALSE(moves_within(carrying));
  EXPECT_TRUE(moves_within(carrying.with("motion", SAMPLE_MOTION)));
  EXPECT_FALSE(moves(sum));
}

// ---- motion phase ------------------------------------------------------------------

TEST(MotionPhase, ByEpochPausedOrWithoutEpoch) {
  struct Case {
    const char* what;
    Value motion;
    // now counts for a motion with an epoch, uptime for one without.
    double now, uptime, phase;
  };
  // The phase is the stored phase plus elapsed time over period, wrapped at 2: below 1 the motion
  // runs forward, above 1 it comes back. So 2.25 periods after the epoch give 0.25. A period of
  // 0.1, or none, counts as 0.2, and 0.1 s then gives 0.5. Without an epoch, 3 s of uptime over a
  // period of 2 give 1.5; paused, since replaces the uptime in milliseconds, so 1000 gives 1 / 2 =
  // 0.5.
  const Case cases[] = {
      {"forward half way", Value::map({{"period", 1.0}, {"epoch", 100.0}}), 100.5, 0, 0.5},
      {"on the way back", Value::map({{"period", 1.0}, {"epoch", 100.0}, {"phase", 0.5}}), 101.0, 0,
       1.5},
      {"wraps past 2", Value::map({{"period", 1.0}, {"epoch", 100.0}}), 102.25, 0, 0.25},
      {"period at least 0.2", Value::map({{"period", 0.1}, {"epoch", 100.0}}), 100.1, 0, 0.5},
      {"paused keeps its phase",
       Value::map({{"period", 1.0}, {"epoch", 100.0}, {"phase", 0.7}, {"paused", true}}), 500.0, 0,
       0.7},
      {"before its epoch", Value::map({{"period", 1.0}, {"epoch", 100.0}}), 90.0, 0, 0.0},
      {"no epoch runs from the start", Value::map({{"period", 2.0}}), 5000.0, 3.0, 1.5},
      {"no epoch, paused at since",
       Value::map({{"period", 2.0}, {"paused", true}, {"since", 1000}}), 5000.0, 3.0, 0.5},
      {"no period at all", Value::map({{"epoch", 100.0}}), 100.1, 0, 0.5},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(motion_phase(k.motion, k.now, k.uptime), k.phase, 1e-9) << k.what;
}

}  // namespace
}  // namespace tabrilo
