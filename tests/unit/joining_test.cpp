// Joining: boards built the way a player builds them (drops of keys and of roots), the
// candidates placement proposes, and what accepting them leaves on the board.
#include "model/joining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "construction_fixture.h"
#include "model/toy_model.h"
#include "model_invariants.h"
#include "value/json.h"

namespace tabrilo {

void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

using namespace fixture;
using testing_support::model_invariants;

const Value RED_RGB = Value::list({Value::list({1, 1}), Value::list({0, 1}), Value::list({0, 1})});
const Value BLUE_RGB = Value::list({Value::list({0, 1}), Value::list({0, 1}), Value::list({1, 1})});

// A key copy built from the model's counter, as the tray hands one out.
template <typename Build>
Value fresh(Model& m, Build build) {
  Counter c{m.next_id};
  Value n = build(c);
  m.next_id = c.next;
  return n;
}

Value number(Model& m, std::int64_t k) {
  return fresh(m, [k](Counter& c) { return k == 1 ? block(c) : blocks(k, c); });
}
Value sign(Model& m, const Value& law) {
  return fresh(m, [&law](Counter& c) { return seam(law, c); });
}
Value material(Model& m, const char* key, const Value& what) {
  return fresh(m, [&](Counter& c) { return Value::map({{"id", _next(c)}, {key, what}}); });
}

// The closed map a dropped key is placed with: a group key arrives closed.
Value closing(const Model& m, const Value& n) {
  return is_group(n) ? m.folded.with(node_id(n), true) : m.folded;
}

Value drop(Model& m, const Value& n, Vec2 at) {
  return placement(m, n, at, Rect{}, closing(m, n), m.next_id);
}

void accept(Model& m, const Value& candidate, std::int64_t own = 0) {
  ASSERT_TRUE(accept_contact(m, own, candidate));
  EXPECT_TRUE(model_invariants(m));
}

// Drops n at `at` and accepts what comes; the new root.
Value dropped(Model& m, const Value& n, Vec2 at) {
  Value c = drop(m, n, at);
  EXPECT_TRUE(c.present()) << "nothing proposed at " << at.x << ", " << at.y;
  accept(m, c);
  return m.roots.at(m.roots.size() - 1);
}

// The absolute position of a direct part of a root.
Vec2 where(const Value& r, std::int64_t id) {
  Vec2 at = r.get("pos").as_vec2();
  Vec2 rel = by_id(r.get("node").get("parts"), id).get("pos").as_vec2();
  return Vec2{at.x + rel.x, at.y + rel.y};
}

void expect_at(Vec2 got, double x, double y) {
  EXPECT_NEAR(got.x, x, 1e-9);
  EXPECT_NEAR(got.y, y, 1e-9);
}

Value args_of(const Value& r, std::int64_t seam_id) {
  return r.get("node").get("inputs").get(seam_id);
}

// The direct seams of a root other than the given ones.
std::int64_t other_seam(const Value& r, std::int64_t a = 0, std::int64_t b = 0) {
  for (const Value& p : r.get("node").get("parts").items()) {
    std::int64_t id = node_id(p.get("node"));
    if (is_operator(p.get("node")) && id != a && id != b) return id;
  }
  return 0;
}

Rational value_of_root(Model& m, const Value& r) { return measure(m, r.get("node")); }

// A closed k on the board at the origin, then a closed k2 dropped to its right.
struct Sum {
  Model m;
  Value left, right, root;
  std::int64_t seam = 0;
};
Sum left_right(std::int64_t k, std::int64_t k2) {
  Sum s;
  s.left = number(s.m, k);
  s.m.roots.push(placed_node(s.left, Vec2{0, 0}));
  s.m.folded.set(node_id(s.left), true);
  s.right = number(s.m, k2);
  s.root = dropped(s.m, s.right, Vec2{1.02, 0.03});
  s.seam = other_seam(s.root);
  return s;
}

TEST(Contact, TermBesideTermJoinsWithAPlusOnTheSharedFace) {
  Sum s = left_right(3, 4);
  ASSERT_EQ(s.m.roots.size(), 1u);
  std::int64_t l = node_id(s.left), r = node_id(s.right);
  expect_at(where(s.root, l), 0, 0);
  expect_at(where(s.root, r), 1, 0);
  expect_at(where(s.root, s.seam), 0.5, 0);
  EXPECT_EQ(args_of(s.root, s.seam), Value::list({l, r}));
  EXPECT_EQ(s.root.get("node").get("links"),
            Value::list({Value::list({l, s.seam}), Value::list({s.seam, r})}));
  EXPECT_EQ(value_of_root(s.m, s.root), Relation::rational(7));
  // The ids drawn were the new seam and the group that holds the join.
  EXPECT_EQ(s.m.next_id, node_id(s.root.get("node")) + 1);
}

TEST(Contact, ATermDroppedOffLevelJoinsUpToTheReachOfTheFace) {
  struct Case {
    double dy;
    bool joins;
  } cases[] = {{0.0, true}, {0.4, true}, {-0.4, true}, {0.5, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dy);
    Model m;
    Value a = number(m, 1);
    m.roots.push(placed_node(a, Vec2{0, 0}));
    Value b = number(m, 1);
    m.roots.push(placed_node(b, Vec2{-5, -5}));
    // The second block is a root being moved, held at its only body.
    Value c = contact(m, node_id(b), Vec2{1, k.dy}, Rect{}, node_id(b));
    ASSERT_TRUE(c.present());
    EXPECT_EQ(c.has("target"), k.joins);
    accept(m, c, node_id(b));
    ASSERT_EQ(m.roots.size(), k.joins ? 1u : 2u);
    Value root = m.roots.at(m.roots.size() - 1);
    if (k.joins) {
      expect_at(where(root, node_id(b)), 1, 0);  // moved level
      expect_at(where(root, other_seam(root)), 0.5, 0);
      EXPECT_EQ(value_of_root(m, root), Relation::rational(2));
    } else {
      expect_at(root.get("pos").as_vec2(), 1, 0.5);  // a plain move
    }
  }
}

TEST(Contact, ColumnsSideBySideTouchAlongTwoFacesAndJoinAsWholes) {
  Model m;
  Value col = fresh(m, [](Counter& c) {
    return join_graph(block(c), block(c), c, "+", Vec2{0, 1}, Vec2{0, 0.5});
  });
  m.roots.push(placed_node(col, Vec2{0, 0.5}));
  Value other = fresh(m, [](Counter& c) {
    return join_graph(block(c), block(c), c, "+", Vec2{0, 1}, Vec2{0, 0.5});
  });
  // The carried column is an open root that the player drags.
  m.roots.push(placed_node(other, Vec2{-6, 0}));
  m.folded.set(node_id(other), false);
  Value c = contact(m, node_id(other), Vec2{1.05, 0.5}, Rect{});
  ASSERT_TRUE(c.present());
  EXPECT_EQ(c.get("target").as_int(), node_id(col));
  accept(m, c, node_id(other));
  ASSERT_EQ(m.roots.size(), 1u);
  EXPECT_FALSE(m.folded.has(node_id(other))) << "the dragged group's record is gone";

  const Value& root = m.roots.at(0);
  const Value& node = root.get("node");
  // Both columns' parts are direct parts now: four blocks, three seams.
  EXPECT_EQ(node.get("parts").size(), 7u);
  std::size_t locks = 0;
  for (const Value& e : node.get("links").items()) locks += e.size() == 3 ? 1 : 0;
  EXPECT_EQ(locks, 1u) << "the second shared face is recorded by a lock edge";
  // The new seam adds the two columns as wholes.
  std::int64_t seam_col = other_seam(Value::map({{"node", col}}));
  std::int64_t seam_other = other_seam(Value::map({{"node", other}}));
  std::int64_t joint = other_seam(root, seam_col, seam_other);
  EXPECT_EQ(args_of(root, joint), Value::list({seam_col, seam_other}));
  EXPECT_EQ(value_of_root(m, root), Relation::rational(4));
}

TEST(Contact, TheHeldBodyWinsATieWithAnotherBodysOneFaceContact) {
  // Two lone blocks 3.2 apart; a row of two dropped between them touches each at 0.1.
  Model m;
  Value p = number(m, 1), q = number(m, 1);
  m.roots.push(placed_node(p, Vec2{0, 0}));
  m.roots.push(placed_node(q, Vec2{3.2, 0}));
  Value row = fresh(m, [](Counter& c) { return chained({block(c), block(c)}, c); });
  std::int64_t left = node_id(constituents(row).at(0));
  std::int64_t right = node_id(constituents(row).at(1));
  struct Case {
    std::int64_t anchor;
    std::int64_t target;
  } cases[] = {{0, node_id(p)}, {left, node_id(p)}, {right, node_id(q)}};
  for (const Case& k : cases) {
    Value c = placement(m, row, Vec2{1.6, 0}, Rect{}, m.folded, m.next_id, 0, k.anchor);
    EXPECT_EQ(c.get("target").as_int(), k.target) << "held " << k.anchor;
  }
}

TEST(Insertion, ABlockOnThePlusOfTwoPlusThreeJoinsTheNearerTerm) {
  Sum s = left_right(2, 3);
  std::int64_t two = node_id(s.left), three = node_id(s.right);
  Value one = number(s.m, 1);
  Value c = drop(s.m, one, Vec2{0.6, 0.05});  // nearer to the 3
  ASSERT_TRUE(c.present());
  EXPECT_EQ(c.get("target").as_int(), node_id(s.root.get("node")));
  accept(s.m, c);
  ASSERT_EQ(s.m.roots.size(), 1u);
  const Value& root = s.m.roots.at(0);

  expect_at(where(root, three), 1, 0);  // the nearer term keeps its place
  expect_at(where(root, node_id(one)), 0, 0);
  expect_at(where(root, two), -1, 0);  // the far side moves one cell out
  expect_at(where(root, s.seam), -0.5, 0);
  std::int64_t added = other_seam(root, s.seam);
  expect_at(where(root, added), 0.5, 0);
  // 2 + (3 + 1): the nearer term is replaced in the sum by (nearer term + block).
  EXPECT_EQ(args_of(root, s.seam), Value::list({two, added}));
  EXPECT_EQ(args_of(root, added), Value::list({three, node_id(one)}));
  EXPECT_EQ(value_of_root(s.m, root), Relation::rational(6));
}

TEST(Insertion, NeedsARootWithoutFoldedEntryAndACompleteConstruction) {
  struct Case {
    const char* what;
    bool entry;      // the sum has a folded entry (false: shown open, but listed)
    bool lone_sign;  // the dropped thing is an unfinished sign
  } cases[] = {{"listed as open: the block merges onto the 3", true, false},
               {"a sign: it stacks on the seam", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Sum s = left_right(2, 3);
    if (k.entry) s.m.folded.set(node_id(s.root.get("node")), false);
    Value n = k.lone_sign ? sign(s.m, PLUS) : number(s.m, 1);
    Value c = drop(s.m, n, Vec2{0.6, 0.05});
    ASSERT_TRUE(c.present());
    // No insertion: the root keeps three top-level bodies, the 2 where it was.
    EXPECT_EQ(c.get("root").get("node").get("parts").size(), 3u);
    expect_at(where(c.get("root"), node_id(s.left)), 0, 0);
    accept(s.m, c);
  }
}

TEST(Merge, AConstructionRightOnATermBecomesAClosedSumInItsPlace) {
  Sum s = left_right(3, 4);
  Value two = number(s.m, 2);
  // Dropped 0.3 off the 4: a face contact with the 4 would also be possible.
  Value c = drop(s.m, two, Vec2{1.2, -0.2});
  ASSERT_TRUE(c.present());
  std::int64_t joined = 0;
  for (const Value& p : c.get("root").get("node").get("parts").items())
    if (is_group(p.get("node")) && node_id(p.get("node")) != node_id(s.left))
      joined = node_id(p.get("node"));
  ASSERT_NE(joined, 0);
  EXPECT_TRUE(c.get("closed").get(joined).as_bool());
  accept(s.m, c);
  const Value& root = s.m.roots.at(0);
  expect_at(where(root, joined), 1, 0);  // in the 4's place
  EXPECT_EQ(args_of(root, s.seam), Value::list({node_id(s.left), joined}));
  EXPECT_EQ(value_of_root(s.m, root), Relation::rational(9));
}

TEST(Merge, OntoALoneRootTheSumStandsWhereTheRootStood) {
  Model m;
  Value a = number(m, 3);
  m.roots.push(placed_node(a, Vec2{2, 2}));
  m.folded.set(node_id(a), true);
  Value b = number(m, 1);
  Value c = drop(m, b, Vec2{2.1, 2.3});
  ASSERT_TRUE(c.present());
  EXPECT_EQ(c.get("target").as_int(), node_id(a));
  expect_at(c.get("root").get("pos").as_vec2(), 2, 2);
  accept(m, c);
  EXPECT_TRUE(m.folded.get(node_id(m.roots.at(0).get("node"))).as_bool());
  EXPECT_EQ(value_of_root(m, m.roots.at(0)), Relation::rational(4));
}

TEST(Stacking, ASeamDroppedOnASeamStacksOnlyWhenTheLawsCombine) {
  struct Case {
    const char* what;
    Value base;     // the law first put between 3 and 4
    Value dropped;  // the bare sign dropped on it
    Value result;   // the law after, or empty when nothing is proposed
  } cases[] = {
      {"+ on + is ×", PLUS, PLUS, TIMES},
      {"− on − is ÷", MINUS, MINUS, DIVIDE},
      {"+ on − does not stack", MINUS, PLUS, Value()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Model m;
    Value three = number(m, 3);
    m.roots.push(placed_node(three, Vec2{0, 0}));
    m.folded.set(node_id(three), true);
    Value base = sign(m, k.base);
    dropped(m, base, Vec2{0.52, 0});
    Value four = number(m, 4);
    Value root = dropped(m, four, Vec2{1.02, 0});
    ASSERT_EQ(args_of(root, node_id(base)), Value::list({node_id(three), node_id(four)}));

    Value s = sign(m, k.dropped);
    Value c = drop(m, s, Vec2{0.5, 0.02});
    if (k.result.is_empty()) {
      EXPECT_TRUE(c.is_empty()) << "the sign cannot stand on the seam";
      continue;
    }
    ASSERT_TRUE(c.present());
    accept(m, c);
    ASSERT_EQ(m.roots.size(), 1u);
    root = m.roots.at(0);
    // The seam keeps its id, its two arguments and its links; the sign is absorbed.
    const Value& stacked_seam = by_id(root.get("node").get("parts"), node_id(base)).get("node");
    EXPECT_EQ(stacked_seam.get("law"), k.result);
    EXPECT_FALSE(by_id(root.get("node").get("parts"), node_id(s)).present());
    EXPECT_EQ(args_of(root, node_id(base)), Value::list({node_id(three), node_id(four)}));
    EXPECT_EQ(root.get("node").get("links").size(), 2u);
  }
}

TEST(Precedence, ASeamDroppedAtATermTakesTheExpressionItsLawBindsLooser) {
  struct Case {
    const char* what;
    Value base;     // the law of 3 _ 4, made by stacking on "+" when it is "×"
    Value dropped;  // the sign dropped at the right face of the 4
    bool whole;     // it takes the base seam (the whole expression), not the 4
  } cases[] = {
      {"+ at 3 × 4 takes the product", TIMES, PLUS, true},
      {"× at 3 + 4 takes only the 4", PLUS, TIMES, false},
      {"+ at 3 + 4 takes only the 4", PLUS, PLUS, false},
      {"− at 3 − 4 stays left-associative", MINUS, MINUS, true},
      {"= takes the whole side", PLUS, EQUALS, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Model m;
    Value three = number(m, 3);
    m.roots.push(placed_node(three, Vec2{0, 0}));
    m.folded.set(node_id(three), true);
    bool times = k.base == TIMES;
    Value base = sign(m, times ? PLUS : k.base);
    dropped(m, base, Vec2{0.52, 0});
    Value four = number(m, 4);
    dropped(m, four, Vec2{1.02, 0});
    if (times) dropped(m, sign(m, PLUS), Vec2{0.5, 0});

    Value s = sign(m, k.dropped);
    Value root = dropped(m, s, Vec2{1.55, 0.05});
    ASSERT_EQ(m.roots.size(), 1u);
    expect_at(where(root, node_id(s)), 1.5, 0);
    std::int64_t port = k.whole ? node_id(base) : node_id(four);
    EXPECT_EQ(args_of(root, node_id(s)), Value::list({port}));
    if (!k.whole)  // the base seam now adds (4 × ...) in place of the 4
      EXPECT_EQ(args_of(root, node_id(base)), Value::list({node_id(three), node_id(s)}));
    else
      EXPECT_EQ(args_of(root, node_id(base)), Value::list({node_id(three), node_id(four)}));
  }
}

TEST(Contact, ATermOnTheFreeSideOfASeamCompletesIt) {
  Model m;
  Value three = number(m, 3);
  m.roots.push(placed_node(three, Vec2{0, 0}));
  m.folded.set(node_id(three), true);
  Value minus = sign(m, MINUS);
  dropped(m, minus, Vec2{0.52, 0.1});
  Value one = number(m, 1);
  Value root = dropped(m, one, Vec2{1.1, 0.1});
  expect_at(where(root, node_id(one)), 1, 0);
  EXPECT_EQ(args_of(root, node_id(minus)), Value::list({node_id(three), node_id(one)}));
  EXPECT_EQ(value_of_root(m, root), Relation::rational(2));
}

TEST(Materials, AMaterialJoinsOnlyAColourWithAColour) {
  struct Case {
    const char* what;
    const char* key;
    Value what_value;
    bool number;  // the dropped thing is a block
    bool joins;
  } cases[] = {
      {"colour beside colour", "rgb", BLUE_RGB, false, true},
      {"a block beside a colour", "rgb", Value(), true, false},
      {"an image beside a colour", "asset", "eye", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Model m;
    Value red = material(m, "rgb", RED_RGB);
    m.roots.push(placed_node(red, Vec2{0, 0}));
    Value n = k.number ? number(m, 1) : material(m, k.key, k.what_value);
    Value c = drop(m, n, Vec2{1.05, 0});
    ASSERT_TRUE(c.present());
    EXPECT_EQ(c.has("target"), k.joins);
    accept(m, c);
    EXPECT_EQ(m.roots.size(), k.joins ? 1u : 2u);
  }
  // Nor does a block merge onto a colour it is dropped right on.
  Model m;
  Value red = material(m, "rgb", RED_RGB);
  m.roots.push(placed_node(red, Vec2{0, 0}));
  Value one = number(m, 1);
  EXPECT_TRUE(drop(m, one, Vec2{0.1, 0}).is_empty());
}

TEST(PlainMove, WithoutAJoinTheDropStandsWhereItFitsOrNowhere) {
  Model m;
  Value a = number(m, 1);
  m.roots.push(placed_node(a, Vec2{0, 0}));
  Value b = number(m, 1);
  Value far = drop(m, b, Vec2{5, 5});
  ASSERT_TRUE(far.present());
  EXPECT_FALSE(far.has("target"));
  EXPECT_EQ(far.get("next_id").as_int(), m.next_id);
  expect_at(far.get("root").get("pos").as_vec2(), 5, 5);
  // Half over the block: too far to merge, too deep for a face: nothing.
  EXPECT_TRUE(drop(m, b, Vec2{0.5, 0.5}).is_empty());
  // Outside the area: nothing either.
  EXPECT_TRUE(placement(m, b, Vec2{5, 5}, Rect{-2, -2, 4, 4}, m.folded, m.next_id).is_empty());
}

TEST(ContactOf, RefusesWhatIsNoRootAndAnAnchorItDoesNotShow) {
  Sum s = left_right(2, 3);
  std::int64_t rid = node_id(s.root.get("node"));
  EXPECT_TRUE(contact(s.m, 999, Vec2{4, 4}, Rect{}).is_empty());
  EXPECT_TRUE(contact(s.m, rid, Vec2{4, 4}, Rect{}, 999).is_empty());
  Value moved = contact(s.m, rid, Vec2{4, 4}, Rect{}, node_id(s.left));
  ASSERT_TRUE(moved.present());
  accept(s.m, moved, rid);
  ASSERT_EQ(s.m.roots.size(), 1u);
  expect_at(s.m.roots.at(0).get("pos").as_vec2(), 4, 4);
}

TEST(Wiring, SidesOfAnEquationAndRestrictedInputs) {
  // x + 3 = 7 as one group: x, +, 3, =, 7 in a row.
  Counter c;
  Value x = variable(c), plus = seam(PLUS, c), three = block(c), eq = seam(EQUALS, c),
        seven = block(c);
  std::int64_t ix = node_id(x), ip = node_id(plus), i3 = node_id(three), ie = node_id(eq),
               i7 = node_id(seven);
  Value g = Value::map(
      {{"id", _next(c)},
       {"parts", Value::list({placed_node(x, {0, 0}), placed_node(plus, {0.5, 0}),
                              placed_node(three, {1, 0}), placed_node(eq, {1.5, 0}),
                              placed_node(seven, {2, 0})})},
       {"links", Value::list({Value::list({ix, ip}), Value::list({ip, i3}), Value::list({i3, ie}),
                              Value::list({ie, i7})})},
       {"inputs",
        Value::map({{Key(ip), Value::list({ix, i3})}, {Key(ie), Value::list({ip, i7})}})}});
  Value open = Value::map();
  EXPECT_EQ(scope_output_at(g, open, ix), ip);
  EXPECT_EQ(scope_output_at(g, open, i7), i7);
  EXPECT_EQ(scope_output_at(g, open, ie), ie);
  EXPECT_EQ(scope_output_at(g, Value::map({{Key(node_id(g)), true}}), ix), node_id(g));
  EXPECT_EQ(scope_output(g, open), 0);
  EXPECT_EQ(scope_inputs(g, Value::map({{Key(node_id(g)), true}})), Value::map());

  // Limited to x and +: the + keeps x; 3 stands for nothing among them.
  Value kept = Value::list({placed_node(x, {}), placed_node(plus, {})});
  EXPECT_EQ(restrict_inputs(kept, g.get("inputs")), Value::map({{Key(ip), Value::list({ix})}}));
  // An argument outside the parts stands for the one part that survives below it.
  Value nested = Value::map({{Key(10), Value::list({11, 12})}, {Key(11), Value::list({13, 14})}});
  Value parts = Value::list({placed_node(Value::map({{"id", 10}, {"law", "+"}}), {}),
                             placed_node(Value::map({{"id", 13}}), {}),
                             placed_node(Value::map({{"id", 12}}), {})});
  EXPECT_EQ(restrict_inputs(parts, nested), Value::map({{Key(10), Value::list({13, 12})}}));

  // Forty doublings (each seam adds its operand to itself) between a seam and the one
  // block they stand for: every path leads to the block, and each is walked once.
  std::vector<MapEntry> doubling{{Key(100), Value::list({101})}};
  for (std::int64_t k = 101; k < 140; ++k)
    doubling.push_back({Key(k), Value::list({k + 1, k + 1})});
  doubling.push_back({Key(140), Value::list({1, 1})});
  Value ends = Value::list({placed_node(Value::map({{"id", 100}, {"law", "+"}}), {}),
                            placed_node(Value::map({{"id", 1}}), {})});
  EXPECT_EQ(restrict_inputs(ends, Value::map(std::move(doubling))),
            Value::map({{Key(100), Value::list({1})}}));
}

TEST(Engine, NothingJoinsTheTrainsEngineAndItJoinsNothing) {
  // A station's engine is a block painted with the engine picture; a carriage piece,
  // painted with the carriage picture, is cargo and joins like any block.
  struct Case {
    const char* what;
    const char* asset;
    std::int64_t blocks;  // what is dropped: an open row of this many unit blocks
    Vec2 at;              // where its rightmost block stands
    bool proposed;        // something is proposed (else the drop is refused)
    bool joins;
  } cases[] = {
      {"a row whose end comes beside the engine", "engine", 3, {1.38, -1.4}, true, false},
      {"a block beside the engine", "engine", 1, {1.38, -1.4}, true, false},
      {"a block right on the engine", "engine", 1, {2.45, -1.4}, false, false},
      {"a block beside a carriage", "carriage", 1, {1.38, -1.4}, true, true},
      {"a block right on a carriage", "carriage", 1, {2.45, -1.4}, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Model m;
    Value painting = material(m, "asset", k.asset);
    Value piece = painted(number(m, 1), painting);
    m.roots.push(placed_node(piece, Vec2{2.4, -1.4}));
    Value n = number(m, k.blocks);
    Rect box = stored_bounds(n);
    Vec2 at{k.at.x + 0.5 - (box.x + box.w), k.at.y};
    Value c = placement(m, n, at, Rect{}, m.folded, m.next_id);
    ASSERT_EQ(c.present(), k.proposed);
    if (!c.present()) continue;
    EXPECT_EQ(c.get("target"), k.joins ? Value(node_id(piece)) : Value());
    if (!k.joins) expect_at(c.get("root").get("pos").as_vec2(), at.x, at.y);
  }
  // Carried beside a block, the engine only moves.
  Model m;
  Value one = number(m, 1);
  m.roots.push(placed_node(one, Vec2{0, 0}));
  Value engine = painted(number(m, 1), material(m, "asset", "engine"));
  m.roots.push(placed_node(engine, Vec2{4, 0}));
  Value c = contact(m, node_id(engine), Vec2{1.02, 0.03}, Rect{});
  ASSERT_TRUE(c.present());
  EXPECT_FALSE(c.has("target"));
  expect_at(c.get("root").get("pos").as_vec2(), 1.02, 0.03);
}

TEST(StillPath, ATracedPathSurvivesIntoAJoinedGroup) {
  Value path = Value::map({{"id", 0}, {"shape", "path"}});
  Value sources =
      Value::list({Value::map({{"id", 1}, {"surface", path}}), Value::map({{"id", 2}})});
  Value group = placed_node(Value::map({{"id", 5}, {"parts", Value::list()}}), {});
  EXPECT_EQ(still_path(group, sources).get("node").get("surface"), path);
  Value leaf = placed_node(Value::map({{"id", 6}}), {});
  EXPECT_EQ(still_path(leaf, sources), leaf);
}

}  // namespace
}  // namespace tabrilo
