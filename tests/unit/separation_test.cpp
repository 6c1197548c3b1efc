// Separation: cuts by held body and by direction, nested cuts put back into their
// ancestors, carrying a cut piece, removal, dealing a division out, and shape cells.
#include "model/separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "construction_fixture.h"
#include "model/joining.h"
#include "model_invariants.h"

namespace tabrilo {
namespace {

using namespace fixture;
using testing_support::model_invariants;

const Rect ANYWHERE{};

// A board built the way a player builds it: pieces made with one id sequence, then put
// on the table; the model's counter continues where the pieces stopped.
struct Board {
  Model m;
  Counter c{1};

  std::int64_t put(const Value& node, Vec2 at) {
    place(m, node, at);
    m.next_id = c.next;
    return node_id(node);
  }
};

// The part ids of a root group, in order.
std::vector<std::int64_t> part_ids(const Value& group) {
  std::vector<std::int64_t> ids;
  for (const Value& p : group.get("parts").items()) ids.push_back(node_id(p.get("node")));
  return ids;
}

std::vector<std::int64_t> piece_ids(const Value& candidate) {
  return part_ids(Value::map({{"parts", candidate.get("parts")}}));
}

Vec2 pos_of(const Value& placed) { return placed.get("pos").as_vec2(); }

void expect_at(const Value& placed, Vec2 at) {
  Vec2 p = pos_of(placed);
  EXPECT_NEAR(p.x, at.x, 1e-9);
  EXPECT_NEAR(p.y, at.y, 1e-9);
}

// The absolute position of the body with this id among the root's top-level bodies.
Vec2 body_at(const Model& m, std::int64_t root, std::int64_t id) {
  Value r = m.root(root);
  return pos_of(by_id(bodies(r.get("node"), pos_of(r), m.folded), id));
}

// 2 + 3: a closed row of two, a "+" seam, a closed row of three.
struct TwoPlusThree : Board {
  Value two = blocks(2, c);
  Value three = blocks(3, c);
  Value sum = joined_by(two, PLUS, three, c);
  std::int64_t seam = node_id(sum.get("parts").at(1).get("node"));
  std::int64_t root = put(sum, {10, 10});
};

TEST(Separate, CutWithNothingHeldKeepsPiecesInPlaceAndHoldsTheFirstComponent) {
  TwoPlusThree b;
  Vec2 two_at = body_at(b.m, b.root, node_id(b.two));
  Vec2 three_at = body_at(b.m, b.root, node_id(b.three));
  Value cut = separate(b.m, b.root, b.seam, ANYWHERE);
  ASSERT_EQ(cut.size(), 4u);
  // `components` seeds from the last part, so the row of three comes first.
  EXPECT_EQ(piece_ids(cut), (std::vector<std::int64_t>{node_id(b.three), node_id(b.two)}));
  EXPECT_EQ(cut.get("held").as_int(), node_id(b.three));
  expect_at(cut.get("parts").at(0), three_at);
  expect_at(cut.get("parts").at(1), two_at);
  // Lone group pieces stay shown as one block each.
  EXPECT_TRUE(cut.get("closed").get(node_id(b.two)).as_bool());
  EXPECT_TRUE(cut.get("closed").get(node_id(b.three)).as_bool());
  EXPECT_EQ(cut.get("next_id").as_int(), b.m.next_id);

  ASSERT_TRUE(accept_separation(b.m, b.root, cut));
  EXPECT_TRUE(model_invariants(b.m));
  EXPECT_EQ(part_ids(Value::map({{"parts", b.m.roots}})),
            (std::vector<std::int64_t>{node_id(b.three), node_id(b.two)}));
  EXPECT_EQ(measure(b.m, b.m.roots.at(0).get("node")), (Rational{3, 1}));
}

TEST(Separate, DirectionPicksTheSideItPointsToAndAlongTheSeamIsAmbiguous) {
  TwoPlusThree b;
  struct Case {
    Vec2 direction;
    std::int64_t held;  // 0: nothing proposed
  } cases[] = {
      {{-1, 0}, node_id(b.two)},
      {{1, 0}, node_id(b.three)},
      {{3, 0.5}, node_id(b.three)},
      {{0, 1}, 0},
      {{0, -1}, 0},
  };
  for (const Case& k : cases) {
    Value cut = separate(b.m, b.root, b.seam, ANYWHERE, 0, k.direction);
    if (k.held == 0) {
      EXPECT_EQ(cut.size(), 0u) << k.direction.x << "," << k.direction.y;
    } else {
      EXPECT_EQ(cut.get("held").as_int(), k.held) << k.direction.x << "," << k.direction.y;
    }
  }
  // The direction decides over a held body.
  EXPECT_EQ(separate(b.m, b.root, b.seam, ANYWHERE, node_id(b.three), {-1, 0}).get("held").as_int(),
            node_id(b.two));
}

// a + b + c + d of single blocks, the chain the builders make.
struct Chain : Board {
  std::vector<Value> terms{block(c), block(c), block(c), block(c)};
  Value chain = chained(terms, c);
  std::int64_t root = put(chain, {5, 5});

