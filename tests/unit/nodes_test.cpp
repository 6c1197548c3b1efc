// Construction nodes: laws and symbols, group wiring and its validity, walks, local
// edits, fresh copies, poses, edits by address and packing.
#include "model/nodes.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "model/toy_model.h"
#include "value/json.h"

namespace tabrilo {

// Failures show records as JSON (shared with materials_test.cpp).
void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

// A law is a plain value. "+" is the basic one, and a two-item list stacks one law on another, so
// the number of "+" leaves is the order: TIMES has 2, POWER has 3.
const Value PLUS = "+";
const Value TIMES = Value::list({"+", "+"});
// Must stay below TIMES, because globals of one file are initialised in the order they are
// declared.
const Value POWER = Value::list({TIMES, "+"});
// A reversed law is a map: `forward` holds the law it undoes and `port` tells which argument it
// concerns.
const Value MINUS = Value::map({{"forward", "+"}, {"port", 0}});
const Value DIVIDE = Value::map({{"forward", TIMES}, {"port", 0}});

// All test blocks share one colour, so two of them differ by id alone.
Value block(std::int64_t id) { return Value::map({{"id", id}, {"color", Color{0, 0, 1, 1}}}); }
Value seam(std::int64_t id, const Value& law = PLUS) {
  return Value::map({{"id", id}, {"law", law}});
}
// The position defaults to the origin, for tests that look at wiring and not at places.
Value at(const Value& node, double x = 0, double y = 0) { return placed_node(node, Vec2{x, y}); }
// Both a link's two ends and a seam's argument list have this shape.
Value ids(std::initializer_list<std::int64_t> list) {
  std::vector<Value> out;
  for (std::int64_t i : list) out.emplace_back(i);
  return Value::list(std::move(out));
}
// Keeps the two kinds of wiring apart: `links` lists the pairs of parts that touch, and `inputs`
// maps a seam's id to the ids it consumes, in argument order. Edits have to keep both in step.
Value group(std::int64_t id, Value parts, Value links, Value inputs) {
  return Value::map({{"id", id}, {"parts", parts}, {"links", links}, {"inputs", inputs}});
}

// Blocks 1 and 3 joined by the "+" seam 2, the way the player lays two blocks side by side.
Value two_blocks(std::int64_t id = 10) {
  // The blocks come before the seam in `parts`. The copy test depends on this order, since new ids
  // are handed out along it.
  return group(id, Value::list({at(block(1), -0.5), at(block(3), 0.5), at(seam(2), 0)}),
               Value::list({ids({1, 2}), ids({2, 3})}), Value::map({{2, ids({1, 3})}}));
}

// ---- laws --------------------------------------------------------------------------

TEST(Laws, SymbolsFollowOrderAndDirection) {
  const Value order4 = Value::list({POWER, "+"});
  const Value order5 = Value::list({TIMES, POWER});
  struct Case {
    Value law;
    std::string want;
  } cases[] = {
      {PLUS, "+"},         {TIMES, "\u00d7"},
      {POWER, "^"},        {order4, "\u21912"},
      {order5, "\u21913"}, {MINUS, "\u2212"},
      {DIVIDE, "\u00f7"},  {Value::map({{"forward", POWER}, {"port", 1}}), "?"},
      {"=", "="},
  };
  for (const Case& c : cases) EXPECT_EQ(symbol(seam(1, c.law)), c.want) << c.want;
  EXPECT_EQ(order(order5), 5);
  // A reversed law has the order of its forward law, here the 2 of TIMES.
  EXPECT_EQ(order(DIVIDE), 2);
  EXPECT_TRUE(reversed_law(MINUS));
  EXPECT_FALSE(reversed_law(TIMES));
  // The law decides the symbol even when the node carries keys that belong to other kinds.
  Value busy = seam(1, "=").with("rgb", Value::list({})).with("parts", Value::list());
  EXPECT_EQ(symbol(busy), "=");
}

TEST(Laws, StackingSeamsOnSeams) {
  Value plus = seam(4).with("twin", 7);
  // The result keeps the first seam's id and other keys, such as `twin`; from the second seam it
  // takes only the law.
  Value times = stacked(plus, seam(5));
  EXPECT_EQ(times, Value::map({{"id", 4}, {"law", TIMES}, {"twin", 7}}));
  // Stacking "+" on [+, +] gives [[+, +], +], which is POWER.
  EXPECT_EQ(symbol(stacked(times, seam(5))), "^");

  // Two reversed laws stack by their forward laws, "+" and "+" giving TIMES, and the shared port
  // is kept.
  EXPECT_EQ(stacked(seam(4, MINUS), seam(5, MINUS)), seam(4, DIVIDE));
  // A refusal is an empty value. Among reversed laws MINUS on MINUS with equal ports is the pair
  // that works; mixed directions, differing ports, DIVIDE as the second law, an equality or a
  // block are all turned down.
  struct Refused {
    Value a, b;
  } refused[] = {
      {seam(4, DIVIDE), seam(5, DIVIDE)},
      {seam(4, MINUS), seam(5, DIVIDE)},
      {seam(4, PLUS), seam(5, MINUS)},
      {seam(4, MINUS), seam(5, PLUS)},
      {seam(4, MINUS), seam(5, Value::map({{"forward", "+"}, {"port", 1}}))},
      {seam(4, "="), seam(5)},
      {block(4), seam(5)},
  };
  for (const Refused& r : refused) EXPECT_TRUE(stacked(r.a, r.b).is_empty()) << symbol(r.a);
}

TEST(Laws, EffectiveArgsAndPropagation) {
  // Arguments count only when an operator has exactly two of them. One, three, an equality or a
  // block gives an empty list, so a caller can simply test the size.
  EXPECT_EQ(effective_args(seam(1), ids({2, 3})), ids({2, 3}));
  EXPECT_EQ(effective_args(seam(1), ids({2})).size(), 0u);
  EXPECT_EQ(effective_args(seam(1), ids({2, 3, 4})).size(), 0u);
  EXPECT_EQ(effective_args(seam(1, "="), ids({2, 3})).size(), 0u);
  EXPECT_EQ(effective_args(block(1), ids({2, 3})).size(), 0u);

  // The accepted pairs are equal laws that can be regrouped: (2 + 3) + 4 = 2 + (3 + 4). Powers
  // cannot: (2 ^ 3) ^ 2 is 64 but 2 ^ (3 ^ 2) is 512. Two minus seams and two equalities are
  // refused as well.
  EXPECT_TRUE(propagates(seam(1), seam(2)));
  EXPECT_TRUE(propagates(seam(1, TIMES), seam(2, TIMES)));
  EXPECT_FALSE(propagates(seam(1), seam(2, TIMES)));
  EXPECT_FALSE(propagates(seam(1, POWER), seam(2, POWER)));
  EXPECT_FALSE(propagates(seam(1, MINUS), seam(2, MINUS)));
  EXPECT_FALSE(propagates(seam(1, "="), seam(2, "=")));

  EXPECT_TRUE(open_join(seam(1)));
  // A seam that is already open comes back unchanged, while a node that is no join gives an empty
  // value.
  EXPECT_EQ(open_form(seam(1)), seam(1));
  EXPECT_TRUE(open_form(block(1)).is_empty());
}

// A node stores no kind of its own; the keys it holds decide, so adding or dropping a key can
// change what the node is.
TEST(Kinds, KeysDecideTheKind) {
  EXPECT_TRUE(is_unit_block(block(1)));
  EXPECT_FALSE(is_unit_block(seam(1)));
  EXPECT_TRUE(is_material(Value::map({{"id", 1}, {"asset", "eye"}})));
  EXPECT_TRUE(moving(Value::map({{"id", 1}, {"motion", Value::map()}})));
  // A group with a `motion` key does not count as moving, though a plain node with that key does.
  EXPECT_FALSE(moving(two_blocks().with("motion", Value::map())));
  EXPECT_TRUE(is_group(two_blocks()));
  EXPECT_TRUE(is_variable(Value::map({{"id", 1}, {"variable", 1}})));
  EXPECT_TRUE(is_transform(Value::map({{"id", 1}, {"rotate", 1}})));
}

// ---- group wiring ------------------------------------------------------------------

TEST(Wiring, OutputOfAGroup) {
  // The output is the operator no other operator consumes, here the single seam.
  EXPECT_EQ(output(two_blocks().get("parts"), two_blocks().get("inputs")), 2);

  Value equation = Value::list({at(block(1), -1), at(seam(2, "="), 0), at(block(3), 1)});
  // An equality yields no value, so a group topped by one over two plain terms has output 0. Ids
  // start at 1, which leaves 0 free to mean none.
  EXPECT_EQ(output(equation, Value::map({{2, ids({1, 3})}})), 0);

  Counter counter{20};
  // The wrapped block is renumbered 20 inside its group, and a lone part is the output even though
  // no seam consumes it.
  Value wrapped_block = wrapped(block(5), counter);
  EXPECT_EQ(output(wrapped_block.get("parts"), wrapped_block.get("inputs")), 20);

  // (1 + 3) + 5: the outer seam is the output.
  Value chain = Value::list(
      {at(block(1), 0), at(seam(2), 0.5), at(block(3), 1), at(seam(4), 1.5), at(block(5), 2)});
  // Seam 2 is an argument of seam 4, which leaves 4 as the one operator not consumed.
  EXPECT_EQ(output(chain, Value::map({{2, ids({1, 3})}, {4, ids({2, 5})}})), 4);
  // Two loose terms: no output.
  EXPECT_EQ(output(Value::list({at(block(1), 0), at(block(3), 1)}), Value::map()), 0);
}

TEST(Wiring, NeighborsPrimaryAndConsumers) {
  // The third item, true, marks a locked link.
  Value edges = Value::list({ids({1, 2}), ids({2, 3}), Value::list({1, 3, true})});
  EXPECT_EQ(neighbors(edges, 2), ids({1, 3}));
  // Locked links count as neighbours too: 3 is reached from 1 through the locked one alone.
  EXPECT_EQ(neighbors(edges, 1), ids({2, 3}));
  // `primary` leaves the locked link out.
  EXPECT_EQ(primary(edges), Value::list({ids({1, 2}), ids({2, 3})}));
  Value inputs = Value::map({{2, ids({1, 3})}, {4, ids({2, 3})}});
  // Maps each argument to the number of times it is consumed: 3 appears in both lists, hence 2.
  EXPECT_EQ(consumers(inputs), Value::map({{1, 1}, {3, 2}, {2, 1}}));
}

TEST(Wiring, VisitMarksWhatTheOutputReaches) {
  Value parts =
      Value::list({at(block(1), 0), at(seam(2)), at(block(3), 1), at(seam(4)), at(block(5), 2)});
  Value nodes = node_map(parts);
  Value marks = Value::map();
  // Starting at seam 2 the walk reaches 1 and 3 and marks all three with 2, for finished. Parts 4
  // and 5 stay unmarked because nothing reached from 2 consumes them.
  EXPECT_TRUE(visit(2, nodes, Value::map({{2, ids({1, 3})}}), marks));
  EXPECT_EQ(marks, Value::map({{2, 2}, {1, 2}, {3, 2}}));

  Value cycle = Value::map({{2, ids({1, 4})}, {4, ids({2, 5})}});
  Value fresh = Value::map();
  // Seam 2 consumes 4 and 4 consumes 2, so the walk comes back to a node it has not finished and
  // fails.
  EXPECT_FALSE(visit(2, nodes, cycle, fresh));
  Value none = Value::map();
  // A start that is not among the nodes fails too.
  EXPECT_FALSE(visit(9, nodes, Value::map(), none));
}

TEST(Wiring, OutputAndVisitAlikeInShortAndLongChains) {
  for (std::int64_t n : {10, 100}) {
    // Block 1, then seams 2..n, each consuming the one before.
    std::vector<Value> parts{at(block(1))};
    std::vector<MapEntry> inputs;
    for (std::int64_t id = 2; id <= n; ++id) {
      parts.push_back(at(seam(id)));
      // Each seam has a single argument. That leaves it open but still wired, which is enough for
      // the walk. Entry 0 belongs to seam 2 and is replaced further down.
      inputs.push_back(MapEntry{Key(id), ids({id - 1})});
    }
    Value nodes = node_map(Value::list(parts));
    Value wiring = Value::map(inputs);
    // Seam n is the one seam no other consumes.
    EXPECT_EQ(output(Value::list(parts), wiring), n);
    // With an equality seam on top, the seam below it is the output.
    Value equal_top = Value::list(parts).with_at(n - 1, at(seam(n, "=")));
    EXPECT_EQ(output(equal_top, wiring), n - 1);

    Value marks = Value::map();
    ASSERT_TRUE(visit(n, nodes, wiring, marks)) << n;
    std::vector<MapEntry> want;
    // The expected marks cover the whole chain, from the start n down to block 1.
    for (std::int64_t id = n; id >= 1; --id) want.push_back(MapEntry{Key(id), Value(2)});
    EXPECT_EQ(marks, Value::map(want)) << n;

    // A finished mark stops the walk and keeps its place.
    const std::int64_t half = n / 2;
    Value partial = Value::map({{half, 2}});
    ASSERT_TRUE(visit(n, nodes, wiring, partial));
    // For n = 10, `half` is 5: the walk marks 10, 9, 8, 7 and 6 and stops at the finished 5. With
    // that given mark there are 10 - 5 + 1 = 6 entries, and 4 is left untouched.
    EXPECT_EQ(partial.size(), static_cast<std::size_t>(n - half + 1));
    EXPECT_EQ(partial.entries()[0].key.as_int(), half);
    EXPECT_EQ(partial.get(half + 1), Value(2));
    EXPECT_FALSE(partial.has(half - 1));

    // Seam 2 now also consumes seam n, which closes the ring from n down to 2 and back.
    inputs[0].value = ids({1, n});
    Value cycle = Value::map();
    EXPECT_FALSE(visit(n, nodes, Value::map(inputs), cycle)) << n;
    Value stray = Value::map();
    // Id n + 1 is no node of the chain, so the walk has nowhere to start.
    EXPECT_FALSE(visit(n + 1, nodes, wiring, stray)) << n;
  }
}

TEST(Wiring, ValidInputsAndLinks) {
  Value parts = Value::list({at(block(1), 0), at(seam(2)), at(block(3), 1), at(seam(4)),
                             at(seam(6, "=")), at(block(5), 2)});
  // The rules shown: consumers are seams among the parts, arguments are parts but not equalities,
  // a seam takes at most two, and no seam may depend on itself through others. Fewer than two
  // arguments are fine, since a seam may be open, and an equality may itself consume terms.
  struct Case {
    const char* what;
    Value inputs;
    bool valid;
  } cases[] = {
      {"a chain", Value::map({{2, ids({1, 3})}, {4, ids({2, 5})}}), true},
      {"open seams", Value::map({{2, ids({1})}, {4, ids({})}}), true},
      {"no wiring", Value::map(), true},
      {"equality argument", Value::map({{2, ids({1, 6})}}), false},
      {"consumer not an operator", Value::map({{1, ids({3})}}), false},
      {"consumer not a part", Value::map({{8, ids({3})}}), false},
      {"argument not a part", Value::map({{2, ids({1, 9})}}), false},
      {"three arguments", Value::map({{2, ids({1, 3, 5})}}), false},
      {"a cycle", Value::map({{2, ids({1, 4})}, {4, ids({2, 5})}}), false},
      {"an equality consuming terms", Value::map({{6, ids({1, 3})}}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_inputs(parts, c.inputs), c.valid) << c.what;

  // Block 3 is now there twice. A repeated id makes the parts invalid even when there is no wiring
  // at all.
  Value twice = parts.pushed(at(block(3), 3));
  EXPECT_FALSE(valid_inputs(twice, Value::map()));

  // A link needs two different ends that are both parts; the lock mark as a third item is allowed.
  // The next three lines break this with one end, a self link and an unknown part.
  EXPECT_TRUE(valid_links(parts, Value::list({ids({1, 2}), Value::list({1, 3, true})})));
  EXPECT_FALSE(valid_links(parts, Value::list({ids({1})})));
  EXPECT_FALSE(valid_links(parts, Value::list({ids({1, 1})})));
  EXPECT_FALSE(valid_links(parts, Value::list({ids({1, 9})})));
}

TEST(Wiring, ValidInputsWalksALongChainWithoutRecursion) {
  // A shared definition can hold a very long chain of seams, each consuming the last.
  const std::int64_t n = 50000;
  std::vector<Value> parts;
  std::vector<MapEntry> inputs;
  parts.push_back(at(block(1)));
  for (std::int64_t id = 2; id <= n; ++id) {
    parts.push_back(at(seam(id)));
    inputs.push_back(MapEntry{Key(id), ids({id - 1})});
  }
  Value chain = Value::list(std::move(parts));
  // `inputs` is copied here and moved only at its last use, because its first entry is changed in
  // between.
  EXPECT_TRUE(valid_inputs(chain, Value::map(inputs)));
  inputs[0].value = ids({1, n});  // the first seam also consumes the last: a cycle
  EXPECT_FALSE(valid_inputs(chain, Value::map(std::move(inputs))));
}

TEST(Wiring, ExposureOfRootAndEmbeddedGroups) {
  Value none = Value::map();
  Value open_nested = Value::map({{0, false}});
  Value chosen = Value::map({{7, true}, {8, false}});
  // Without an entry of its own, a root group is closed and an embedded one is open.
  EXPECT_TRUE(exposure_closed(5, none, true));
  // The entry under key 0 sets the default for the root, and false opens it.
  EXPECT_FALSE(exposure_closed(5, open_nested, true));
  EXPECT_FALSE(exposure_closed(5, none, false));
  // An entry under the group's own id settles the matter whichever way the default goes: 7 is
  // closed though embedded, and 8 is open though a root.
  EXPECT_TRUE(exposure_closed(7, chosen, false));
  EXPECT_FALSE(exposure_closed(8, chosen, true));
}

// ---- the model and walks -----------------------------------------------------------

TEST(Model, UnitDrawsFromNextIdAndRootFindsIt) {
  Model model;
  // A new model hands out ids from 1, so a gets 1, b gets 2 and `next_id` is left at 3.
  Value a = model.unit(Color{1, 0, 0, 1});
  Value b = model.unit(Color{0, 1, 0, 1});
  EXPECT_EQ(a, Value::map({{"id", 1}, {"color", Color{1, 0, 0, 1}}}));
  EXPECT_EQ(node_id(b), 2);
  EXPECT_EQ(model.next_id, 3);
  model.roots.push(at(a, 4, 5));
  model.roots.push(at(b, 6, 5));
  EXPECT_EQ(model.root(2), at(b, 6, 5));
  // An unknown id and 0, which is no valid id, both give an empty value.
  EXPECT_TRUE(model.root(9).is_empty());
  EXPECT_TRUE(model.root(0).is_empty());
}

// Whatever a counter starts from, drawing and offsetting ids never overflow: at the
// largest integer the counter stays where it is.
TEST(Counters, NeverRunPastTheLargestInteger) {
  Counter c{INT64_MAX - 1};
  EXPECT_EQ(_next(c), INT64_MAX - 1);
  // The largest integer is handed out again and again from here on. Ids stop being distinct at
  // that point, but the signed addition never overflows.
  EXPECT_EQ(_next(c), INT64_MAX);
  EXPECT_EQ(_next(c), INT64_MAX);
  EXPECT_EQ(c.next, INT64_MAX);
  Model model;
  model.next_id = INT64_MAX;
  model.unit(Color{1, 0, 0, 1});
  EXPECT_EQ(model.next_id, INT64_MAX);
  // The sum would pass the largest integer, so it is clamped to it; the small case below is plain
  // addition.
  EXPECT_EQ(ids_after(INT64_MAX - 5, 200000), INT64_MAX);
  EXPECT_EQ(ids_after(40, 2), 42);
}

TEST(Walks, FindGroupsPathsAndLeaves) {
  Value inner = two_blocks(10);
  // A group nested in a group: blocks 1 and 3 sit two levels deep, block 12 one level, and each
  // level adds its own offset.
  Value outer =
      group(20, Value::list({at(inner, 1, 1), at(seam(11), 2, 1), at(block(12), 3, 1)}),
            Value::list({ids({10, 11}), ids({11, 12})}), Value::map({{11, ids({10, 12})}}));

  EXPECT_EQ(group_by_id(outer, 10), inner);
  // The search includes the group it starts from.
  EXPECT_EQ(group_by_id(outer, 20), outer);
  EXPECT_TRUE(group_by_id(outer, 3).is_empty());  // a block is not a group
  // Lists the direct parts that are not seams, as bare nodes without positions. The nested group
  // counts as one and is not opened.
  EXPECT_EQ(constituents(outer), Value::list({inner, block(12)}));
  EXPECT_EQ(constituents(block(1)).size(), 0u);

  // Gives every placed node from the outside in, with positions added up: (10, 0), then (10 + 1, 0
  // + 1) = (11, 1), then 0.5 further for block 3 at (11.5, 1).
  Value path = way_in(outer, Vec2{10, 0}, 3);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path.at(0), at(outer, 10, 0));
  EXPECT_EQ(path.at(1), at(inner, 11, 1));
  EXPECT_EQ(path.at(2), at(block(3), 11.5, 1));
  EXPECT_TRUE(way_in(outer, Vec2{}, 99).is_empty());

  // Collects the leaves of all levels and skips seams. Block 1 lands at 10 + 1 - 0.5 = 10.5, and
  // `within` names the enclosing groups, outermost first.
  Value leaves = blocks(outer, Vec2{10, 0});
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_EQ(leaves.at(0).get("pos").as_vec2().x, 10.5);
  EXPECT_EQ(leaves.at(0).get("within"), Value::list({outer, inner}));
  EXPECT_EQ(leaves.at(2).get("node"), block(12));
  EXPECT_EQ(leaves.at(2).get("within"), Value::list({outer}));
  EXPECT_EQ(blocks(seam(1)).size(), 0u);

  // Returns the placed part with its position, where `group_by_id` returns the bare node.
  EXPECT_EQ(by_id(outer.get("parts"), 12), at(block(12), 3, 1));
}

TEST(Walks, UnitCellsMarkScalarsInvalid) {
  Value value = Value::map({{"id", 5}, {"measure", Value::list({3, 4})}});
  Value g = group(9, Value::list({at(block(1), 0), at(seam(2), 0.5), at(value, 1)}),
                  Value::list({ids({1, 2}), ids({2, 5})}), Value::map({{2, ids({1, 5})}}));
  // Starts empty and is filled by `unit_cells`, which adds to the list it is given.
  Value cells;
  unit_cells(g, Vec2{2, 2}, cells);
  // The seam adds no cell, so three parts give two.
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells.at(0).get("color").as_color().b, 1);
  EXPECT_FALSE(cells.at(0).has("invalid"));
  // The value node takes a cell at 2 + 1 = 3 although it is no unit block; the `invalid` mark and
  // an alpha of 0 set it apart from the coloured one.
  EXPECT_EQ(cells.at(1).get("pos").as_vec2().x, 3);
  EXPECT_TRUE(cells.at(1).get("invalid").as_bool());
  EXPECT_EQ(cells.at(1).get("color").as_color().a, 0);
}

// ---- local edits -------------------------------------------------------------------

TEST(Edits, SwappedReplacesDeepInTheTree) {
  Value outer = group(20, Value::list({at(two_blocks(10), 1, 1)}), Value::list(), Value::map());
  // Keeps id 3, so links and inputs that name it would still hold after the swap.
  Value red = Value::map({{"id", 3}, {"color", Color{1, 0, 0, 1}}});
  Value out = swapped(outer, 3, red);
  // Index 2 is the innermost step of the path: outer group, inner group, then the swapped block.
  EXPECT_EQ(way_in(out, Vec2{}, 3).at(2).get("node"), red);
  EXPECT_EQ(out.get("parts").at(0).get("pos"), Value(Vec2{1, 1}));
  EXPECT_EQ(way_in(outer, Vec2{}, 3).at(2).get("node"), block(3));  // the input is kept
}

TEST(Edits, WithPartRenamesEndsAndArguments) {
  Value g = two_blocks().with("links",
                              Value::list({ids({1, 2}), ids({2, 3}), Value::list({3, 1, true})}));
  // Every mention of 3 turns into 7, at either end of a link and in the argument lists. The part
  // keeps its index and position, and the locked link keeps its mark.
  Value out = with_part(g, 3, block(7));
  EXPECT_EQ(out.get("parts").at(1), at(block(7), 0.5));
  EXPECT_EQ(out.get("links"), Value::list({ids({1, 2}), ids({2, 7}), Value::list({7, 1, true})}));
  EXPECT_EQ(out.get("inputs"), Value::map({{2, ids({1, 7})}}));
}

TEST(Edits, AttachedThenWithoutCollapsesIntoTheWrappedNode) {
  Value posed_block = block(5).with("turn", 1).with("tint", Value::list({1, 2, 3}));
  Counter counter{30};
  // The group takes over the block's id, turn and tint, and the block inside gets the new id 30
  // without them. Whatever referred to 5 from outside now means the group.
  Value g = wrapped(posed_block, counter);
  EXPECT_EQ(g, Value::map({{"id", 5},
                           {"parts", Value::list({at(block(30), 0)})},
                           {"links", Value::list()},
                           {"inputs", Value::map()},
                           {"turn", 1},
                           {"tint", Value::list({1, 2, 3})}}));

  // The new block goes one to the right of part 30. A seam with the next id, 31, is laid halfway,
  // at 0.5, and both touches and consumes the two blocks.
  Value grown = attached(g, 30, block(40), Vec2{1, 0}, counter);
  EXPECT_EQ(grown.get("parts").at(1), at(block(40), 1));
  EXPECT_EQ(grown.get("parts").at(2), at(seam(31), 0.5));
  EXPECT_EQ(grown.get("links"), Value::list({ids({30, 31}), ids({31, 40})}));
  EXPECT_EQ(grown.get("inputs"), Value::map({{31, ids({30, 40})}}));
  // One id was drawn, for the seam; the attached block brought its own.
  EXPECT_EQ(counter.next, 32);

  // Undoes both steps: a single term left at the origin replaces its group and gets back id 5 with
  // the turn and tint.
  EXPECT_EQ(without(grown, 40), posed_block);
  // There is no part 99 to attach to, so the result is empty.
  EXPECT_TRUE(attached(g, 99, block(40), Vec2{1, 0}, counter).is_empty());
}

TEST(Edits, WithoutKeepsOwnPoseOnCollapseAndRewiresLongerChains) {
  // Block 1 is moved to the origin because a group collapses only when its remaining term stands
  // there.
  Value g = two_blocks(10)
                .with("parts", Value::list({at(block(1), 0), at(block(3), 1), at(seam(2), 0.5)}))
                .with("twin", 4)
                .with("turn", 2)
                .with("flip", true)
                .with("motion", Value::map({{"period", 2.0}}))
                .with("tint", Value::list({1, 0, 0}));
  // The block's colour is combined with the group's id, twin and pose, so the lone block looks and
  // answers as the group did.
  Value alone = without(g, 3);
  EXPECT_EQ(alone, Value::map({{"id", 10},
                               {"color", Color{0, 0, 1, 1}},
                               {"twin", 4},
                               {"turn", 2},
                               {"flip", true},
                               {"motion", Value::map({{"period", 2.0}})},
                               {"tint", Value::list({1, 0, 0})}}));
  // The remaining term is off the origin: the group stays.
  EXPECT_EQ(without(two_blocks(10), 3).get("parts"), Value::list({at(block(1), -0.5)}));

  // (1 + 3) + 5 without 3: the outer seam now takes 1 directly.
  Value chain = group(10,
                      Value::list({at(block(1), 0), at(seam(2), 0.5), at(block(3), 1),
                                   at(seam(4), 1.5), at(block(5), 2)}),
                      Value::list({ids({1, 2}), ids({2, 3}), ids({3, 4}), ids({4, 5})}),
                      Value::map({{2, ids({1, 3})}, {4, ids({2, 5})}}));
  // Seam 2 goes together with block 3, and its other argument, 1, steps into its place in seam 4:
  // [2, 5] becomes [1, 5].
  Value out = without(chain, 3);
  EXPECT_EQ(out.get("inputs"), Value::map({{4, ids({1, 5})}}));
  // Each link that touched 3 or 2 is gone, which leaves the one between 4 and 5.
  EXPECT_EQ(out.get("links"), Value::list({ids({4, 5})}));
  EXPECT_EQ(out.get("parts").size(), 3u);
  // A term not consumed by the seam it touches is refused.
  Value locked = chain.with("links", Value::list({Value::list({3, 5, true})}));
  EXPECT_TRUE(without(locked, 3).is_empty());
  // A block has no parts to take away.
  EXPECT_TRUE(without(block(1), 1).is_empty());
}

TEST(Edits, WovenHangsEachCellOnItsNearestPlacedCell) {
  // Four cells given out of order: (0,0), (2,0), (1,0), (0,1).
  Value cells =
      Value::list({at(block(1), 0, 0), at(block(2), 2, 0), at(block(3), 1, 0), at(block(4), 0, 1)});
  Counter counter{10};
  // The group's id, 50, is passed in, so the counter serves the seams alone: 10, 11 and 12.
  Value g = woven(cells, 50, counter);
  EXPECT_EQ(node_id(g), 50);
  // (1,0) and (0,1) tie at distance 1 from (0,0): the earlier cell, (1,0), goes first;
  // then (2,0), one from (1,0), ties with (0,1) and again the earlier cell wins.
  EXPECT_EQ(g.get("links"), Value::list({ids({1, 10}), ids({10, 3}), ids({3, 11}), ids({11, 2}),
                                         ids({1, 12}), ids({12, 4})}));
  // Touching and consuming differ here. Each new seam consumes the previous seam and the new cell,
  // so seam 12 takes 11 and 4, although the block it touches beside 4 is 1.
  EXPECT_EQ(g.get("inputs"),
            Value::map({{10, ids({1, 3})}, {11, ids({10, 2})}, {12, ids({11, 4})}}));
  // Seam 11 lies midway between the cells at (1, 0) and (2, 0).
  EXPECT_EQ(g.get("parts").at(4), at(seam(11), 1.5, 0));
  EXPECT_EQ(output(g.get("parts"), g.get("inputs")), 12);
  EXPECT_TRUE(valid_inputs(g.get("parts"), g.get("inputs")));
  EXPECT_TRUE(valid_links(g.get("parts"), g.get("links")));
  // A single cell needs no seam and stays at its own position; nothing is centred here.
  EXPECT_EQ(woven(Value::list({at(block(1), 3, 3)}), 50, counter).get("parts"),
            Value::list({at(block(1), 3, 3)}));
}

// ---- copies ------------------------------------------------------------------------

TEST(Copies, InstantiateNumbersPreOrderAndRewires) {
  // The twin is 3, the same number as a block inside the group, which shows below that twins are
  // not renumbered.
  Value inner = two_blocks(10).with("twin", 3);
  Value outer = group(20,
                      Value::list({at(inner, 1, 1), at(seam(11), 2, 1),
                                   at(Value::map({{"id", 12}, {"variable", 12}}), 3, 1)}),
                      Value::list({ids({10, 11}), Value::list({11, 12, true})}),
                      Value::map({{11, ids({10, 12})}}));
  Counter counter{100};
  Value renaming = Value::map();
  // The old-to-new map is written through the pointer.
  Value copy = instantiate(outer, counter, &renaming);
  EXPECT_EQ(counter.next, 107);  // seven nodes in the tree
  // A group gets its id before its parts, and the parts follow in list order. That is why 1, 3, 2
  // become 102, 103, 104 and seam 11 has to wait for 105.
  EXPECT_EQ(renaming,
            Value::map({{20, 100}, {10, 101}, {1, 102}, {3, 103}, {2, 104}, {11, 105}, {12, 106}}));
  EXPECT_EQ(copy.get("links"), Value::list({ids({101, 105}), Value::list({105, 106, true})}));
  EXPECT_EQ(copy.get("inputs"), Value::map({{105, ids({101, 106})}}));
  const Value& inner_copy = copy.get("parts").at(0).get("node");
  EXPECT_EQ(inner_copy.get("inputs"), Value::map({{104, ids({102, 103})}}));
  EXPECT_EQ(inner_copy.get("twin"), Value(3));
  // The node's id went from 12 to 106, but its `variable` stays 12: it is a value of its own and
  // no reference to the node.
  EXPECT_EQ(copy.get("parts").at(2).get("node").get("variable"), Value(12));
  EXPECT_EQ(copy.get("parts").at(0).get("pos"), Value(Vec2{1, 1}));
}

// ---- poses -------------------------------------------------------------------------

TEST(Poses, PosedTurnsClockwiseAfterMirroring) {
  // The mirror flips x first, then each quarter turn takes (x, y) to (-y, x), which is clockwise
  // with y pointing down. In the last case (1, 2) becomes (-1, 2) and then (-2, -1); turning first
  // would give (2, 1).
  struct Case {
    Vec2 v;
    std::int64_t k;
    bool flip;
    Vec2 want;
  } cases[] = {
      {{1, 0}, 1, false, {0, 1}}, {{1, 0}, 2, false, {-1, 0}}, {{1, 2}, -1, false, {2, -1}},
      {{1, 2}, 4, false, {1, 2}}, {{1, 2}, 0, true, {-1, 2}},  {{1, 2}, 1, true, {-2, -1}},
  };
  for (const Case& c : cases) {
    Vec2 got = posed(c.v, c.k, c.flip);
    EXPECT_EQ(Value(got), Value(c.want)) << c.k << c.flip;  // bitwise: no negative zeros
  }
}

TEST(Poses, TurnedWritesTurnAndFlips) {
  // A turn of 0 still writes the `turn` key, while `flip` is written only when a mirror is asked
  // for.
  Value once = turned(block(1), 0);
  EXPECT_EQ(once.get("turn"), Value(0));
  EXPECT_FALSE(once.has("flip"));
  // Mirroring twice leaves `flip` present and false; the key is not removed.
  Value mirrored = turned(turned(block(1), 0, true), 0, true);
  EXPECT_EQ(mirrored.get("flip"), Value(false));
  // Turns are reduced modulo 4: 3 + 2 = 5 becomes 1.
  EXPECT_EQ(turned(block(1).with("turn", 3), 2).get("turn"), Value(1));
  // A mirror reverses the turn already there: 1 becomes -1, which is stored as 3.
  EXPECT_EQ(turned(block(1).with("turn", 1), 0, true).get("turn"), Value(3));

  // A path point may be a two-number list or a vector. Both are turned, (1, 0) to (0, 1) and (0,
  // 2) to (-2, 0), and each keeps its form.
  Value travelling = block(1).with(
      "motion", Value::map({{"path", Value::list({Value::list({1.0, 0.0}), Value(Vec2{0, 2})})},
                            {"period", 1.0}}));
  Value path = turned(travelling, 1).get("motion").get("path");
  EXPECT_EQ(path, Value::list({Value::list({0.0, 1.0}), Value(Vec2{-2, 0})}));

  // Turning a group moves its parts around the origin and turns each part's node as well; doing
  // only one of these would pull the picture apart.
  Value g = turned(two_blocks(), 1);
  EXPECT_EQ(g.get("parts").at(1).get("pos"), Value(Vec2{0, 0.5}));
  EXPECT_EQ(g.get("parts").at(1).get("node").get("turn"), Value(1));
}

TEST(Poses, BetweenCarriesOnePoseToAnother) {
  Value from = block(1).with("turn", 3).with("flip", true);
  Value to = block(2).with("turn", 1);
  // The mirror takes the turn from 3 to -3, which is 1 modulo 4, so the wanted turn is reached
  // without any net quarter turn.
  Pose p = between(from, to);
  Value moved = turned(from, p.turns, p.flip);
  EXPECT_EQ(moved.get("turn"), Value(1));
  EXPECT_EQ(moved.get("flip"), Value(false));

  // A target without pose keys stands for turn 0, not mirrored.
  Pose home = between(from, Value::map());
  Value unposed = turned(from, home.turns, home.flip);
  EXPECT_EQ(unposed.get("turn"), Value(0));
  EXPECT_EQ(unposed.get("flip"), Value(false));
  // Turns read from outside may be anything: the arithmetic stays defined.
  const std::int64_t huge = std::numeric_limits<std::int64_t>::min();
  // Negating this value or adding it to itself would overflow, so turns have to be reduced before
  // they are combined. It is a multiple of 4, hence 0.
  EXPECT_EQ(turned(block(1).with("turn", huge), huge, true).get("turn"), Value(0));
  // Even a turn by 0 brings the stored value into 0..3.
  EXPECT_EQ(turned(block(1).with("turn", 7), 0).get("turn"), Value(3));
  EXPECT_EQ(between(block(1).with("turn", huge), block(2).with("turn", huge)).turns, 0);
  Pose plain = between(block(1).with("turn", 2), Value::map());
  EXPECT_EQ(plain.turns, -2);  // not reduced
}

// ---- edit addresses ----------------------------------------------------------------

Value semantic(std::int64_t consumer, std::int64_t role) {
  // Names one argument slot: position `role` in the input list of `consumer`.
  return Value::map({{"kind", "semantic"}, {"consumer", consumer}, {"role", role}});
}
Value physical_edge(Value edge, std::int64_t role) {
  // Names one end of an existing link: role 0 is the first end, role 1 the second.
  return Value::map({{"kind", "physical"}, {"edge", edge}, {"role", role}});
}
Value physical_add(std::int64_t fixed) {
  // Asks for a new link: `fixed` is one end, and the value handed to `replace` becomes the other.
  return Value::map({{"kind", "physical"}, {"fixed", fixed}});
}

TEST(Replace, SemanticAddresses) {
  Value s = two_blocks();
  EXPECT_EQ(replace(s, semantic(2, 1), 7).get("inputs"), Value::map({{2, ids({1, 7})}}));
  // Putting in 0 removes the argument and the rest move down, so [1, 3] becomes [3] and role 0
  // then names 3.
  EXPECT_EQ(replace(s, semantic(2, 0), 0).get("inputs"), Value::map({{2, ids({3})}}));
  Value opened = replace(replace(s, semantic(2, 0), 0), semantic(2, 0), 0);
  EXPECT_EQ(opened.get("inputs"), Value::map());  // an emptied list drops its entry
  // A role equal to the list's length appends. A consumer without an entry counts as having an
  // empty list, so role 0 starts one.
  EXPECT_EQ(replace(s, semantic(5, 0), 1).get("inputs"),
            Value::map({{2, ids({1, 3})}, {5, ids({1})}}));
  // A third argument is accepted at this level; it is `valid_inputs` that refuses such a list.
  EXPECT_EQ(replace(s, semantic(2, 2), 5).get("inputs"), Value::map({{2, ids({1, 3, 5})}}));

  EXPECT_TRUE(replace(s, semantic(2, 2), 0).is_empty());  // append nothing
  EXPECT_TRUE(replace(s, semantic(2, 3), 5).is_empty());  // past the end
  EXPECT_TRUE(replace(s, semantic(2, -1), 5).is_empty());
  // `expect` states which id the caller believes is in the slot. Slot 0 holds 1, so expecting 3 is
  // refused and expecting 1 goes through.
  EXPECT_TRUE(replace(s, semantic(2, 0).with("expect", 3), 5).is_empty());
  EXPECT_FALSE(replace(s, semantic(2, 0).with("expect", 1), 5).is_empty());
  EXPECT_TRUE(replace(s, Value::map({{"kind", "other"}}), 5).is_empty());
  EXPECT_EQ(s, two_blocks());  // never edited in place
}

TEST(Replace, PhysicalAddresses) {
  Value s = two_blocks();
  EXPECT_EQ(replace(s, physical_edge(ids({2, 3}), 1), 7).get("links"),
            Value::list({ids({1, 2}), ids({2, 7})}));
  // Putting 0 at an end removes the whole link.
  EXPECT_EQ(replace(s, physical_edge(ids({2, 3}), 0), 0).get("links"), Value::list({ids({1, 2})}));
  EXPECT_TRUE(replace(s, physical_edge(ids({2, 3}), 0), 3).is_empty());  // a self edge
  // An existing link is looked up with its ends in stored order, so [3, 2] does not find [2, 3].
  EXPECT_TRUE(replace(s, physical_edge(ids({3, 2}), 0), 5).is_empty());  // no such edge
  // A link has just the ends 0 and 1.
  EXPECT_TRUE(replace(s, physical_edge(ids({2, 3}), 2), 5).is_empty());
  EXPECT_TRUE(replace(s, physical_edge(ids({2, 3}), 0).with("expect", 3), 5).is_empty());

  // The fixed end comes first in the new link, which goes to the end of the list.
  EXPECT_EQ(replace(s, physical_add(1), 3).get("links"),
            Value::list({ids({1, 2}), ids({2, 3}), ids({1, 3})}));
  EXPECT_EQ(replace(s, physical_add(1).with("lock", true), 3).get("links").at(2),
            Value::list({1, 3, true}));
  // When adding, the order of the ends does not matter: either way round the link counts as
  // present and the state comes back unchanged, not refused.
  EXPECT_EQ(replace(s, physical_add(3), 2), s);  // [2, 3] is there already
  EXPECT_EQ(replace(s, physical_add(2), 3), s);
  EXPECT_TRUE(replace(s, physical_add(3), 3).is_empty());
  EXPECT_TRUE(replace(s, physical_add(0), 3).is_empty());
  EXPECT_TRUE(replace(s, physical_add(3), 0).is_empty());

  // A node made in this very build skips the look-up only in an owned state.
  Value fresh = physical_add(3).with("fresh", 3);
  EXPECT_EQ(replace(s, fresh, 2).get("links").size(), 2u);
  // Without the look-up the link is added a second time. A caller who marks a node as fresh must
  // therefore be sure that it has no such link yet.
  EXPECT_EQ(replace(s, fresh, 2, true).get("links").size(), 3u);
}

TEST(Replace, UniqueSemanticOccurrence) {
  // Node 1 is consumed twice, in slot 0 of seam 2 and slot 1 of seam 4.
  Value s = Value::map({{"inputs", Value::map({{2, ids({1, 3})}, {4, ids({2, 1})}})}});
  // Each address carries `expect`, so using it later is refused if the slot has come to hold
  // something else.
  EXPECT_EQ(semantic_addresses(s.get("inputs"), 1),
            Value::list({semantic(2, 0).with("expect", 1), semantic(4, 1).with("expect", 1)}));
  EXPECT_EQ(semantic_addresses(s.get("inputs"), 1, 4).size(), 1u);
  // Two places match, so the request is ambiguous and refused; naming consumer 4 in the next call
  // leaves one.
  EXPECT_TRUE(replace_unique_semantic(s, 1, 9).is_empty());
  EXPECT_EQ(replace_unique_semantic(s, 1, 9, 4).get("inputs"),
            Value::map({{2, ids({1, 3})}, {4, ids({2, 9})}}));
  // No match at all is not a refusal: the state comes back as it was.
  EXPECT_EQ(replace_unique_semantic(s, 8, 9), s);
}

// ---- packing -----------------------------------------------------------------------

TEST(Package, CentresTheBodiesAndDrawsTheGroupIdLast) {
  Counter counter{40};
  Value one = at(block(1), 3, 4);
  // A single part is returned as it stands, with no group around it and no id drawn.
  EXPECT_EQ(package(Value::list({one}), Value::list(), counter), one);
  EXPECT_EQ(counter.next, 40);

  Value parts = Value::list({at(block(1), 2, 4), at(seam(2), 2.5, 4), at(block(3), 3, 5)});
  Value packed =
      package(parts, Value::list({ids({1, 2})}), counter, Value::map({{2, ids({1, 3})}}));
  // The centre comes from the blocks: ((2 + 3) / 2, (4 + 5) / 2) = (2.5, 4.5). Averaging in the
  // seam at y = 4 would give 13 / 3 instead.
  EXPECT_EQ(packed.get("pos"), Value(Vec2{2.5, 4.5}));
  const Value& g = packed.get("node");
  EXPECT_EQ(node_id(g), 40);
  // Parts are stored relative to that centre: (2, 4) becomes (-0.5, -0.5), and adding the group's
  // position gives the old place back.
  EXPECT_EQ(g.get("parts").at(0).get("pos"), Value(Vec2{-0.5, -0.5}));
  EXPECT_EQ(g.get("parts").at(1).get("pos"), Value(Vec2{0, -0.5}));
  EXPECT_EQ(g.get("links"), Value::list({ids({1, 2})}));
  EXPECT_EQ(g.get("inputs"), Value::map({{2, ids({1, 3})}}));
  // Left-out inputs become an empty map; the key is still there.
  EXPECT_EQ(package(parts, Value::list(), counter).get("node").get("inputs"), Value::map());
}

}  // namespace
}  // namespace tabrilo
