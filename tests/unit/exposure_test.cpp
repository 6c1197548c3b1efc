// Exposure: folding (with re-pairing and regrouping), unfolding (with levelling and
// moving clear), boundaries, paths, and the state left by every accept.
#include "model/exposure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "construction_fixture.h"
#include "model/geometry.h"
#include "model/toy_model.h"
#include "model_invariants.h"

namespace tabrilo {

// GoogleTest looks for PrintTo in the namespace of the printed type, so the declaration stands in
// tabrilo. Inside the unnamed namespace below it would declare a different function, local to this
// file and without a definition.
void PrintTo(const Value& v, std::ostream* os);  // geometry_test.cpp

namespace {

using namespace fixture;
using testing_support::model_invariants;

Value at(const Value& node, double x, double y) { return placed_node(node, Vec2{x, y}); }

// The caller chooses the id instead of drawing it from a Counter, so hand-built groups must keep
// their ids distinct, and a model that holds one needs a next_id above them all.
Value group(std::int64_t id, std::vector<Value> parts, Value links, Value inputs) {
  return Value::map({{"id", id},
                     {"parts", Value::list(std::move(parts))},
                     {"links", std::move(links)},
                     {"inputs", std::move(inputs)}});
}

Value edge(std::int64_t a, std::int64_t b) { return Value::list({a, b}); }
Value ids(std::initializer_list<std::int64_t> list) {
  std::vector<Value> out(list.begin(), list.end());
  return Value::list(std::move(out));
}

// The seams of a group's direct parts, in part order.
std::vector<std::int64_t> seams_of(const Value& g) {
  // For chained({a, b, d}) the parts run a, seam, b, seam, d, so index 0 is the seam that combines
  // first. Seams inside nested groups are not listed.
  std::vector<std::int64_t> out;
  for (const Value& p : g.get("parts").items())
    if (is_operator(p.get("node"))) out.push_back(node_id(p.get("node")));
  return out;
}

// Looking at direct parts is enough: a group further down can only be reached through a group that
// is itself a direct part.
bool holds_group(const Value& g) {
  for (const Value& p : g.get("parts").items())
    if (is_group(p.get("node"))) return true;
  return false;
}

// Where each node is drawn, ghosts left out, sorted by id.
std::vector<std::pair<std::int64_t, std::pair<double, double>>> drawn(const Value& placed,
                                                                      const Value& closed) {
  std::vector<std::pair<std::int64_t, std::pair<double, double>>> out;
  for (const Body& b : project(placed.get("node"), placed.get("pos").as_vec2(), closed))
    if (b.repeat == 0) out.push_back({node_id(b.node), {b.center.x, b.center.y}});
  // The order by id lets two drawings be compared after levelling has changed the order of the
  // parts. Positions are compared as exact doubles, so even a tiny drift fails.
  std::sort(out.begin(), out.end());
  return out;
}

// next_id is read from the counter after the roots are built, so ids that a fold hands out cannot
// clash with theirs. Nodes drawn from the counter later could.
Model board(Counter& c, std::initializer_list<Value> roots) {
  Model m;
  for (const Value& r : roots) m.roots.push(r);
  m.next_id = c.next;
  return m;
}

// (a + b) op d as a player builds it: a + b joined, then d dropped beside the pair.
struct Nested {
  Value a, b, d, pair, root;
  std::int64_t inner_seam = 0, outer_seam = 0;
};

// The pair is built first and then joined as a whole, so it stays a group inside the root. The law
// applies to the outer seam only; the inner one is the one chained uses.
Nested nested(Counter& c, const Value& law) {
  Nested n;
  n.a = block(c);
  n.b = block(c);
  n.d = block(c);
  n.pair = chained({n.a, n.b}, c);
  n.inner_seam = seams_of(n.pair)[0];
  n.root = join_graph(n.pair, n.d, c, law);
  // seams_of does not look into the pair, so the first seam it finds in the root is the outer one.
  n.outer_seam = seams_of(n.root)[0];
  return n;
}

TEST(Fold, OnlySeamOfAnOpenRootClosesTheRootOnce) {
  Counter c;
  Value two = blocks(2, c), three = blocks(3, c);
  Value root = chained({two, three}, c);
  std::int64_t id = node_id(root), s = seams_of(root)[0];
  Model m = board(c, {at(root, 2, 2)});

  Value cand = fold_candidate(m, id, s, false);
  ASSERT_TRUE(cand.is_map());
  // Folding the only seam closes the root as it stands. No group is made, so the focus is the
  // root's own id, next_id does not advance and the root keeps its content and place.
  EXPECT_EQ(cand.get("focus").as_int(), id);
  EXPECT_EQ(cand.get("next_id").as_int(), m.next_id);
  EXPECT_FALSE(cand.has("regroup"));
  EXPECT_EQ(cand.get("root"), at(root, 2, 2));
  ASSERT_TRUE(accept_exposure(m, id, cand));
  EXPECT_TRUE(exposure_closed(id, m.folded, false));
  EXPECT_TRUE(model_invariants(m));

  // A root that is already closed cannot be folded again, and an unknown root id is refused in the
  // same way, with a result that is not a map.
  EXPECT_FALSE(fold_candidate(m, id, s, false).is_map());
  EXPECT_FALSE(fold_candidate(m, id, s, true).is_map());
  EXPECT_FALSE(fold_candidate(m, 999, s).is_map());
}

TEST(Fold, MiddleSeamOfAFourTermChainRegroupsAndUnfoldingLevelsItBack) {
  Counter c;
  Value a = block(c, RED), b = block(c), d = block(c), e = block(c, BLUE);
  Value root = chained({a, b, d, e}, c);
  std::vector<std::int64_t> s = seams_of(root);  // ((a + b) + d) + e
  std::int64_t id = node_id(root);
  Model m = board(c, {at(root, 0, 0)});
  Value before = m.roots.at(0);
  Rational value = measure(m, root);

  // s[1] combines a + b with d, but the terms it touches are b and d. The chain is re-paired to (a
  // + (b + d)) + e, which leaves the sum unchanged, and b, s[1] and d move into a new group.
  Value cand = fold_candidate(m, id, s[1]);
  ASSERT_TRUE(cand.is_map());
  EXPECT_TRUE(cand.get("regroup").as_bool());
  std::int64_t made = cand.get("focus").as_int();
  // The new group takes the model's next free id and the candidate carries the id after it. The
  // model itself changes only when the candidate is accepted.
  EXPECT_EQ(made, m.next_id);
  EXPECT_EQ(cand.get("next_id").as_int(), m.next_id + 1);
  EXPECT_TRUE(cand.get("closed").get(made).as_bool());

  Value now = cand.get("root").get("node");
  Value inner = part(now, made);
  ASSERT_TRUE(is_group(inner));
  EXPECT_EQ(inner.get("inputs"),
            Value::map({{Key(s[1]), ids({node_id(b), node_id(d)})}}));
  // The new group stands in for b as the right operand of s[0]. The last seam used to take the
  // result of s[1] and now takes that of s[0], which has become the end of the chain before e.
  EXPECT_EQ(now.get("inputs").get(s[0]), ids({node_id(a), made}));
  EXPECT_EQ(now.get("inputs").get(s[2]), ids({s[0], node_id(e)}));
  EXPECT_EQ(inner.get("parts").size(), 3u);

  // Nothing moves on the board: the new group sits where b was and the rest stay.
  Value old_b = by_id(root.get("parts"), node_id(b));
  EXPECT_EQ(by_id(now.get("parts"), made).get("pos"), old_b.get("pos"));
  for (std::int64_t kept : {node_id(a), s[0], s[2], node_id(e)})
    EXPECT_EQ(by_id(now.get("parts"), kept), by_id(root.get("parts"), kept)) << kept;

  ASSERT_TRUE(accept_exposure(m, id, cand));
  EXPECT_TRUE(model_invariants(m));
  EXPECT_EQ(measure(m, m.roots.at(0).get("node")), value);
  EXPECT_EQ(project_scene(m.roots, m.folded).size(), 5u);  // a, +, [b + d], +, e

  Value open = unfold_candidate(m, id, made, Rect{});
  ASSERT_TRUE(open.is_map());
  EXPECT_EQ(open.get("focus").as_int(), made);
  EXPECT_FALSE(holds_group(open.get("root").get("node")));
  // Unfolding dissolves the made group back into the chain, so each node must be drawn exactly
  // where it was before the fold.
  EXPECT_EQ(drawn(open.get("root"), open.get("closed")), drawn(before, Value::map()));
  ASSERT_TRUE(accept_exposure(m, id, open));
  // The group no longer exists, so no entry for its id may stay behind in folded.
  EXPECT_FALSE(m.folded.has(made));
  EXPECT_TRUE(model_invariants(m));
  EXPECT_EQ(measure(m, m.roots.at(0).get("node")), value);
}

TEST(Fold, SeamOnOneOperandTwiceCannotBeWrapped) {
  Value a = Value::map({{"id", 1}, {"color", VALUE_COLOR}});
  Value twice = Value::map({{"id", 2}, {"law", PLUS}});
  Value plus = Value::map({{"id", 3}, {"law", PLUS}});
  Value d = Value::map({{"id", 4}, {"color", VALUE_COLOR}});
  // Seam 2 names node 1 as both of its inputs, so the chain reads (a + a) + d. The root has a
  // second seam, so closing it whole is no answer, and there are no two separate operands to wrap
  // into a group.
  Value root = group(5, {at(a, 0, 0), at(twice, 0.5, 0), at(plus, 1.5, 0), at(d, 2, 0)},
                     Value::list({edge(1, 2), edge(2, 3), edge(3, 4)}),
                     Value::map({{Key(2), ids({1, 1})}, {Key(3), ids({2, 4})}}));
  Model m;
  m.roots.push(at(root, 0, 0));
  // One past the largest id used above, as the ids were chosen by hand.
  m.next_id = 6;
  EXPECT_FALSE(fold_candidate(m, 5, 2).is_map());
}

TEST(Fold, ReParingNeedsTheSeamToTouchBothTermsItWillCombine) {
  // (a + b) + d with the second seam chosen: it becomes a + (b + d) when it touches b and d.
  auto chain = [](Value links) {
    Value a = Value::map({{"id", 1}}), s1 = Value::map({{"id", 2}, {"law", PLUS}}),
          b = Value::map({{"id", 3}}), s2 = Value::map({{"id", 4}, {"law", PLUS}}),
          d = Value::map({{"id", 5}});
    return group(6, {at(a, 0, 0), at(s1, 0.5, 0), at(b, 1, 0), at(s2, 1.5, 0), at(d, 2, 0)},
                 std::move(links), Value::map({{Key(2), ids({1, 3})}, {Key(4), ids({2, 5})}}));
  };
  Value touching = chain(Value::list({edge(1, 2), edge(2, 3), edge(3, 4), edge(4, 5)}));
  // Seam 4 took the result of seam 2 and node 5. It touches 3 and 5, so it now takes those two,
  // and seam 2 takes 1 and the result of 4. The output moves from seam 4 to seam 2.
  Value re = paired(touching, 4);
  EXPECT_EQ(re.get("inputs"), Value::map({{Key(2), ids({1, 4})}, {Key(4), ids({3, 5})}}));
  EXPECT_EQ(output(re.get("parts"), re.get("inputs")), 2);

  // Here seam 4 is linked to node 1 instead of node 3. It does not touch b, so the chain comes
  // back unchanged.
  Value apart = chain(Value::list({edge(1, 2), edge(2, 3), edge(1, 4), edge(4, 5)}));
  EXPECT_EQ(paired(apart, 4), apart);
  EXPECT_EQ(paired(touching, 2), touching);  // already the pair it touches

  // Inside an open nested group the chain is re-paired in place.
  Value outer = group(9, {at(touching, 0, 0), at(Value::map({{"id", 7}}), 3, 0)}, Value::list(),
                      Value::map());
  // Seam 4 belongs to group 6 and not to the outer group, so it has to be found one level down,
  // and the result must match the re-pairing done on that group alone.
  EXPECT_EQ(part(paired(outer, 4), 6), re);
}

TEST(Unfold, NestedSumInsideASumLevelsIntoOneChainWhereItWasDrawn) {
  Counter c;
  Nested n = nested(c, PLUS);
  Model m = board(c, {at(n.root, 1, 1)});
  Rational value = measure(m, n.root);
  // The drawing with the pair marked open in place is what levelling must reproduce. The mark has
  // to be explicit, because a nested group without an entry counts as closed, while a root without
  // one counts as open.
  auto shown = drawn(m.roots.at(0), Value::map({{Key(node_id(n.pair)), false}}));

  Value cand = unfold_candidate(m, node_id(n.root), node_id(n.pair), Rect{});
  ASSERT_TRUE(cand.is_map());
  Value flat = cand.get("root").get("node");
  EXPECT_FALSE(holds_group(flat));
  EXPECT_FALSE(cand.get("closed").has(node_id(n.pair)));
  // The outer seam took the pair as its left operand. With the pair dissolved it takes the inner
  // seam, whose result was the pair's value.
  EXPECT_EQ(flat.get("inputs").get(n.outer_seam), ids({n.inner_seam, node_id(n.d)}));
  EXPECT_EQ(drawn(cand.get("root"), cand.get("closed")), shown);
  // The link to the pair must be replaced by a link to one of its parts; dropped, it would leave
  // the outer seam touching d alone.
  EXPECT_EQ(neighbors(primary(flat.get("links")), n.outer_seam).size(), 2u);

  ASSERT_TRUE(accept_exposure(m, node_id(n.root), cand));
  EXPECT_TRUE(model_invariants(m));
  EXPECT_EQ(measure(m, m.roots.at(0).get("node")), value);
  EXPECT_EQ(boundaries(flat).size(), 0u);
}

TEST(Unfold, NestedGroupsThatCarryMeaningOpenWithoutLevelling) {
  struct Case {
    const char* name;
    Value law;
    Value extra_key;
    Value extra;
  };
  Value motion = Value::map({{"path", Value::list({Value::list({0.0, 0.0}),
                                                   Value::list({1.0, 0.0})})},
                             {"period", 2.0}, {"epoch", 0.0}, {"phase", 0.0}});
  const Case cases[] = {
      {"a sum multiplied (a boundary)", TIMES, Value(), Value()},
      {"a group with a motion", PLUS, "motion", motion},
      {"a group with a shaped surface", PLUS, "surface",
       Value::map({{"id", 0}, {"shape", "ellipse"}})},
  };
  // In each case the nested group holds something that levelling would lose: the bracket in (a +
  // b) × d, or a motion or surface that belongs to the group as a whole.
  for (const Case& k : cases) {
    Counter c;
    Nested n = nested(c, k.law);
    Value root = n.root;
    // An empty extra_key marks the case that needs no change. In the others the pair is replaced
    // by a copy with the extra key and the same id, so n.pair still names it.
    if (k.extra_key.is_string())
      root = swapped(root, node_id(n.pair),
                     n.pair.with(std::string(k.extra_key.as_string()), k.extra));
    Model m = board(c, {at(root, 0, 0)});
    Value cand = unfold_candidate(m, node_id(root), node_id(n.pair), Rect{});
    ASSERT_TRUE(cand.is_map()) << k.name;
    // The content of the root stays as it was and only the exposure changes. The entry is an
    // explicit false, since removing it would leave the nested group closed.
    EXPECT_EQ(cand.get("root").get("node"), root) << k.name;
    EXPECT_EQ(cand.get("closed").get(node_id(n.pair)), Value(false)) << k.name;
    ASSERT_TRUE(accept_exposure(m, node_id(root), cand));
    EXPECT_TRUE(model_invariants(m)) << k.name;
    EXPECT_FALSE(exposure_closed(node_id(n.pair), m.folded, true)) << k.name;
    EXPECT_FALSE(unfold_candidate(m, node_id(root), node_id(n.pair), Rect{}).is_map())
        << k.name << ": already open";
  }
}

TEST(Unfold, OpenedRootMovesByTheShortestShiftThatClearsIt) {
  Counter c;
  Value row = chained({block(c), block(c), block(c)}, c);  // opens three cells wide
  Value other = block(c);
  std::int64_t id = node_id(row);
  Model m = board(c, {at(row, 0, 0), at(other, 1.8, 0)});
  // A root without an entry is open, so the test has to close it before it can be unfolded.
  m.folded = Value::map({{Key(id), true}});

  Value cand = unfold_candidate(m, id, id, Rect{});
  ASSERT_TRUE(cand.is_map());
  // Open, the row covers x from -1.5 to 1.5, and the block at 1.8 starts at 1.3. They overlap by
  // 0.2, and a move of that much to the left is shorter than any move up, down or to the right.
  EXPECT_NEAR(cand.get("root").get("pos").as_vec2().x, -0.2, 1e-12);
  EXPECT_EQ(cand.get("root").get("pos").as_vec2().y, 0);
  // An opened root loses its entry, where a nested group would keep a false one: open is the
  // default for roots.
  EXPECT_FALSE(cand.get("closed").has(id));
  ASSERT_TRUE(accept_exposure(m, id, cand));
  EXPECT_TRUE(model_invariants(m));
  EXPECT_TRUE(clear_extent(m, m.roots.at(0), m.folded, {id}, Rect{}));

  // Penned in by the area, no shift clears it.
  m.roots.set_at(0, at(row, 0, 0));
  m.folded = Value::map({{Key(id), true}});
  // The area runs from x = -1.5 to 1.8 and is one unit high, so the open row already touches its
  // left, top and bottom edges and the other block stops it on the right. An empty Rect, as in the
  // calls with Rect{}, sets no such bounds.
  EXPECT_FALSE(unfold_candidate(m, id, id, Rect{-1.5, -0.5, 3.3, 1}).is_map());
  // A root that is open already cannot be opened.
  m.folded = Value::map();
  EXPECT_FALSE(unfold_candidate(m, id, id, Rect{}).is_map());
}

TEST(Exposure, CloseStateDropsVanishedGroupsAndKeepsTheWorldDefault) {
  Counter c;
  Value row = chained({block(c), block(c)}, c);
  Model m = board(c, {at(row, 0, 0)});
  // Key 0 is the world default and names no group, yet it must stay. 999 and 998 name groups that
  // are not on the board, so their entries go, whether true or false.
  m.folded = Value::map({{Key(0), false}, {Key(node_id(row)), true}, {Key(999), true},
                         {Key(998), false}});
  close_state(m);
  EXPECT_EQ(m.folded, Value::map({{Key(0), false}, {Key(node_id(row)), true}}));
  EXPECT_TRUE(model_invariants(m));

  Model before = m;
  Value cand = Value::map({{"root", at(block(c), 0, 0)}, {"closed", Value::map()}});
  // No root has this id, so the candidate is refused, and a refusal must leave both the roots and
  // the exposure state as they were.
  EXPECT_FALSE(accept_exposure(m, 12345, cand));
  EXPECT_EQ(m.roots, before.roots);
  EXPECT_EQ(m.folded, before.folded);
}

TEST(Exposure, BoundariesMarkOnlyGroupingsThatCarryMeaning) {
  Counter c;
  Nested times = nested(c, TIMES);
  // A nested group appears in the boundaries as a list with one id, its own.
  EXPECT_EQ(boundaries(times.root), Value::list({ids({node_id(times.pair)})}));
  Nested plus = nested(c, PLUS);
  EXPECT_EQ(boundaries(plus.root).size(), 0u);

  // a + b × d in one group: the product is a bracket; a × b × d is one chain.
  auto flat = [](const Value& first, const Value& second) {
    Value a = Value::map({{"id", 1}}), s1 = Value::map({{"id", 2}, {"law", first}}),
          b = Value::map({{"id", 3}}), s2 = Value::map({{"id", 4}, {"law", second}}),
          d = Value::map({{"id", 5}});
    return group(6, {at(a, 0, 0), at(s1, 0.5, 0), at(b, 1, 0), at(s2, 1.5, 0), at(d, 2, 0)},
                 Value::list({edge(1, 2), edge(2, 3), edge(3, 4), edge(4, 5)}),
                 Value::map({{Key(4), ids({3, 5})}, {Key(2), ids({1, 4})}}));
  };
  // The product has no group of its own, so its boundary lists the seam followed by its two
  // operands. When both laws are the same the bracket changes nothing and is left out.
  EXPECT_EQ(boundaries(flat(PLUS, TIMES)), Value::list({ids({4, 3, 5})}));
  EXPECT_EQ(boundaries(flat(TIMES, TIMES)).size(), 0u);
}

TEST(Exposure, PathsIntoNestedGroups) {
  Counter c;
  Nested n = nested(c, TIMES);
  Value placed = at(n.root, 2, 0);
  // The path leads from the placed root to the innermost group that holds the node, here the root
  // and the pair, without the node itself.
  Value path = scope_path(placed, node_id(n.a));
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path.at(0), placed);
  EXPECT_EQ(path.at(1).get("node"), n.pair);
  Vec2 pair_at = by_id(n.root.get("parts"), node_id(n.pair)).get("pos").as_vec2();
  // Positions along the path are on the board: the pair's place inside the root is added to the
  // root's own x of 2.
  EXPECT_EQ(path.at(1).get("pos").as_vec2().x, 2 + pair_at.x);
  EXPECT_EQ(scope_path(placed, 12345).size(), 0u);

  // Finds the group whose result the given seam produces: the pair for the inner seam and the root
  // for the outer one. A block is no seam, so it gives 0.
  EXPECT_EQ(scope_for_output(n.root, n.inner_seam), node_id(n.pair));
  EXPECT_EQ(scope_for_output(n.root, n.outer_seam), node_id(n.root));
  EXPECT_EQ(scope_for_output(n.root, node_id(n.a)), 0);

  std::unordered_set<std::int64_t> found;
  // The set is filled by the call and includes the root itself as well as the nested pair; blocks
  // and seams are left out.
  group_ids(n.root, found);
  EXPECT_EQ(found, (std::unordered_set<std::int64_t>{node_id(n.root), node_id(n.pair)}));
}

}  // namespace
}  // namespace tabrilo