  // The seam between terms i and i + 1.
  std::int64_t seam(int i) const {
    Value near = neighbors(chain.get("links"), node_id(terms[static_cast<std::size_t>(i)]));
    for (const Value& n : near.items()) {
      Value other = neighbors(chain.get("links"), n.as_int());
      for (const Value& o : other.items())
        if (o.as_int() == node_id(terms[static_cast<std::size_t>(i + 1)])) return n.as_int();
    }
    return 0;
  }
};

TEST(Separate, HeldBodyMustTouchTheSeamAndTakesItsWholeSide) {
  Chain b;
  std::int64_t s = b.seam(1);  // between b and c
  EXPECT_EQ(separate(b.m, b.root, s, ANYWHERE, node_id(b.terms[0])).size(), 0u);
  EXPECT_EQ(separate(b.m, b.root, s, ANYWHERE, node_id(b.terms[3])).size(), 0u);

  Value cut = separate(b.m, b.root, s, ANYWHERE, node_id(b.terms[2]));
  ASSERT_EQ(cut.get("parts").size(), 2u);
  EXPECT_EQ(cut.get("held").as_int(), node_id(b.terms[2]));
  // Each side is packed into a new group that keeps the old absolute places.
  for (const Value& piece : cut.get("parts").items()) {
    const Value& g = piece.get("node");
    ASSERT_TRUE(is_group(g));
    EXPECT_GE(node_id(g), b.m.next_id);
    EXPECT_TRUE(valid_inputs(g.get("parts"), g.get("inputs")));
    EXPECT_EQ(output(g.get("parts"), g.get("inputs")) != 0, true);
  }
  EXPECT_EQ(cut.get("next_id").as_int(), b.m.next_id + 2);

  Vec2 c_before = body_at(b.m, b.root, node_id(b.terms[2]));
  ASSERT_TRUE(accept_separation(b.m, b.root, cut));
  EXPECT_TRUE(model_invariants(b.m));
  for (const Value& r : b.m.roots.items()) EXPECT_EQ(measure(b.m, r.get("node")), (Rational{2, 1}));
  std::int64_t right = node_id(b.m.roots.at(0).get("node"));
  if (by_id(b.m.root(right).get("node").get("parts"), node_id(b.terms[2])).size() == 0)
    right = node_id(b.m.roots.at(1).get("node"));
  Vec2 c_after = body_at(b.m, right, node_id(b.terms[2]));
  EXPECT_NEAR(c_after.x, c_before.x, 1e-9);
  EXPECT_NEAR(c_after.y, c_before.y, 1e-9);
}

TEST(Separate, RefusesClosedRootsStrangersAndPiecesOutsideTheArea) {
  TwoPlusThree b;
  EXPECT_EQ(separate(b.m, 999, b.seam, ANYWHERE).size(), 0u);
  EXPECT_EQ(separate(b.m, b.root, 999, ANYWHERE).size(), 0u);
  // A term is no seam to cut at.
  EXPECT_EQ(separate(b.m, b.root, node_id(b.two), ANYWHERE).size(), 0u);
  // An area that leaves a piece outside proposes nothing.
  EXPECT_EQ(separate(b.m, b.root, b.seam, Rect{9, 9, 1.5, 2}).size(), 0u);
  b.m.folded.set(b.root, true);
  EXPECT_EQ(separate(b.m, b.root, b.seam, ANYWHERE).size(), 0u);
}

// (a + b) × 3 with the inner group opened.
struct NestedProduct : Board {
  Value a = block(c);
  Value b = block(c);
  Value inner = joined_by(a, PLUS, b, c);
  std::int64_t plus = node_id(inner.get("parts").at(1).get("node"));
  Value three = blocks(3, c);
  Value product = joined_by(inner, TIMES, three, c);
  std::int64_t times = node_id(product.get("parts").at(1).get("node"));
  std::int64_t root = put(product, {10, 10});
  NestedProduct() { m.folded.set(node_id(inner), false); }
};

TEST(Separate, NestedCutLeavesTheOtherTermInTheInnerGroupsPlace) {
  NestedProduct n;
  Vec2 inner_at = pos_of(by_id(n.product.get("parts"), node_id(n.inner)));
  Vec2 a_before = pos_of(way_in(n.product, {10, 10}, node_id(n.a)).at(2));
  Value cut = separate(n.m, n.root, n.plus, ANYWHERE, node_id(n.a));
  ASSERT_EQ(cut.get("parts").size(), 2u);
  EXPECT_EQ(cut.get("held").as_int(), node_id(n.a));

  // The root keeps its id and becomes b × 3; the carried a comes last.
  const Value& kept = cut.get("parts").at(0);
  const Value& root = kept.get("node");
  EXPECT_EQ(node_id(root), n.root);
  expect_at(kept, {10, 10});
  EXPECT_EQ(part_ids(root), (std::vector<std::int64_t>{node_id(n.b), n.times, node_id(n.three)}));
  EXPECT_EQ(root.get("inputs").get(n.times), Value::list({node_id(n.b), node_id(n.three)}));
  expect_at(by_id(root.get("parts"), node_id(n.b)), inner_at);
  const Value& carried = cut.get("parts").at(1);
  EXPECT_EQ(node_id(carried.get("node")), node_id(n.a));
  expect_at(carried, a_before);
  EXPECT_FALSE(cut.get("closed").has(node_id(n.inner)));

  ASSERT_TRUE(accept_separation(n.m, n.root, cut));
  EXPECT_TRUE(model_invariants(n.m));
  EXPECT_EQ(measure(n.m, n.m.root(n.root).get("node")), (Rational{3, 1}));
}

TEST(Separate, NestedCutLeavesTheRestOfAChainPackedInTheInnerGroupsPlace) {
  // (a + b + c) × 3, the inner chain opened, cut at its first "+" with a held.
  Board bd;
  std::vector<Value> terms{block(bd.c), block(bd.c), block(bd.c)};
  Value inner = chained(terms, bd.c);
  Value three = blocks(3, bd.c);
  Value product = joined_by(inner, TIMES, three, bd.c);
  std::int64_t times = node_id(product.get("parts").at(1).get("node"));
  std::int64_t root = bd.put(product, {10, 10});
  bd.m.folded.set(node_id(inner), false);
  std::int64_t first = neighbors(inner.get("links"), node_id(terms[0])).at(0).as_int();

  Value cut = separate(bd.m, root, first, ANYWHERE, node_id(terms[0]));
  ASSERT_EQ(cut.get("parts").size(), 2u);
  const Value& kept = cut.get("parts").at(0).get("node");
  EXPECT_EQ(node_id(kept), root);
  // b + c is a new group standing where the inner chain stood, consumed by the "×".
  const Value& rest = kept.get("parts").at(0);
  ASSERT_TRUE(is_group(rest.get("node")));
  std::int64_t rest_id = node_id(rest.get("node"));
  EXPECT_GE(rest_id, bd.m.next_id);
  expect_at(rest, pos_of(product.get("parts").at(0)));
  EXPECT_EQ(kept.get("inputs").get(times), Value::list({rest_id, node_id(three)}));
  EXPECT_FALSE(cut.get("closed").has(node_id(inner)));

  ASSERT_TRUE(accept_separation(bd.m, root, cut));
  EXPECT_TRUE(model_invariants(bd.m));
  EXPECT_EQ(measure(bd.m, bd.m.root(root).get("node")), (Rational{6, 1}));
  EXPECT_EQ(measure(bd.m, bd.m.root(node_id(terms[0])).get("node")), (Rational{1, 1}));
}

TEST(Separate, NestedCutThatLeavesNothingDropsTheConsumingSeamsThroughTwoLevels) {
  // ((a + _) × c) + d: the inner group holds a and an open "+" seam taking only a.
  Board b;
  Value a = block(b.c);
  Value open = seam(PLUS, b.c);
  Value g = Value::map(
      {{"id", _next(b.c)},
       {"parts", Value::list({placed_node(a, {-1.0 / 6, 0}), placed_node(open, {0.5, 0})})},
       {"links", Value::list({Value::list({node_id(a), node_id(open)})})},
       {"inputs", Value::map({{node_id(open), Value::list({node_id(a)})}})}});
  Value c3 = blocks(3, b.c);
  Value product = joined_by(g, TIMES, c3, b.c);
  Value d = block(b.c);
  Value sum = joined_by(product, PLUS, d, b.c);
  std::int64_t root = b.put(sum, {10, 10});
  b.m.folded.set(node_id(g), false);
  b.m.folded.set(node_id(product), false);

  Value cut = separate(b.m, root, node_id(open), ANYWHERE);
  ASSERT_EQ(cut.get("parts").size(), 2u);
  EXPECT_EQ(cut.get("held").as_int(), node_id(a));
  // The product fell apart to its row of three, which took the product's place in the sum.
  const Value& kept = cut.get("parts").at(0).get("node");
  EXPECT_EQ(node_id(kept), root);
  std::int64_t plus = node_id(sum.get("parts").at(1).get("node"));
  EXPECT_EQ(part_ids(kept), (std::vector<std::int64_t>{node_id(c3), plus, node_id(d)}));
  EXPECT_EQ(kept.get("inputs").get(plus), Value::list({node_id(c3), node_id(d)}));
  EXPECT_EQ(node_id(cut.get("parts").at(1).get("node")), node_id(a));
  EXPECT_FALSE(cut.get("closed").has(node_id(g)));
  EXPECT_FALSE(cut.get("closed").has(node_id(product)));

  ASSERT_TRUE(accept_separation(b.m, root, cut));
  EXPECT_TRUE(model_invariants(b.m));
  EXPECT_EQ(measure(b.m, b.m.root(root).get("node")), (Rational{4, 1}));
}

TEST(Separate, NestedCutLeavingTwoPiecesSplitsTheRootIntoItsComponents) {
  // (a + b, with d linked below the "+") × 3: carrying a off leaves two pieces, b and d,
  // in the inner group.
  Board bd;
  Value a = block(bd.c), b = block(bd.c), d = block(bd.c);
  Value s = seam(PLUS, bd.c);
  Value g =
      Value::map({{"id", _next(bd.c)},
                  {"parts", Value::list({placed_node(a, {-2.0 / 3, 0}), placed_node(s, {0, 0}),
                                         placed_node(b, {2.0 / 3, 0}), placed_node(d, {0, 1})})},
                  {"links", Value::list({Value::list({node_id(a), node_id(s)}),
                                         Value::list({node_id(s), node_id(b)}),
                                         Value::list({node_id(s), node_id(d)})})},
                  {"inputs", Value::map({{node_id(s), Value::list({node_id(a), node_id(b)})}})}});
  Value three = blocks(3, bd.c);
  Value product = joined_by(g, TIMES, three, bd.c);
  std::int64_t root = bd.put(product, {10, 10});
  bd.m.folded.set(node_id(g), false);

  Value cut = separate(bd.m, root, node_id(s), ANYWHERE, node_id(a));
  ASSERT_EQ(cut.get("parts").size(), 4u);
  // b, d and the row of three each stand alone; the "×" that took the group is gone.
  std::vector<std::int64_t> ids = piece_ids(cut);
  EXPECT_EQ(ids.back(), node_id(a));
  std::sort(ids.begin(), ids.end() - 1);
  std::vector<std::int64_t> expected{node_id(b), node_id(d), node_id(three)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(std::vector<std::int64_t>(ids.begin(), ids.end() - 1), expected);
  // The row of three, a nested group that showed closed, still does.
  EXPECT_TRUE(cut.get("closed").get(node_id(three)).as_bool());

  ASSERT_TRUE(accept_separation(bd.m, root, cut));
  EXPECT_TRUE(model_invariants(bd.m));
  EXPECT_EQ(bd.m.root(root).size(), 0u);
}

// ---- carrying ----------------------------------------------------------------------

TEST(TransportCut, APieceThatFitsNowhereIsAnInvalidPreviewMoved) {
  TwoPlusThree b;
  Rect area{0, 0, 20, 20};
  Value cut = separate(b.m, b.root, b.seam, area, node_id(b.three));
  ASSERT_GT(cut.size(), 0u);
  Vec2 from = pos_of(cut.get("parts").at(0));
  Value moved = transport_cut(b.m, b.root, cut, {30, 0}, area);
  ASSERT_TRUE(moved.get("invalid").as_bool());
  EXPECT_FALSE(moved.has("next_id"));
  EXPECT_EQ(moved.get("focus").as_int(), node_id(b.three));
  EXPECT_EQ(piece_ids(moved), (std::vector<std::int64_t>{node_id(b.two), node_id(b.three)}));
  expect_at(moved.get("parts").at(1), {from.x + 30, from.y});
  EXPECT_EQ(moved.get("closed"), cut.get("closed"));

  Value before = b.m.roots;
  EXPECT_FALSE(accept_separation(b.m, b.root, moved));
  EXPECT_EQ(b.m.roots, before);
  EXPECT_EQ(transport_cut(b.m, b.root, Value(), {1, 0}, area).size(), 0u);
}

TEST(TransportCut, APlainMoveCarriesThePieceAndKeepsTheOthers) {
  TwoPlusThree b;
  Value cut = separate(b.m, b.root, b.seam, ANYWHERE, node_id(b.three));
  Vec2 from = pos_of(cut.get("parts").at(0));
  Value moved = transport_cut(b.m, b.root, cut, {0, 4}, ANYWHERE);
  ASSERT_GT(moved.size(), 0u);
  EXPECT_FALSE(moved.get("invalid").as_bool());
  EXPECT_EQ(moved.get("joined").as_int(), 0);
  EXPECT_EQ(moved.get("target").as_int(), 0);
  EXPECT_EQ(moved.get("focus").as_int(), node_id(b.three));
  expect_at(moved.get("parts").at(1), {from.x, from.y + 4});
  ASSERT_TRUE(accept_separation(b.m, b.root, moved));
  EXPECT_TRUE(model_invariants(b.m));
  EXPECT_EQ(b.m.roots.size(), 2u);
}

TEST(TransportCut, LandingBesideAnotherRootJoinsItAndNamesItTarget) {
  TwoPlusThree b;
  Value lone = block(b.c);
  std::int64_t other = b.put(lone, {0, 0});
  Value cut = separate(b.m, b.root, b.seam, ANYWHERE, node_id(b.three));
  Vec2 from = pos_of(cut.get("parts").at(0));
  // The row of three, one block when closed, lands with its centre one cell right of it.
  Value moved = transport_cut(b.m, b.root, cut, {1 - from.x, 0.1 - from.y}, ANYWHERE);
  ASSERT_GT(moved.size(), 0u);
  EXPECT_FALSE(moved.get("invalid").as_bool());
  EXPECT_EQ(moved.get("target").as_int(), other);
  EXPECT_EQ(moved.get("joined").as_int(), other);
  const Value& joined = moved.get("parts").at(moved.get("parts").size() - 1);
  EXPECT_EQ(moved.get("focus").as_int(), node_id(joined.get("node")));
  EXPECT_GT(moved.get("next_id").as_int(), cut.get("next_id").as_int());

  ASSERT_TRUE(accept_separation(b.m, b.root, moved));
  EXPECT_TRUE(model_invariants(b.m));
  EXPECT_EQ(b.m.root(other).size(), 0u);
  EXPECT_EQ(b.m.roots.size(), 2u);
  EXPECT_EQ(measure(b.m, b.m.roots.at(1).get("node")), (Rational{4, 1}));
}

TEST(TransportCut, LandingOnAnotherPieceOfTheCutJoinsItWithoutATarget) {
  TwoPlusThree b;
  Value cut = separate(b.m, b.root, b.seam, ANYWHERE, node_id(b.three));
  Vec2 three_at = pos_of(cut.get("parts").at(0));
  Vec2 two_at = pos_of(cut.get("parts").at(1));
  // Carried round to the left face of the row of two.
  Value moved =
      transport_cut(b.m, b.root, cut, {two_at.x - 1 - three_at.x, two_at.y - three_at.y}, ANYWHERE);
  ASSERT_GT(moved.size(), 0u);
  EXPECT_EQ(moved.get("joined").as_int(), node_id(b.two));
  EXPECT_EQ(moved.get("target").as_int(), 0);
  ASSERT_EQ(moved.get("parts").size(), 1u);
  ASSERT_TRUE(accept_separation(b.m, b.root, moved));
  EXPECT_TRUE(model_invariants(b.m));
  ASSERT_EQ(b.m.roots.size(), 1u);
  EXPECT_EQ(measure(b.m, b.m.roots.at(0).get("node")), (Rational{5, 1}));
}

// ---- removal -----------------------------------------------------------------------

TEST(Removal, ASeamOfAnOpenRootSplitsItInPlaceAnythingElseTakesTheRoot) {
  TwoPlusThree b;
  b.m.folded.set(b.root, false);
  Value split = removal(b.m, b.root, b.seam, ANYWHERE);
  EXPECT_EQ(split, separate(b.m, b.root, b.seam, ANYWHERE));
  EXPECT_EQ(split.get("parts").size(), 2u);

  Value gone = removal(b.m, b.root, node_id(b.two), ANYWHERE);
  EXPECT_EQ(gone.get("parts").size(), 0u);
  EXPECT_FALSE(gone.get("closed").has(b.root));
  EXPECT_EQ(gone.get("next_id").as_int(), b.m.next_id);

  b.m.folded.set(b.root, true);
  EXPECT_EQ(removal(b.m, b.root, b.seam, ANYWHERE).get("parts").size(), 0u);
  EXPECT_EQ(removal(b.m, 999, b.seam, ANYWHERE).size(), 0u);

  ASSERT_TRUE(accept_separation(b.m, b.root, removal(b.m, b.root, b.seam, ANYWHERE)));
  EXPECT_TRUE(model_invariants(b.m));
  EXPECT_EQ(b.m.roots.size(), 0u);
  EXPECT_FALSE(b.m.folded.has(b.root));
}

TEST(Removal, ASeamInsideAnOpenNestedGroupCutsThere) {
  NestedProduct n;
  Value split = removal(n.m, n.root, n.plus, ANYWHERE);
  ASSERT_EQ(split.get("parts").size(), 2u);
  ASSERT_TRUE(accept_separation(n.m, n.root, split));
  EXPECT_TRUE(model_invariants(n.m));
}

// ---- dealing out -------------------------------------------------------------------

struct Division : Board {
  Value whole;
  Value divisor;
  std::int64_t root = 0;
  Division(std::int64_t units, std::int64_t by) {
    whole = blocks(units, c);
    divisor = blocks(by, c);
    root = put(joined_by(whole, DIVIDE, divisor, c), {4, 4});
  }
};

TEST(Distribution, SevenDealtByThreeGivesThreeRowsOfTwoARemainderAndTheDivisor) {
  Division d(7, 3);
  // The whole's blocks in reading order: the row of five, then the two centred below.
  Value found = Value::list();
  unit_occurrences(d.whole, {}, found);
  ASSERT_EQ(found.size(), 7u);

  Counter counter{d.m.next_id};
  Vec2 at{8, 8};
  Value dealt = distribution(d.m, d.root, at, counter);
  ASSERT_EQ(dealt.get("parts").size(), 5u);
  EXPECT_EQ(dealt.get("next_id").as_int(), counter.next);
  const Value& parts = dealt.get("parts");
  for (int g = 0; g < 3; ++g) {
    const Value& share = parts.at(static_cast<std::size_t>(g));
    expect_at(share, {at.x, at.y + (g - 1) * SHARE_PITCH});
    const Value& row = share.get("node");
    EXPECT_EQ(material_quantity(row), 2);
    EXPECT_TRUE(dealt.get("closed").get(node_id(row)).as_bool());
    // Shares take the blocks in reading order: share 0 the two leftmost of the top row.
    std::vector<std::int64_t> ids;
    Value leaves = blocks(row);
    for (const Value& leaf : leaves.items()) ids.push_back(node_id(leaf.get("node")));
    Value top = blocks(d.whole);
    std::vector<std::int64_t> sorted;
    for (const Value& leaf : top.items()) sorted.push_back(node_id(leaf.get("node")));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{sorted[static_cast<std::size_t>(2 * g)],
                                              sorted[static_cast<std::size_t>(2 * g + 1)]}));
  }
  const Value& rest = parts.at(3);
  EXPECT_FALSE(is_group(rest.get("node")));
  expect_at(rest, {at.x + DEALT_ASIDE, at.y});
  const Value& by = parts.at(4);
  EXPECT_EQ(node_id(by.get("node")), node_id(d.divisor));
  expect_at(by, {at.x - DEALT_ASIDE, at.y});
  EXPECT_TRUE(dealt.get("closed").get(node_id(d.divisor)).as_bool());

