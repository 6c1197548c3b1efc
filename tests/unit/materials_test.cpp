// Materials: colour laws, tints, pigments and their blend, painting, and twins.
#include "model/materials.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/evaluation.h"
#include "model/relation.h"
#include "model/toy_model.h"

namespace tabrilo {

// GoogleTest finds PrintTo by argument-dependent lookup, so failed checks on a Value print
// readable text. The declaration stands outside the unnamed namespace because it must link to a
// definition in another test source.
void PrintTo(const Value& v, std::ostream* os);  // nodes_test.cpp

namespace {

// Laws are data, and each higher one is a list built from the one below: TIMES pairs "+" with "+",
// POWER pairs TIMES with "+".
const Value PLUS = "+";
const Value TIMES = Value::list({"+", "+"});
const Value POWER = Value::list({TIMES, "+"});
// An inverse law names the forward law it undoes and the operand being sought. Port 0 seeks the
// left one, so a - b is the value that gives a when b is added to it: green - red is (-1, 1, 0).
const Value MINUS = Value::map({{"forward", "+"}, {"port", 0}});
const Value DIVIDE = Value::map({{"forward", TIMES}, {"port", 0}});

const Color BLUE{0, 0, 1, 1};
const Color YELLOW{1, 1, 0, 1};

// Channels and measures are built as exact rationals, which lets the tests compare results with
// EXPECT_EQ instead of a tolerance.
Value q(std::int64_t n, std::int64_t d = 1) { return Relation::to_value(Rational{n, d}); }
Value rgb(Value r, Value g, Value b) { return Value::list({r, g, b}); }
Value colour(std::int64_t id, Value channels) {
  return Value::map({{"id", id}, {"rgb", channels}});
}
Value red(std::int64_t id = 90) { return colour(id, rgb(q(1), q(0), q(0))); }
Value green(std::int64_t id = 91) { return colour(id, rgb(q(0), q(1), q(0))); }
Value image(std::int64_t id = 92) { return Value::map({{"id", id}, {"asset", "eye"}}); }
Value block(std::int64_t id, Color c = BLUE) { return Value::map({{"id", id}, {"color", c}}); }
Value value_of(std::int64_t id, std::int64_t n, std::int64_t d = 1) {
  return Value::map({{"id", id}, {"measure", q(n, d)}});
}
// The result holds the node under "node" and its position under "pos", the two keys the twin tests
// read back.
Value at(const Value& node, double x = 0, double y = 0) { return placed_node(node, Vec2{x, y}); }

// A row of blocks laid side by side, as the player makes it.
Value row_of(std::initializer_list<Value> nodes, std::int64_t id, Counter& counter) {
  // The cells sit at x = 0, 1, 2 and so on, in argument order. The caller chooses the ids of the
  // blocks and of the group, so two rows used together in a test need distinct ids.
  Value cells = Value::list();
  double x = 0;
  for (const Value& n : nodes) cells.push(at(n, x++));
  return woven(cells, id, counter);
}

// Blends divide by quantities and give values such as 1/3, so channels are compared within 1e-12.
// Both differences are tested, which bounds the gap in either direction and makes a NaN channel
// compare unequal.
bool same_color(Color a, Color b) {
  auto near = [](double x, double y) { return x - y < 1e-12 && y - x < 1e-12; };
  return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

// ---- colour laws -------------------------------------------------------------------

TEST(ColourLaws, ChannelsAddSubtractAndScale) {
  // Operands are built from their own counter, so the counter in each case below records just the
  // ids that material_apply takes.
  Counter scratch{100};
  Value two = row_of({block(1), block(2)}, 3, scratch);
  Value half = value_of(4, 1, 2);
  struct Case {
    const char* what;
    Value law, a, b, want;
  } cases[] = {
      {"red + green", PLUS, red(), green(), rgb(q(1), q(1), q(0))},
      {"red - red", MINUS, red(), red(), rgb(q(0), q(0), q(0))},
      {"red + red", PLUS, red(), red(), rgb(q(2), q(0), q(0))},
      {"green - red", MINUS, green(), red(), rgb(q(-1), q(1), q(0))},
      {"red x 1/2", TIMES, red(), half, rgb(q(1, 2), q(0), q(0))},
      {"1/2 x red", TIMES, half, red(), rgb(q(1, 2), q(0), q(0))},
      {"red / 2", DIVIDE, red(), two, rgb(q(1, 2), q(0), q(0))},
  };
  // Each result is a new colour material that takes exactly one id: it gets 50 and leaves the
  // counter at 51. For red / 2 the law seeks the colour that doubles to (1, 0, 0), which is (1/2,
  // 0, 0).
  for (const Case& c : cases) {
    Counter counter{50};
    Value got = material_apply(c.law, c.a, c.b, counter);
    EXPECT_EQ(got, colour(50, c.want)) << c.what;
    EXPECT_EQ(counter.next, 51) << c.what;
  }
  // Channels may leave the range 0 to 1 while they are stored as exact values. Clamping happens on
  // conversion to a Color, so red 2 shows as 1.
  EXPECT_TRUE(same_color(rgb_color(colour(1, rgb(q(2), q(0), q(0)))), Color{1, 0, 0, 1}));
}

// An empty Value is how material_apply reports that a law has no result for its operands, and
// callers have to check for it before using what comes back.
TEST(ColourLaws, CasesWithoutAResult) {
  Counter scratch{100};
  Value two = row_of({block(1), block(2)}, 3, scratch);
  Value zero = value_of(4, 0);
  // The form has a zero under key 0 and a coefficient of one under the node's own id 5, so it
  // stands for an unknown amount, and no colour can be scaled by it.
  Value x = Value::map(
      {{"id", 5}, {"form", Relation::to_value(Form{{{0, Rational{0, 1}}, {5, Rational{1, 1}}}})}});
  struct Case {
    const char* what;
    Value law, a, b;
  } cases[] = {
      {"2 / red", DIVIDE, two, red()},
      {"red x green", TIMES, red(), green()},
      {"red / 0", DIVIDE, red(), zero},
      {"red ^ 2", POWER, red(), two},
      {"red x ?", TIMES, red(), x},
      {"red / 2 sought on the right", Value::map({{"forward", TIMES}, {"port", 1}}), red(), two},
      {"image + blocks", PLUS, image(), two},
      {"blocks + image", PLUS, two, image()},
      {"image + red", PLUS, image(), red()},
      {"image x 2", TIMES, image(), two},
      {"image / 2", DIVIDE, image(), two},
      {"blocks - red", MINUS, two, red()},
      {"red - blocks", MINUS, red(), two},
      {"channel beyond the range", PLUS, colour(6, rgb(q(Relation::LIMIT), q(0), q(0))), red()},
  };
  // The order of operands matters here: red / 2 has a result, while 2 / red has none. In the last
  // case LIMIT + 1 passes the allowed range, and the whole result is empty instead of a colour
  // with a wrapped channel.
  for (const Case& c : cases) {
    Counter counter{50};
    EXPECT_TRUE(material_apply(c.law, c.a, c.b, counter).is_empty()) << c.what;
  }
}

TEST(ColourLaws, AddingAColourTintsAFreshCopy) {
  Counter counter{100};
  Value three = row_of({block(1), block(2), block(3)}, 10, counter);
  // Moving the counter to 200 sets the ids of the copy apart from those of the source row, so the
  // next checks can tell a fresh copy from a reused one.
  counter.next = 200;
  Value once = material_apply(PLUS, three, red(), counter);
  EXPECT_EQ(once.get("tint"), rgb(q(1), q(0), q(0)));
  EXPECT_EQ(node_id(once), 200);
  EXPECT_EQ(counter.next, 200 + 6);  // three blocks, two seams and the group, all fresh
  // A tint changes the look and not the amount: the three blocks still count as 3.
  EXPECT_EQ(material_quantity(once), 3);

  // Tints add up channel by channel and are stored unclamped, so red 1 and red 1 give 2.
  Value twice = material_apply(PLUS, red(), once, counter);  // the colour may come first
  EXPECT_EQ(twice.get("tint"), rgb(q(2), q(0), q(0)));
  // Blue blocks drawn with two reds added: red clamped to 1, blue kept.
  EXPECT_TRUE(same_color(material_pigment(twice), Color{1, 0, 1, 1}));
  // The row that was tinted first is still plain blue, since the tint went onto a copy.
  EXPECT_TRUE(same_color(material_pigment(three), BLUE));
}

// ---- pigments ----------------------------------------------------------------------

TEST(Pigments, GroupsBlendTheirPartsByQuantity) {
  // Two blue blocks and one yellow average to red 1/3, green 1/3 and blue 2/3.
  Counter counter{100};
  Value mixed = row_of({block(1), block(2), block(3, YELLOW)}, 10, counter);
  EXPECT_TRUE(same_color(untinted_pigment(mixed), Color{1.0 / 3, 1.0 / 3, 2.0 / 3, 1}));

  // A nested row of two blue blocks weighs two against one yellow block.
  Value pair = row_of({block(20), block(21)}, 22, counter);
  // Weighing by the number of direct parts would count the pair once and give an even 0.5 in each
  // channel. Weighing by quantity gives the same thirds as the flat row.
  Value nested = row_of({pair, block(23, YELLOW)}, 24, counter);
  EXPECT_TRUE(same_color(untinted_pigment(nested), Color{1.0 / 3, 1.0 / 3, 2.0 / 3, 1}));

  // A negative part neither shows nor weighs: blue and yellow still meet halfway.
  Value signed_row = row_of({value_of(30, -2), block(31), block(32, YELLOW)}, 33, counter);
  // Were the -2 counted, the weights would be -2 + 1 + 1 = 0 and the average would have no
  // divisor.
  EXPECT_TRUE(same_color(untinted_pigment(signed_row), Color{0.5, 0.5, 0.5, 1}));
  Value after_minus = row_of({value_of(34, -5), block(35, YELLOW)}, 36, counter);
  EXPECT_TRUE(same_color(untinted_pigment(after_minus), YELLOW));

  // With a negative value and a colour material as the only parts, nothing is left to blend, and
  // alpha 0 reports that there is no pigment.
  Value nothing = row_of({value_of(40, -2), red(41)}, 42, counter);
  EXPECT_EQ(untinted_pigment(nothing).a, 0);
}

TEST(Pigments, PaintColourAndDefaults) {
  // Paint on the surface wins over the block's own colour, so this blue block reads as green. A
  // tint is then added to the painted colour: (0, 1, 0) and (1, -1/2, 0) make (1, 0.5, 0).
  Value painted_block =
      block(1).with("surface", Value::map({{"id", 7}, {"rgb", green().get("rgb")}}));
  EXPECT_TRUE(same_color(untinted_pigment(painted_block), Color{0, 1, 0, 1}));
  Value tinted_block = painted_block.with("tint", rgb(q(1), q(-1, 2), q(0)));
  EXPECT_TRUE(same_color(material_pigment(tinted_block), Color{1, 0.5, 0, 1}));

  Value bare = Value::map({{"id", 2}});
  EXPECT_TRUE(same_color(untinted_pigment(bare), VALUE_COLOR));
  // Having a "variable" entry is enough to switch a node without colour or paint from one default
  // colour to the other.
  EXPECT_TRUE(same_color(untinted_pigment(bare.with("variable", 2)), VARIABLE_COLOR));
  EXPECT_TRUE(same_color(VARIABLE_COLOR, Color{0xb8 / 255.0, 0xa5 / 255.0, 0xda / 255.0, 1}));

  // A colour needs three channels that all hold a number. An empty third channel or a list of two
  // gives alpha 0.
  EXPECT_EQ(rgb_color(Value::map({{"rgb", rgb(q(1), q(0), Value())}})).a, 0);
  EXPECT_EQ(rgb_color(Value::map({{"rgb", Value::list({q(1), q(0)})}})).a, 0);
}

TEST(Pigments, TheModelShowsPaintOrValue) {
  Model model;
  Counter counter{100};
  // Red and green joined by a "+" seam evaluate to the colour material yellow.
  Value colours =
      Value::map({{"id", 3},
                  {"parts", Value::list({at(red(1), 0), at(green(2), 1),
                                         at(Value::map({{"id", 4}, {"law", "+"}}), 0.5)})},
                  {"links", Value::list({Value::list({1, 4}), Value::list({4, 2})})},
                  {"inputs", Value::map({{4, Value::list({1, 2})}})}});
  // The group carries no paint, so its surface comes from evaluating it: the links lead 1 and 2
  // through seam 4, and (1, 0, 0) + (0, 1, 0) is (1, 1, 0).
  EXPECT_EQ(surface(model, colours).get("rgb"), rgb(q(1), q(1), q(0)));
  EXPECT_TRUE(same_color(pigment(model, colours), YELLOW));
  // A tint on the group still shows on its colour value.
  Value dimmed = colours.with("tint", rgb(q(-1), q(0), q(0)));
  // The tint is added after evaluation: yellow (1, 1, 0) less one red leaves (0, 1, 0).
  EXPECT_TRUE(same_color(pigment(model, dimmed), Color{0, 1, 0, 1}));

  Value paint = Value::map({{"id", 9}, {"rgb", rgb(q(0), q(0), q(1, 2))}});
  Value painted_row = painted(row_of({block(5, YELLOW), block(6, YELLOW)}, 7, counter), paint);
  // Paint on the group is returned as stored and hides the yellow of both blocks.
  EXPECT_EQ(surface(model, painted_row), painted_row.get("surface"));
  EXPECT_TRUE(same_color(pigment(model, painted_row), Color{0, 0, 0.5, 1}));

  Value plain = row_of({block(10), block(11, YELLOW)}, 12, counter);
  // With neither paint nor a colour value, the pigment falls back to the blend of the parts, here
  // blue and yellow in equal amounts.
  EXPECT_TRUE(same_color(pigment(model, plain), Color{0.5, 0.5, 0.5, 1}));
  EXPECT_TRUE(surface(model, Value::map({{"id", 13}, {"law", "+"}})).is_empty());
}

// ---- painting ----------------------------------------------------------------------

TEST(Painting, MaterialsReplaceEachOtherAndShapesStayBeside) {
  Value b = block(1);
  Value coloured = painted(b, red(7));
  // Painting records the paint under "surface", with its id.
  EXPECT_EQ(coloured.get("surface"), Value::map({{"id", 7}, {"rgb", red().get("rgb")}}));
  Value shaped = painted(coloured, Value::map({{"id", 8}, {"shape", "ellipse"}}));
  // The shape joins the colour already there, while the id becomes that of the latest paint, 8.
  EXPECT_EQ(shaped.get("surface"),
            Value::map({{"id", 8}, {"rgb", red().get("rgb")}, {"shape", "ellipse"}}));

  Value pictured = painted(shaped, image(9));
  // A picture and a colour exclude each other, so "rgb" goes when "asset" arrives, and the reverse
  // happens in the next step. The shape outlives both changes.
  EXPECT_EQ(pictured.get("surface"),
            Value::map({{"id", 9}, {"shape", "ellipse"}, {"asset", "eye"}}));
  Value recoloured = painted(pictured, green(10));
  EXPECT_FALSE(recoloured.get("surface").has("asset"));
  EXPECT_EQ(recoloured.get("surface").get("rgb"), green().get("rgb"));

  // A paint without an id keeps the recorded one; a first paint without one records 0.
  EXPECT_EQ(painted(coloured, Value::map({{"shape", "rect"}})).get("surface").get("id"), Value(7));
  EXPECT_EQ(painted(b, Value::map({{"shape", "rect"}})).get("surface"),
            Value::map({{"id", 0}, {"shape", "rect"}}));
  // Painting returns a new value and leaves the block passed in as it was.
  EXPECT_EQ(b, block(1));
}

// ---- twins -------------------------------------------------------------------------

TEST(Twins, ChangingOneTurnedTwinRemakesTheOther) {
  Counter counter{100};
  // Members of a family share one "twin" number, here the original's own id. The copy keeps it,
  // and that is how the two are matched later.
  Value original = row_of({block(1), block(2)}, 10, counter).with("twin", 10);
  counter.next = 20;  // the copy: group 20, blocks 21 and 22, seam 23
  Value copy = turned(instantiate(original, counter), 1).with("tint", green().get("rgb"));
  const std::int64_t copy_id = node_id(copy);
  Value things = Value::list({at(original, 0, 0), at(copy, 5, 0)});

  // The player paints the first block of the original red.
  Value changed = swapped(original, 1, block(1, Color{1, 0, 0, 1}));
  Value now = things.with_at(0, at(changed, 0, 0));
  // Starting again at 40 lets the test recognise ids handed out while the twin is remade.
  counter.next = 40;
  // The second argument is the id of the changed node, not of the group. The change has to be in
  // the list already, since the twins are remade from what stands there.
  Value out = spread(now, 1, counter);

  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.at(0), now.at(0));
  EXPECT_EQ(out.at(1).get("pos"), Value(Vec2{5, 0}));
  const Value& remade = out.at(1).get("node");
  // The remade twin takes its contents from the changed group but keeps what belongs to itself:
  // id, place, turn and tint.
  EXPECT_EQ(node_id(remade), copy_id);
  EXPECT_EQ(remade.get("turn"), Value(1));
  EXPECT_EQ(remade.get("tint"), green().get("rgb"));
  EXPECT_EQ(remade.get("twin"), Value(10));
  const Value& first = remade.get("parts").at(0);
  EXPECT_EQ(first.get("node").get("color"), Value(Color{1, 0, 0, 1}));
  EXPECT_GE(node_id(first.get("node")), 40);                           // fresh ids inside
  EXPECT_EQ(first.get("pos"), Value(Vec2{0, 0}));                      // (0, 0) turned stays put
  EXPECT_EQ(remade.get("parts").at(1).get("pos"), Value(Vec2{0, 1}));  // (1, 0) turned

  // Nothing to do when the changed node is nowhere.
  EXPECT_EQ(spread(now, 999, counter), now);
}

// Block 2 has no twin number of its own. The group around it has one, and that group is itself
// only a part of a larger thing.
TEST(Twins, AChangeDeepInsideReachesTheTwinsOfItsEnclosingGroups) {
  Counter counter{100};
  Value limb = row_of({block(1), block(2)}, 10, counter).with("twin", 10);
  Value body = row_of({limb, block(3)}, 20, counter);  // the twin is one part of a thing
  counter.next = 200;
  Value other_limb = instantiate(limb, counter);
  Value things = Value::list({at(body, 0, 0), at(other_limb, 0, 4)});

  Value changed = swapped(body, 2, block(2, YELLOW));
  Value now = things.with_at(0, at(changed, 0, 0));
  Value out = spread(now, 2, counter);
  const Value& remade = out.at(1).get("node");
  // The other limb is remade from the changed limb alone; block 3 and the enclosing body play no
  // part in it.
  EXPECT_EQ(node_id(remade), node_id(other_limb));
  EXPECT_EQ(remade.get("parts").at(1).get("node").get("color"), Value(YELLOW));
  EXPECT_EQ(out.at(0), now.at(0));
}

// Here alike gets the source directly and replaces matching members at depth, without a search for
// a changed id.
TEST(Twins, AlikeReachesTwinsInsideGroupsAndDropsTheSourceTint) {
  Counter counter{100};
  Value source = block(1, Color{1, 0, 0, 1}).with("twin", 7).with("tint", red().get("rgb"));
  Value inner_twin = block(2).with("twin", 7).with("turn", 2);
  Value stranger = block(3).with("twin", 8);
  Value holder = row_of({inner_twin, stranger}, 4, counter);
  counter.next = 50;
  Value out = alike(holder, source, counter);
  const Value& made = out.get("parts").at(0).get("node");
  // The member takes the source's colour and keeps its own id 2 and turn 2. It had no tint, so it
  // gets none, although the source carries a red one.
  EXPECT_EQ(made, Value::map({{"id", 2}, {"color", Color{1, 0, 0, 1}}, {"twin", 7}, {"turn", 2}}));
  EXPECT_EQ(out.get("parts").at(1).get("node"), stranger);
  EXPECT_EQ(alike(source, source, counter), source);

  // A group with no member of the family comes back as it was.
  Value unrelated = row_of({block(5), block(6)}, 9, counter);
  // Shared storage is a stronger check than equality: without a match the value is handed back and
  // not rebuilt.
  EXPECT_TRUE(alike(unrelated, source, counter).same_storage(unrelated));
  // Twin 0 on x's side counts as none.
  EXPECT_EQ(alike(block(8).with("twin", 0), source.with("twin", 0), counter),
            block(8).with("twin", 0));
}

}  // namespace
}  // namespace tabrilo
