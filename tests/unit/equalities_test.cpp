// Equalities: statuses of equality seams, bindings shared across the board, merged
// components, witnesses, and the refresh of the per-root values.
#include <gtest/gtest.h>

#include "construction_fixture.h"
#include "value/serialize.h"

namespace tabrilo {
namespace {

using namespace fixture;

Rational q(std::int64_t n, std::int64_t d = 1) { return Rational{n, d}; }

// One flat group a op b = whole, as the player builds it by dropping seams between terms:
// the equality seam takes the operator seam and the whole as its arguments.
struct Equation {
  Value node;
  // Ids of the two seams, by which the tests look up statuses and witnesses. `op` stays 0 for a
  // group made by equality(), which has no operator seam.
  std::int64_t op = 0, equality = 0;
};
// Starts from the group a op b and adds the equality seam and the whole to its parts, links and
// inputs. All three must agree: parts hold the nodes, links say which touch, and inputs say which
// arguments a seam takes.
Equation flat_equation(const Value& a, const Value& law, const Value& b, const Value& whole,
                       Counter& c) {
  Value left = joined_by(a, law, b, c);
  Equation e;
  // A joined group lists its parts as first term, seam, second term, so the seam is at index 1.
  e.op = node_id(left.get("parts").at(1).get("node"));
  Value eq = seam(EQUALS, c);
  e.equality = node_id(eq);
  Value parts = left.get("parts");
  parts.push(placed_node(eq, Vec2{2.5, 0}));
  parts.push(placed_node(whole, Vec2{4, 0}));
  Value links = left.get("links");
  // Links follow the touching neighbours, so the equality seam is linked to b although it does not
  // take b as its argument.
  links.push(Value::list({node_id(b), e.equality}));
  links.push(Value::list({e.equality, node_id(whole)}));
  Value inputs = left.get("inputs");
  // For 3 + 2 = 5 the "=" takes the id of "+" and the id of the 5; the "+" keeps its own entry
  // with 3 and 2. Naming b here instead would turn the equation into 2 = 5.
  inputs.set(Key(e.equality), Value::list({e.op, node_id(whole)}));
  e.node = left.with("parts", parts).with("links", links).with("inputs", inputs);
  return e;
}

// a = b as a group of two terms and one equality seam.
Equation equality(const Value& a, const Value& b, Counter& c) {
  Equation e;
  e.node = joined_by(a, EQUALS, b, c);
  e.equality = node_id(e.node.get("parts").at(1).get("node"));
  return e;
}

// Statuses are kept by the id of the equality seam, not by the group that holds it.
std::string status(const Model& m, std::int64_t seam_id) {
  return std::string(m.equalities.get(seam_id).as_string());
}

// Bindings are kept by variable number, not by node id, so any node with the same number reads the
// same value. An unbound variable reads as an empty rational.
Rational bound(const Model& m, const Value& x) {
  return Relation::read_rational(m.bindings.get(x.get("variable").as_int()));
}

TEST(Equalities, StatusesOfSimpleEquations) {
  Counter c;
  Model m;
  Equation sum = flat_equation(blocks(3, c), PLUS, blocks(2, c), blocks(5, c), c);
  Equation unequal = equality(blocks(3, c), blocks(4, c), c);
  Value x = variable(c), y = variable(c);
  Equation product = flat_equation(x, TIMES, y, blocks(6, c), c);
  place(m, sum.node);
  place(m, unequal.node, {0, 3});
  place(m, product.node, {0, 6});
  refresh_observations(m);
  EXPECT_EQ(status(m, sum.equality), STATUS_SATISFIED);
  EXPECT_EQ(status(m, unequal.equality), STATUS_CONFLICT);
  EXPECT_EQ(status(m, product.equality), STATUS_UNSUPPORTED) << "a product of two variables";
  EXPECT_EQ(label(m, sum.node), "=");
  EXPECT_EQ(label(m, unequal.node), "≠");
  EXPECT_EQ(label(m, product.node), "?") << "it holds variables";
  EXPECT_TRUE(m.bindings.size() == 0);
  EXPECT_TRUE(m.observations.get(node_id(sum.node)).present());
  // The group has an observation, but an empty result: an equation is checked and has no quantity
  // of its own.
  EXPECT_TRUE(m.observations.get(node_id(sum.node)).get("result").is_empty());
}

TEST(Equalities, SolvedVariableEvaluatesEverywhereWithAWitness) {
  Counter c;
  Model m;
  Value x = variable(c);
  std::int64_t number = x.get("variable").as_int();
  Equation e = flat_equation(x, PLUS, blocks(3, c), blocks(7, c), c);
  // A separate node with its own id and the same variable number, placed outside the equation. It
  // can get a value just through the shared binding.
  Value elsewhere = variable_numbered(number, c);
  place(m, e.node);
  place(m, elsewhere, {0, 4});
  refresh_observations(m);
  // x + 3 = 7 gives 4.
  EXPECT_EQ(bound(m, x), q(4));
  EXPECT_EQ(status(m, e.equality), STATUS_SATISFIED);
  EXPECT_EQ(material_quantity(m.observations.get(node_id(elsewhere)).get("result")), 4);
  EXPECT_EQ(label(m, elsewhere), "4");
  // The witness holds the variable's number and the operator seam under its inverse law. Port 0
  // says that x is the first argument of the "+"; the next test covers the other port.
  Value want = Value::map(
      {{"variable", number},
       {"node", Value::map({{"id", e.op}, {"law", Value::map({{"forward", "+"}, {"port", 0}})}})}});
  EXPECT_EQ(m.inverses.get(e.equality), want);
}

TEST(Equalities, WitnessNamesThePortOfTheVariable) {
  struct Case {
    bool variable_first;
    Value law;
    std::int64_t known, whole;
    std::int64_t port;  // -1: no witness
  } cases[] = {
      {false, PLUS, 3, 7, 1},
      {true, TIMES, 2, 6, 0},
      {false, TIMES, 2, 6, 1},
      {true, MINUS, 2, 6, -1},  // only sums and products
  };
  // The cases read 3 + x = 7, x × 2 = 6, 2 × x = 6 and x - 2 = 6. All four are solved, the last
  // with x = 8, but a difference leaves no witness.
  for (const Case& k : cases) {
    Counter c;
    Model m;
    Value x = variable(c);
    Value known = blocks(k.known, c);
    Equation e = k.variable_first ? flat_equation(x, k.law, known, blocks(k.whole, c), c)
                                  : flat_equation(known, k.law, x, blocks(k.whole, c), c);
    place(m, e.node);
    refresh_observations(m);
    EXPECT_EQ(status(m, e.equality), STATUS_SATISFIED);
    const Value& w = m.inverses.get(e.equality);
    if (k.port < 0) {
      EXPECT_TRUE(w.is_empty());
    } else {
      EXPECT_EQ(w.get("node").get("law").get("port").as_int(), k.port);
      EXPECT_EQ(w.get("node").get("law").get("forward"), k.law);
      // The inverse law is drawn as the opposite operation, a minus for a sum and a division sign
      // for a product.
      EXPECT_EQ(symbol(w.get("node")), k.law == PLUS ? "−" : "÷");
    }
  }
}

TEST(Equalities, EquationsSharingVariablesAreSolvedTogether) {
  Counter c;
  Model m;
  Value x = variable(c), y = variable(c);
  std::int64_t nx = x.get("variable").as_int(), ny = y.get("variable").as_int();
  Equation first = flat_equation(x, PLUS, y, blocks(5, c), c);
  place(m, first.node);
  refresh_observations(m);
  // One equation for two unknowns has many solutions, so it stays open and binds neither variable.
  EXPECT_EQ(status(m, first.equality), STATUS_OPEN);
  EXPECT_EQ(m.bindings.size(), 0u);
  EXPECT_EQ(label(m, first.node), "?");

  // New nodes with the old variable numbers: the groups share no node, and the numbers alone tie
  // the equations together. Adding x + y = 5 and x - y = 1 gives 2x = 6, so x = 3 and y = 2.
  Equation second =
      flat_equation(variable_numbered(nx, c), MINUS, variable_numbered(ny, c), blocks(1, c), c);
  place(m, second.node, {0, 4});
  refresh_observations(m);
  EXPECT_EQ(bound(m, x), q(3));
  EXPECT_EQ(bound(m, y), q(2));
  EXPECT_EQ(status(m, first.equality), STATUS_SATISFIED);
  EXPECT_EQ(status(m, second.equality), STATUS_SATISFIED);
}

TEST(Equalities, ContradictoryEquationsOnTwoGroupsConflict) {
  Counter c;
  Model m;
  Value x = variable(c);
  Equation three = equality(x, blocks(3, c), c);
  Equation four = equality(variable_numbered(x.get("variable").as_int(), c), blocks(4, c), c);
  Equation apart = equality(variable(c), blocks(2, c), c);  // its own component
  place(m, three.node);
  place(m, four.node, {0, 3});
  place(m, apart.node, {0, 6});
  refresh_observations(m);
  // x = 3 and x = 4 each hold alone, so the conflict appears just because both are solved as one
  // component. Neither equation is picked as the right one, and x stays unbound.
  EXPECT_EQ(status(m, three.equality), STATUS_CONFLICT);
  EXPECT_EQ(status(m, four.equality), STATUS_CONFLICT);
  EXPECT_EQ(status(m, apart.equality), STATUS_SATISFIED);
  EXPECT_TRUE(bound(m, x).empty());
  // The single binding is that of the separate equation; a conflict in one component does not
  // touch another.
  EXPECT_EQ(m.bindings.size(), 1u);
}

TEST(Equalities, AnEqualitySeamWithOneArgumentStaysOpen) {
  Counter c;
  Model m;
  Equation e = equality(blocks(3, c), blocks(4, c), c);
  Value node = e.node;
  // The "=" keeps its links to both terms but now takes the first one alone. Inputs decide whether
  // a seam is complete, not what touches it.
  node.edit("inputs")->set(Key(e.equality),
                           Value::list({node_id(e.node.get("parts").at(0).get("node"))}));
  place(m, node);
  refresh_observations(m);
  EXPECT_EQ(status(m, e.equality), STATUS_OPEN);
  Value found = Value::list();
  collect_equalities(m, node, found);
  // A seam with one argument is not collected as an equation, yet its status above still reads as
  // open.
  EXPECT_EQ(found.size(), 0u);
  EXPECT_EQ(label(m, node), "…");
}

// A seam dropped after a side, still waiting for its second term, leaves the equation
// open (the child is still building), while a finished side without a linear form stays
// unsupported.
TEST(Equalities, ASideWithAnOpenSeamIsOpenNotUnsupported) {
  Counter c;
  Value three = blocks(3, c), seven = blocks(7, c);
  // 3 + 4 = 7, then a "+" dropped after the 7: it takes the 7, and the "=" takes it.
  Equation right = flat_equation(three, PLUS, blocks(4, c), seven, c);
  Value plus = seam(PLUS, c);
  right.node.edit("parts")->push(placed_node(plus, Vec2{5.5, 0}));
  right.node.edit("links")->push(Value::list({node_id(seven), node_id(plus)}));
  right.node.edit("inputs")->set(Key(node_id(plus)), Value::list({node_id(seven)}));
  // The "=" changes its second argument from the 7 to the new "+", which has the 7 as its one
  // argument. Without this the equation would still read 3 + 4 = 7 and be satisfied.
  right.node.edit("inputs")->set(Key(right.equality), Value::list({right.op, node_id(plus)}));
  Model m;
  place(m, right.node);
  refresh_observations(m);
  EXPECT_EQ(status(m, right.equality), STATUS_OPEN);
  EXPECT_EQ(label(m, right.node), "…");
}

TEST(Equalities, InnerEquationsComeFirstAndAnEquationIsNoOperand) {
  Counter c;
  Model m;
  Equation inner = equality(blocks(1, c), blocks(1, c), c);
  Equation outer = equality(inner.node, blocks(2, c), c);
  Value found = Value::list();
  collect_equalities(m, outer.node, found);
  // The outer group reads (1 = 1) = 2. Both seams are found, the nested one first.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at(0).get("id").as_int(), inner.equality);
  EXPECT_EQ(found.at(1).get("id").as_int(), outer.equality);
  place(m, outer.node);
  refresh_observations(m);
  EXPECT_EQ(status(m, inner.equality), STATUS_SATISFIED);
  EXPECT_EQ(status(m, outer.equality), STATUS_UNSUPPORTED) << "an equation has no value";
  EXPECT_EQ(label(m, inner.node), "=");
  EXPECT_EQ(label(m, outer.node), "!");
  Value again = Value::list();
  // With false as the last argument the equations are listed again while the statuses already
  // worked out are left alone.
  collect_equalities(m, outer.node, again, false);
  EXPECT_EQ(again.size(), 2u);
  EXPECT_EQ(status(m, inner.equality), STATUS_SATISFIED) << "statuses kept without initialize";
}

TEST(Equalities, SemanticExpressionOfAnOperand) {
  Counter c;
  Value three = blocks(3, c);
  Equation e = flat_equation(blocks(2, c), PLUS, three, blocks(5, c), c);
  // An operand that is a part of the group comes back as that very node, with no copy made.
  EXPECT_TRUE(semantic_expression(e.node, node_id(three)).same_storage(three));
  Value sum = semantic_expression(e.node, e.op);
  // An operator seam stands for the expression it heads, here 2 + 3 as a group of its own. Its id
  // is the seam's id negated, which keeps it apart from the seam itself.
  EXPECT_EQ(node_id(sum), -e.op);
  EXPECT_EQ(sum.get("parts").size(), 3u);
  EXPECT_EQ(sum.get("links").size(), 2u);
  EXPECT_EQ(sum.get("inputs").size(), 1u);
  // The equality seam is not an operand and 99999 is no part of the group; both give an empty
  // value.
  EXPECT_TRUE(semantic_expression(e.node, e.equality).is_empty());
  EXPECT_TRUE(semantic_expression(e.node, 99999).is_empty());
}

TEST(Refresh, StoredValuesAreReusedUntilTheBindingsChange) {
  Counter c;
  Model m;
  Value x = variable(c);
  std::int64_t number = x.get("variable").as_int();
  Equation e = equality(x, blocks(3, c), c);
  Value other = joined_by(blocks(2, c), TIMES, blocks(4, c), c);
  place(m, e.node);
  place(m, other, {0, 3});
  place(m, variable_numbered(number, c), {0, 6});
  place(m, seam(PLUS, c), {0, 9});
  refresh_observations(m);
  EXPECT_EQ(m.observations.size(), 3u) << "operators on the board are not observed";
  // 2 × 4 holds no variable, so its result shows plainly when stored values are dropped and when
  // they are kept.
  Value before = m.observations.get(node_id(other)).get("result");
  refresh_observations(m);
  EXPECT_TRUE(m.observations.get(node_id(other)).get("result").same_storage(before));

  // x = 3 becomes x = 4: the binding changes, so every value is made again.
  Equation changed = equality(x, blocks(4, c), c);
  Value roots = m.roots;
  // The new equation takes over the old root's id, so the set of ids on the board stays the same
  // and what differs is the content and the binding.
  roots.set_at(0, placed_node(changed.node.with("id", node_id(e.node)), {}));
  m.roots = roots;
  refresh_observations(m);
  EXPECT_EQ(bound(m, x), q(4));
  Value after = m.observations.get(node_id(other)).get("result");
  // The product does not depend on x but is still made again: a change in the bindings drops all
  // stored results, not just those that use the variable.
  EXPECT_FALSE(after.same_storage(before));
  EXPECT_EQ(after, before) << "the same value, evaluated again";
  EXPECT_EQ(material_quantity(
                m.observations.get(m.roots.at(2).get("node").get("id").as_int()).get("result")),
            4);
}

TEST(Refresh, ABoardTakenBackReusesWhatTheBoardItReplacesObservedOfTheSameRoots) {
  // A board read back from its bytes, as undo does, where one root differs from the board
  // shown: the others take the shown board's nodes and values, and the refresh ends as a
  // refresh from nothing would.
  Counter c;
  Model shown;
  Value same = joined_by(blocks(2, c), TIMES, blocks(4, c), c);
  Value moved = blocks(3, c);
  Value grown = joined_by(blocks(1, c), PLUS, blocks(5, c), c);
  place(shown, same);
  place(shown, moved, {0, 3});
  place(shown, grown, {0, 6});
  refresh_observations(shown);

  Model back;
  // The round trip through bytes gives equal nodes in new storage, so any storage shared later
  // must come from keep_observations.
  back.roots = deserialize(serialize(shown.roots)).value;
  // A new position leaves the node itself unchanged, so this root's observation can still be
  // reused.
  back.roots.edit_at(1)->set("pos", Vec2{4, 3});
  // The id is the same but the content is now 1 + 6 instead of 1 + 5. Reuse that went by id alone
  // would keep the old 6.
  back.roots.edit_at(2)->set(
      "node", joined_by(blocks(1, c), PLUS, blocks(6, c), c).with("id", node_id(grown)));
  Model scratch = back;
  refresh_observations(scratch);
  // Has to run before the refresh, which then finds the shown board's values and evaluates what is
  // left. `scratch` was copied earlier and so serves as the result without reuse.
  keep_observations(back, shown);
  refresh_observations(back);

  EXPECT_EQ(back.observations, scratch.observations);
  EXPECT_EQ(back.roots, scratch.roots);
  for (std::size_t i : {0, 1}) {
    const std::int64_t id = node_id(shown.roots.at(i).get("node"));
    EXPECT_TRUE(back.roots.at(i).get("node").same_storage(shown.roots.at(i).get("node"))) << i;
    EXPECT_TRUE(back.observations.get(id).get("result").same_storage(
        shown.observations.get(id).get("result")))
        << i;
  }
  EXPECT_EQ(material_quantity(back.observations.get(node_id(grown)).get("result")), 7);
}

}  // namespace
}  // namespace tabrilo