  ASSERT_TRUE(accept_separation(d.m, d.root, dealt));
  EXPECT_TRUE(model_invariants(d.m));
  EXPECT_EQ(d.m.roots.size(), 5u);
}

TEST(Distribution, SharesFollowReadingOrderNotPartOrder) {
  // A square of four laid down bottom right first; the top row is a hair off level.
  Board b;
  Value tl = block(b.c), tr = block(b.c), bl = block(b.c), br = block(b.c);
  Value cells = Value::list({placed_node(br, {1, 1}), placed_node(tr, {1, 0}),
                             placed_node(bl, {0, 1}), placed_node(tl, {0, 1e-12})});
  std::int64_t square_id = _next(b.c);
  Value square = woven(cells, square_id, b.c);
  std::int64_t root = b.put(joined_by(square, DIVIDE, blocks(2, b.c), b.c), {3, 3});
  Counter counter{b.m.next_id};
  Value dealt = distribution(b.m, root, {0, 0}, counter);
  ASSERT_EQ(dealt.get("parts").size(), 3u);
  auto leaves = [](const Value& share) {
    std::vector<std::int64_t> ids;
    Value found = blocks(share.get("node"));
    for (const Value& leaf : found.items()) ids.push_back(node_id(leaf.get("node")));
    return ids;
  };
  EXPECT_EQ(leaves(dealt.get("parts").at(0)),
            (std::vector<std::int64_t>{node_id(tl), node_id(tr)}));
  EXPECT_EQ(leaves(dealt.get("parts").at(1)),
            (std::vector<std::int64_t>{node_id(bl), node_id(br)}));
}

TEST(Distribution, RefusesTooFewUnitsScalarsAndWhatIsNoWholeDivision) {
  Division few(2, 3);
  Counter counter{few.m.next_id};
  EXPECT_EQ(distribution(few.m, few.root, {0, 0}, counter).size(), 0u);

  // Not a division: a sum.
  Board sum;
  std::int64_t s = sum.put(joined_by(blocks(4, sum.c), PLUS, blocks(2, sum.c), sum.c), {0, 0});
  Counter c2{sum.m.next_id};
  EXPECT_EQ(distribution(sum.m, s, {0, 0}, c2).size(), 0u);

  // A divisor that is no whole number, and a whole holding a value node.
  Board half;
  std::int64_t h = half.put(
      joined_by(blocks(4, half.c), DIVIDE, value_of(Rational{1, 2}, half.c), half.c), {0, 0});
  Counter c3{half.m.next_id};
  EXPECT_EQ(distribution(half.m, h, {0, 0}, c3).size(), 0u);

  Board scalar;
  Value mixed = joined_by(value_of(Rational{5, 1}, scalar.c), PLUS, blocks(2, scalar.c), scalar.c);
  std::int64_t x = scalar.put(joined_by(mixed, DIVIDE, blocks(2, scalar.c), scalar.c), {0, 0});
  Counter c4{scalar.m.next_id};
  EXPECT_EQ(distribution(scalar.m, x, {0, 0}, c4).size(), 0u);

  // A whole divided by itself (one block read twice) would own its blocks twice.
  Board self;
  Value one = blocks(2, self.c);
  Value div = seam(DIVIDE, self.c);
  Value g = Value::map(
      {{"id", _next(self.c)},
       {"parts", Value::list({placed_node(one, {0, 0}), placed_node(div, {1 + 1.0 / 6, 0})})},
       {"links", Value::list({Value::list({node_id(one), node_id(div)})})},
       {"inputs", Value::map({{node_id(div), Value::list({node_id(one), node_id(one)})}})}});
  std::int64_t sid = self.put(g, {0, 0});
  Counter c5{self.m.next_id};
  EXPECT_EQ(distribution(self.m, sid, {0, 0}, c5).size(), 0u);
}

// ---- shapes ------------------------------------------------------------------------

TEST(ShapeCells, AnLIsTheSameShapeWhereverItStandsAndValuesHaveNone) {
  auto l_at = [](Vec2 o, Counter& c) {
    Value cells =
        Value::list({placed_node(block(c), {o.x, o.y}), placed_node(block(c), {o.x, o.y + 1}),
                     placed_node(block(c), {o.x + 1, o.y + 1})});
    std::int64_t id = _next(c);
    return woven(cells, id, c);
  };
  Counter c;
  Value expected = Value::list({Value::list({0, 0}), Value::list({0, 1}), Value::list({1, 1})});
  EXPECT_EQ(shape_cells(l_at({0, 0}, c)), expected);
  EXPECT_EQ(shape_cells(l_at({-3.5, 7.25}, c)), expected);
  // Turned a quarter: the L's corner moves, so the shapes differ.
  EXPECT_NE(shape_cells(turned(l_at({0, 0}, c))), expected);
  EXPECT_EQ(shape_cells(block(c)), Value::list({Value::list({0, 0})}));

  Value with_value = joined_by(blocks(2, c), PLUS, value_of(Rational{3, 1}, c), c);
  EXPECT_EQ(shape_cells(with_value).size(), 0u);
  EXPECT_EQ(shape_cells(seam(PLUS, c)).size(), 0u);
  EXPECT_EQ(shape_cells(variable(c)).size(), 0u);
}

}  // namespace
}  // namespace tabrilo