namespace tabrilo {
namespace {

using namespace fixture;

TEST(SymbolicForm, AgreesWithTheFormOfTheSymbolicValue) {
  Counter c;
  Value x = variable(c), y = variable(c);
  std::int64_t nx = x.get("variable").as_int();
  Value rgb = Value::list({Relation::to_value(Rational{1, 1}), Relation::to_value(Rational{0, 1}),
                           Relation::to_value(Rational{0, 1})});
  Value red = Value::map({{"id", _next(c)}, {"rgb", rgb}});
  Value open = joined_by(blocks(2, c), PLUS, blocks(3, c), c);
  // Emptying the seam's inputs leaves a group whose parts still touch but whose operator has no
  // arguments.
  open.edit("inputs")->set(Key(node_id(open.get("parts").at(1).get("node"))), Value::list());
  // Adds a further part to 2 + x, set against the x, so the group is longer than the usual two
  // terms and a seam.
  Value chain =
      attached(joined_by(blocks(2, c), PLUS, x, c), node_id(x), value_of({1, 2}, c), Vec2{4, 0}, c);
  // Beside plain numbers and linear expressions the list holds forms that may have no linear
  // reading: x × y, division by zero, powers, a coloured block, an equation, an unfinished group
  // and a bare seam. The two ways must agree on these as well.
  Value cases[] = {
      blocks(7, c),
      value_of({-3, 4}, c),
      x,
      joined_by(x, PLUS, blocks(3, c), c),
      joined_by(x, TIMES, y, c),
      joined_by(blocks(5, c), MINUS, blocks(3, c), c),
      joined_by(blocks(6, c), DIVIDE, value_of({0, 1}, c), c),
      joined_by(blocks(300, c), PLUS, blocks(300, c), c),
      joined_by(joined_by(x, TIMES, blocks(2, c), c), MINUS, variable_numbered(nx, c), c),
      chain,
      joined_by(blocks(3, c), TIMES, joined_by(y, PLUS, blocks(1, c), c), c),
      joined_by(blocks(2, c), POWER, blocks(3, c), c),
      joined_by(blocks(3, c), POWER, blocks(6, c), c),
      joined_by(blocks(3, c), PLUS, red, c),
      joined_by(red, TIMES, blocks(2, c), c),
      joined_by(blocks(2, c), EQUALS, blocks(2, c), c),
      open,
      seam(PLUS, c),
  };
  Model m;
  for (const Value& n : cases) {
    // A counter of its own for each case, so evaluating one does not use up ids from the counter
    // that built the nodes.
    Counter scratch;
    EXPECT_EQ(symbolic_form(m, n), form(normal(m, n, scratch, true))) << label(m, n);
  }
}

}  // namespace
}  // namespace tabrilo
