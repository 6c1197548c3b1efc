// Tests of the living world's rules: things built from world definitions, selection by
// ways, the tray slots, paint keys growing blocks, drags that snap, image keys, erasing,
// recording on twins and kept things following the world.
#include "living/living.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "admission/construction_admission.h"
#include "model/toy_model.h"
#include "model_invariants.h"
#include "platform/headless/fake_clock.h"
#include "session/content.h"
#include "value/json.h"

namespace tabrilo {

void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

using testing_support::model_invariants;

const Rect AREA{-12, -12, 30, 30};

// A body of six blocks with one arm to its right; the arm's block stands at (3, 0).
constexpr std::string_view CREATURE = R"({
  "palette": {"e": "#fff4dc", "o": "#f2a65a", "r": "#e3655b", "b": "#5b8fd6",
              "k": "#4a4a58", "g": "#6cc36a"},
  "things": [
    {"pos": [0, 0], "rows": ["ooo", "ooo"],
     "limbs": [{"rows": ["r"], "at": [3, 0]}]}
  ]
})";

// The world as the set-up makes it: a paint key per palette letter (the eye on "e"), the
// things made and placed, the mirror and quarter-turn image keys and the record key.
struct World {
  Model model;
  Value keys = Value::map();
  Value palette = Value::map();  // letter -> paint key
  Value grab = Value::map();
  Value context = Value::map();
  FakeClock clock;
  std::int64_t given = 0;

  explicit World(std::string_view text) {
    LoadedContent loaded = read_content(R"({"worlds": []})", text);
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    std::int64_t slot = 0;
    for (const MapEntry& e : loaded.content.palette.entries()) {
      Value paint = Value::map({{"id", slot}, {"color", e.value}});
      if (e.key.matches("e")) paint.set("surface", Value::map({{"id", 0}, {"asset", "eye"}}));
      keys.set(slot++, paint);
      palette.set(e.key, paint);
    }
    Counter counter{1};
    for (const Value& thing : loaded.content.things.items()) {
      Vec2 pos{thing.get("pos").at(0).as_number(), thing.get("pos").at(1).as_number()};
      model.roots.push(placed_node(Living::made(thing, palette, counter), pos));
    }
    Model scratch;
    for (const Value& pose :
         {Value::map({{"rotate", 0}, {"flip", true}}), Value::map({{"rotate", 1}})}) {
      Value step = pose.with("id", _next(counter));
      Value plus = Value::map({{"id", _next(counter)}, {"law", "+"}});
      keys.set(slot++, joined(scratch, plus, step, counter, clock));
    }
    keys.set(slot, Value::map({{"id", slot}, {"record", true}}));
    given = slot + 1;
    model.next_id = counter.next;
    model.folded = Value::map({{0, false}});
  }

  std::int64_t paint_slot(std::string_view letter) const {
    return palette.get(letter).get("id").as_int();
  }
  std::int64_t mirror_slot() const { return given - 3; }
  std::int64_t turn_slot() const { return given - 2; }

  // The block standing at this table position, or empty.
  Value block_at(Vec2 p) const {
    for (const Value& b : Living::cells(model.roots).items()) {
      Vec2 q = b.get("pos").as_vec2();
      if (std::abs(q.x - p.x) < 0.01 && std::abs(q.y - p.y) < 0.01) return b.get("node");
    }
    return Value();
  }
  std::int64_t id_at(Vec2 p) const { return node_id(block_at(p)); }
  // The table entry of the block at p, as the view hit-tests the world.
  Value entry(Vec2 p) const { return Value::map({{"node", block_at(p)}}); }

  void press(Vec2 p) { grab = Value::map({{"entry", entry(p)}}); }
  void hold_key(std::int64_t slot) {
    grab = Value::map({{"definition", keys.get(slot)}, {"slot", slot}});
  }

  // The context of a gesture that started at `start`, with `context` on top.
  Value gesture_context(Vec2 start) const {
    Value ctx = Value::map({{"area", AREA},
                            {"start", start},
                            {"recording", 0},
                            {"armed", Value::map()},
                            {"given", given},
                            {"mode", "world"}});
    for (const MapEntry& e : context.entries()) ctx.set(e.key, e.value);
    return ctx;
  }
  Value propose(std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap = false,
                Vec2 start = {}) {
    return Living::propose(model, keys, grab, gesture_context(start), slot, g, at, on_board, tap,
                           clock);
  }
  // A key dropped from its slot on the table at p.
  Value drop_key(std::int64_t slot, Vec2 p) {
    hold_key(slot);
    return propose(-1, entry(p), p, true);
  }
  // The block at `from` dragged to `to` on the table.
  Value drag(Vec2 from, Vec2 to) {
    press(from);
    return propose(-1, Value(), to, true, false, from);
  }

  // What the admission would install for a world change.
  void install(const Value& plan) {
    ASSERT_EQ(plan.get("op"), Value("world"));
    model.roots = plan.get("roots");
    model.next_id = plan.get("next_id").as_int();
    EXPECT_TRUE(model_invariants(model));
  }
  std::size_t block_count() const { return Living::cells(model.roots).size(); }
};

// ---- building and selection ----------------------------------------------------------

TEST(LivingMade, BuildsAWholeOfABodyAndItsLimbsAtTheirOffsets) {
  World w(R"({"palette": {"e": "#ffffff", "o": "#f2a65a", "k": "#4a4a58"},
              "things": [{"pos": [1, 2], "rows": ["oo ", " o"],
                          "motion": {"path": [[0, 0], [1, 0]], "period": 2},
                          "limbs": [{"rows": ["ke"], "at": [0, -1]},
                                    {"rows": ["k"], "at": [2, 1]}]}]})");
  ASSERT_EQ(w.model.roots.size(), 1u);
  const Value& thing = w.model.roots.at(0).get("node");
  EXPECT_EQ(thing.get("motion").get("period").as_number(), 2);
  const Value& body = thing.get("parts").at(0).get("node");
  EXPECT_EQ(constituents(body).size(), 3u);
  EXPECT_EQ(constituents(thing).size(), 3u);  // the body and two limbs
  EXPECT_TRUE(model_invariants(w.model));

  // Rows put blocks at (column, row) under the body's origin, limbs at their offsets.
  EXPECT_EQ(w.block_at({1, 2}).get("color"), w.palette.get("o").get("color"));
  EXPECT_EQ(w.block_at({2, 3}).get("color"), w.palette.get("o").get("color"));
  EXPECT_TRUE(w.block_at({3, 2}).is_empty());
  EXPECT_EQ(w.block_at({2, 1}).get("surface").get("asset"), Value("eye"));
  EXPECT_EQ(w.block_at({3, 3}).get("color"), w.palette.get("k").get("color"));
  EXPECT_EQ(w.block_count(), 6u);
}

std::string shipped_world() {
  std::ifstream in(std::string(TABRILO_ASSET_DIR) + "/world.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LivingMade, TheShippedWorldStandsWithItsLimbsAndMotions) {
  World w(shipped_world());
  EXPECT_TRUE(model_invariants(w.model));
  ASSERT_GE(w.model.roots.size(), 1u);
  std::size_t limbs = 0, moving_parts = 0;
  for (const Value& b : Living::cells(w.model.roots).items()) {
    Value meant = Living::meant(Living::way_to(w.model.roots, node_id(b.get("node"))));
    ASSERT_GE(meant.size(), 1u);
    if (meant.size() > 1) ++limbs;
    for (const Value& holder : b.get("within").items()) moving_parts += holder.has("motion");
  }
  EXPECT_GT(limbs, 0u);
  EXPECT_GT(moving_parts, 0u);
  // No two creatures meet, at rest or while they move.
  const Value& things = w.model.roots;
  for (std::size_t i = 0; i < things.size(); ++i)
    for (std::size_t j = i + 1; j < things.size(); ++j)
      EXPECT_TRUE(Living::apart(things.at(i), things.at(j))) << "things " << i << " and " << j;
  // Both image keys grow twins somewhere, and every result keeps the world sound.
  for (std::int64_t slot : {w.mirror_slot(), w.turn_slot()}) {
    std::size_t grown = 0;
    for (const Value& b : Living::cells(w.model.roots).items()) {
      Counter counter{w.model.next_id};
      std::optional<Value> done = Living::applied(w.model, w.model.roots, node_id(b.get("node")),
                                                  w.keys.get(slot), counter, w.clock);
      if (!done) continue;
      ++grown;
      Model after = w.model;
      after.roots = *done;
      after.next_id = counter.next;
      EXPECT_TRUE(model_invariants(after));
    }
    EXPECT_GT(grown, 0u) << "slot " << slot;
  }
}

TEST(LivingWays, ABodyBlockMeansTheThingAndALimbBlockTheLimb) {
  World w(CREATURE);
  const Value& things = w.model.roots;
  Value body = Living::meant(Living::way_to(things, w.id_at({2, 1})));
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body.at(0).get("node"), things.at(0).get("node"));

  Value limb = Living::meant(Living::way_to(things, w.id_at({3, 0})));
  ASSERT_EQ(limb.size(), 2u);
  EXPECT_EQ(limb.at(1).get("node"), w.block_at({3, 0}));
  EXPECT_EQ(Living::way_to(things, 9999), Value::list());
}

// ---- tray slots --------------------------------------------------------------------

TEST(LivingTray, TappingAKeptSlotSelectsItAndATapOnAThingAppliesTheArmedKey) {
  World w(CREATURE);
  Value blue = Value::map({{"id", 60}, {"color", w.palette.get("b").get("color")}});
  w.keys.set(w.given, blue);
  w.hold_key(w.given);
  EXPECT_EQ(w.propose(w.given, Value(), {}, false, true),
            Value::map({{"op", "access"}, {"selected_key", w.given}, {"armed", false}}));

  // The tap on the arm paints it with the armed key instead of moving it.
  w.press({3, 0});
  w.context.set("armed", blue);
  Value plan = w.propose(-1, w.entry({3, 0}), {3, 0}, true, true, {3, 0});
  std::int64_t arm = w.id_at({3, 0});
  EXPECT_EQ(plan.get("focus"), Value(arm));
  w.install(plan);
  EXPECT_EQ(w.block_at({3, 0}).get("color"), blue.get("color"));
  EXPECT_EQ(w.id_at({3, 0}), arm);
  EXPECT_EQ(w.block_count(), 7u);

  // With nothing armed, the tap does nothing.
  w.context.set("armed", Value::map());
  EXPECT_EQ(w.propose(-1, w.entry({0, 0}), {0, 0}, true, true), Value::map());
}

TEST(LivingTray, KeysAndThingsGoIntoPlayerSlotsOnly) {
  World w(CREATURE);
  std::int64_t mine = w.given, other = w.given + 1;
  Value key = Value::map({{"id", 70}, {"rotate", 1}});
  w.keys.set(mine, key);

  // A thing pressed on the table is kept as it stands; fixed slots take nothing.
  w.press({0, 0});
  Value plan = w.propose(other, Value(), {}, false);
  EXPECT_EQ(plan.get("retain"), Value(other));
  EXPECT_EQ(plan.get("definition"), w.model.roots.at(0).get("node"));
  EXPECT_FALSE(plan.has("swap"));
  EXPECT_EQ(w.propose(0, Value(), {}, false), Value::map());

  // A player key moves and swaps; a fixed key is copied; the record key stays put.
  w.hold_key(mine);
  plan = w.propose(other, Value(), {}, false);
  EXPECT_EQ(plan.get("swap"), Value(mine));
  EXPECT_EQ(plan.get("prior"), Value::map());
  w.hold_key(w.paint_slot("o"));
  EXPECT_FALSE(w.propose(other, Value(), {}, false).has("swap"));
  w.hold_key(w.given - 1);
  EXPECT_EQ(w.propose(other, Value(), {}, false), Value::map());
  // Two turn keys join into one.
  w.keys.set(other, Value::map({{"id", 71}, {"rotate", 1}}));
  w.hold_key(mine);
  plan = w.propose(other, Value(), {}, false);
  EXPECT_EQ(plan.get("retain"), Value(other));
  EXPECT_TRUE(turning(plan.get("definition")));
  EXPECT_FALSE(plan.has("swap"));
}

TEST(LivingTray, TheTrashForgetsPlayerKeysAndTakesThingsAndLimbsAway) {
  World w(CREATURE);
  w.keys.set(w.given, Value::map({{"id", 70}, {"rotate", 1}}));
  w.hold_key(w.given);
  EXPECT_EQ(w.propose(TRASH, Value(), {}, false),
            Value::map({{"op", "keys"}, {"forget", w.given}}));
  w.hold_key(w.paint_slot("o"));
  EXPECT_EQ(w.propose(TRASH, Value(), {}, false), Value::map());

  w.press({3, 0});
  Value plan = w.propose(TRASH, Value(), {}, false);
  w.install(plan);
  EXPECT_EQ(w.block_count(), 6u);
  w.press({1, 1});
  w.install(w.propose(TRASH, Value(), {}, false));
  EXPECT_EQ(w.model.roots.size(), 0u);
}

// ---- paint keys --------------------------------------------------------------------

TEST(LivingPaint, ADroppedPaintKeyJoinsAFreeSideWithinReachOrStandsAlone) {
  struct Case {
    Vec2 drop;
    bool joins;
    Vec2 block;  // where the new block stands
  };
  const Case cases[] = {
      {{1.9, 0}, false, {1.9, 0}},  // 0.9 from the right side
      {{1.7, 0}, true, {1, 0}},     // 0.7 from it
      {{0.2, 1.7}, true, {0, 1}},   // below
      {{-1.5, -0.2}, true, {-1, 0}},
  };
  for (const Case& c : cases) {
    World w(R"({"palette": {"e": "#ffffff", "o": "#f2a65a", "b": "#5b8fd6"},
                "things": [{"pos": [0, 0], "rows": ["o"]}]})");
    std::int64_t next = w.model.next_id;
    Value plan = w.drop_key(w.paint_slot("b"), c.drop);
    w.install(plan);
    EXPECT_EQ(w.model.roots.size(), c.joins ? 1u : 2u) << c.drop.x << "," << c.drop.y;
    Value block = w.block_at(c.block);
    EXPECT_EQ(block.get("color"), w.palette.get("b").get("color"));
    EXPECT_GE(node_id(block), next);
    EXPECT_EQ(plan.get("focus"), Value(node_id(block)));
  }
}

TEST(LivingPaint, APaintKeyOnABlockRepaintsItOnlyWhenSomethingChanges) {
  World w(CREATURE);
  Value plan = w.drop_key(w.paint_slot("e"), {1, 1});
  w.install(plan);
  EXPECT_EQ(w.block_at({1, 1}).get("surface").get("asset"), Value("eye"));
  // The plain paint takes the eye off again; the same paint twice changes nothing.
  w.install(w.drop_key(w.paint_slot("o"), {1, 1}));
  EXPECT_FALSE(w.block_at({1, 1}).has("surface"));
  EXPECT_EQ(w.drop_key(w.paint_slot("o"), {1, 1}), Value::map());
}

// ---- drags -------------------------------------------------------------------------

TEST(LivingDrag, ALimbNearAnotherThingJoinsItAndFarAwayStandsAlone) {
  constexpr std::string_view TWO = R"({
    "palette": {"e": "#ffffff", "o": "#f2a65a", "r": "#e3655b", "g": "#6cc36a"},
    "things": [
      {"pos": [0, 0], "rows": ["ooo", "ooo"], "limbs": [{"rows": ["rr"], "at": [3, 0]}]},
      {"pos": [8, 0], "rows": ["ggg"]}
    ]
  })";
  {
    World w(TWO);
    std::int64_t arm = w.id_at({3, 0});
    // Dropped 0.3 left and 0.2 below the free side of the green row.
    Value plan = w.drag({3, 0}, {5.7, 0.2});
    EXPECT_EQ(plan.get("focus"), Value(arm));
    w.install(plan);
    ASSERT_EQ(w.model.roots.size(), 2u);
    EXPECT_EQ(w.id_at({6, 0}), arm);
    EXPECT_EQ(blocks(w.model.roots.at(0).get("node")).size(), 6u);
    EXPECT_EQ(blocks(w.model.roots.at(1).get("node")).size(), 5u);
    // The green row is now the body of a whole whose limb is the arm.
    Value limb = Living::meant(Living::way_to(w.model.roots, arm));
    ASSERT_EQ(limb.size(), 2u);
    EXPECT_EQ(node_id(limb.at(0).get("node")), node_id(w.model.roots.at(1).get("node")));
  }
  {
    World w(TWO);
    w.install(w.drag({3, 0}, {3, 5}));
    ASSERT_EQ(w.model.roots.size(), 3u);
    EXPECT_FALSE(w.block_at({4, 5}).is_empty());
    EXPECT_EQ(w.model.roots.at(2).get("pos").as_vec2().y, 5);
  }
}

TEST(LivingDrag, ALoneBlockSnapsIntoTheRowItTouches) {
  World w(R"({"palette": {"e": "#ffffff", "r": "#e3655b", "g": "#6cc36a"},
              "things": [{"pos": [4, 0], "rows": ["r"]}, {"pos": [8, 0], "rows": ["ggg"]}]})");
  std::int64_t red = w.id_at({4, 0});
  w.install(w.drag({4, 0}, {6.8, 0.1}));
  ASSERT_EQ(w.model.roots.size(), 1u);
  EXPECT_EQ(w.id_at({7, 0}), red);
  EXPECT_EQ(Living::meant(Living::way_to(w.model.roots, red)).size(), 1u);
  EXPECT_EQ(w.block_count(), 4u);
}

TEST(LivingDrag, AKeptThingIsPlacedAsAFreshCopyCentredOnThePoint) {
  World w(R"({"palette": {"e": "#ffffff", "o": "#f2a65a"},
              "things": [{"pos": [0, 0], "rows": ["oo", "oo"]}]})");
  w.keys.set(w.given, w.model.roots.at(0).get("node"));
  Value plan = w.drop_key(w.given, {6, 6});
  w.install(plan);
  ASSERT_EQ(w.model.roots.size(), 2u);
  EXPECT_FALSE(w.block_at({5.5, 5.5}).is_empty());
  EXPECT_FALSE(w.block_at({6.5, 6.5}).is_empty());
  EXPECT_EQ(plan.get("focus"), Value(w.id_at({5.5, 5.5})));
}

// ---- image keys --------------------------------------------------------------------

TEST(LivingImages, TheMirrorKeyGrowsOneTwinOnTheOtherSideAndThenHasNoRoom) {
  World w(CREATURE);
  std::int64_t arm = w.id_at({3, 0});
  w.install(w.drop_key(w.mirror_slot(), {3, 0}));
  ASSERT_EQ(w.block_count(), 8u);
  Value image = w.block_at({-1, 0});
  ASSERT_TRUE(image.present());
  EXPECT_TRUE(image.get("flip").as_bool());
  std::int64_t twin = w.block_at({3, 0}).get("twin").as_int();
  EXPECT_NE(twin, 0);
  EXPECT_EQ(image.get("twin"), Value(twin));
  EXPECT_EQ(w.id_at({3, 0}), arm);

  EXPECT_EQ(w.drop_key(w.mirror_slot(), {3, 0}), Value::map());
  EXPECT_EQ(w.drop_key(w.mirror_slot(), {-1, 0}), Value::map());
  // A whole thing grows no images.
  EXPECT_EQ(w.drop_key(w.mirror_slot(), {1, 1}), Value::map());

  // A block grown on the arm grows on its twin too, mirrored.
  w.install(w.drop_key(w.paint_slot("b"), {4.6, 0}));
  EXPECT_EQ(w.block_at({4, 0}).get("color"), w.palette.get("b").get("color"));
  EXPECT_EQ(w.block_at({-2, 0}).get("color"), w.palette.get("b").get("color"));
  EXPECT_EQ(w.block_count(), 10u);
}

TEST(LivingImages, AQuarterTurnTwinStandsBelowAndRepaintsFollowTheFamily) {
  World w(CREATURE);
  w.install(w.drop_key(w.turn_slot(), {3, 0}));
  // (3, 0) turned a quarter about the body's centre (1, 0.5).
  Value image = w.block_at({1.5, 2.5});
  ASSERT_TRUE(image.present());
  EXPECT_EQ(image.get("turn"), Value(1));

  w.install(w.drop_key(w.paint_slot("b"), {1.5, 2.5}));
  EXPECT_EQ(w.block_at({3, 0}).get("color"), w.palette.get("b").get("color"));
  EXPECT_EQ(w.block_at({1.5, 2.5}).get("color"), w.palette.get("b").get("color"));
}

TEST(LivingImages, TermsReadImageKeysOnly) {
  World w(CREATURE);
  Value mirror = Living::terms(w.keys.get(w.mirror_slot()));
  ASSERT_EQ(mirror.size(), 1u);
  EXPECT_TRUE(mirror.at(0).at(0).get("flip").as_bool());
  EXPECT_EQ(Living::terms(w.keys.get(w.turn_slot())).at(0).at(0).get("rotate"), Value(1));
  EXPECT_EQ(Living::terms(w.keys.get(std::int64_t{0})), Value::list());
  EXPECT_EQ(Living::terms(w.model.roots.at(0).get("node")), Value::list());
}

// ---- turning -----------------------------------------------------------------------

TEST(LivingTurns, ALimbTurnsAboutItsBodyUnlessItWouldOverlapIt) {
  World w(CREATURE);
  w.keys.set(w.given, Value::map({{"id", 70}, {"rotate", 1}}));
  w.install(w.drop_key(w.given, {3, 0}));
  EXPECT_EQ(w.block_at({1.5, 2.5}).get("turn"), Value(1));
  EXPECT_EQ(w.block_count(), 7u);

  // Under an L-shaped body, a half turn would put the limb on the body.
  World l(R"({"palette": {"e": "#ffffff", "o": "#f2a65a", "r": "#e3655b"},
              "things": [{"pos": [0, 0], "rows": ["ooo", "o"],
                          "limbs": [{"rows": ["r"], "at": [2, 1]}]}]})");
  l.keys.set(l.given, Value::map({{"id", 70}, {"rotate", 2}}));
  EXPECT_EQ(l.drop_key(l.given, {2, 1}), Value::map());
  // A whole thing turns about the centre of its blocks, (1, 0.5).
  std::int64_t limb = l.id_at({2, 1}), corner = l.id_at({2, 0});
  l.install(l.drop_key(l.given, {0, 1}));
  EXPECT_EQ(l.id_at({0, 0}), limb);
  EXPECT_EQ(l.id_at({0, 1}), corner);
}

// ---- erasing -----------------------------------------------------------------------

TEST(LivingErase, TheLastBlockOfABodyStaysAndTheLastOfALimbTakesTheLimb) {
  World w(R"({"palette": {"e": "#ffffff", "o": "#f2a65a", "k": "#4a4a58"},
              "things": [{"pos": [0, 0], "rows": ["o"],
                          "limbs": [{"rows": ["kk"], "at": [1, 0]}]}]})");
  std::int64_t thing = node_id(w.model.roots.at(0).get("node"));
  w.grab = Value::map({{"delete_tool", true}, {"slot", TRASH}});
  EXPECT_EQ(w.propose(-1, w.entry({0, 0}), {0, 0}, true), Value::map());

  w.install(w.propose(-1, w.entry({2, 0}), {2, 0}, true));
  EXPECT_EQ(w.block_count(), 2u);
  w.install(w.propose(-1, w.entry({1, 0}), {1, 0}, true));
  ASSERT_EQ(w.block_count(), 1u);
  // Without limbs the whole is its body again, under its own id.
  EXPECT_EQ(node_id(w.model.roots.at(0).get("node")), thing);
  EXPECT_EQ(w.propose(-1, Value(), {5, 5}, true), Value::map());
}

TEST(LivingErase, ABlockOfAFlatGroupLeavesTheRestUnderTheGroupsIdAndMotion) {
  World w(R"({"palette": {"e": "#ffffff", "y": "#f4c542"},
              "things": [{"pos": [0, 0], "rows": ["yyy"],
                          "motion": {"path": [[0, 0], [2, 0]], "period": 1}}]})");
  Value before = w.model.roots.at(0).get("node");
  w.grab = Value::map({{"delete_tool", true}});
  w.install(w.propose(-1, w.entry({1, 0}), {1, 0}, true));
  const Value& after = w.model.roots.at(0).get("node");
  EXPECT_EQ(node_id(after), node_id(before));
  EXPECT_EQ(after.get("motion"), before.get("motion"));
  EXPECT_EQ(w.block_count(), 2u);
  EXPECT_TRUE(w.block_at({1, 0}).is_empty());
}

// ---- recording ---------------------------------------------------------------------

TEST(LivingRecord, TheRecordKeyMarksTheMeantNodeAndADragMovesItsTwinsMirrored) {
  World w(CREATURE);
  w.install(w.drop_key(w.mirror_slot(), {3, 0}));
  std::int64_t arm = w.id_at({3, 0});
  EXPECT_EQ(w.drop_key(w.given - 1, {3, 0}), Value::map({{"op", "record"}, {"target", arm}}));
  EXPECT_EQ(w.drop_key(w.given - 1, {5, 5}), Value::map());

  w.context.set("recording", arm);
  Value plan = w.drag({3, 0}, {3.5, -0.5});
  EXPECT_EQ(plan.get("focus"), Value(0));
  w.install(plan);
  EXPECT_EQ(w.id_at({3.5, -0.5}), arm);
  EXPECT_FALSE(w.block_at({-1.5, -0.5}).is_empty());
  EXPECT_EQ(w.block_count(), 8u);
}

// ---- keeping apart -----------------------------------------------------------------

// Two things side by side; the second at x, with a motion when `path` is given. The first
// is a row of three at 0 to 2, or a block with a moving arm when `arm` is given.
std::string pair_of_things(double x, std::string_view path, std::string_view arm = "") {
  std::string first = arm.empty() ? R"({"pos": [0, 0], "rows": ["ggg"]})"
                                  : R"({"pos": [0, 0], "rows": ["g"], "limbs": [{"rows": ["r"],
                                       "at": [1, 0], "motion": {"path": )" +
                                        std::string(arm) + R"(, "period": 1}}]})";
  std::string second = R"({"pos": [)" + std::to_string(x) + R"(, 0], "rows": ["o"])";
  if (!path.empty()) second += R"(, "motion": {"path": )" + std::string(path) + R"(, "period": 1})";
  return R"({"palette": {"e": "#ffffff", "g": "#6cc36a", "o": "#f2a65a", "r": "#e3655b"},
             "things": [)" +
         first + ", " + second + "}]}";
}

TEST(LivingApart, AMovingBlockClaimsTheBoxItSweeps) {
  struct Case {
    const char* what;
    double x;
    std::string_view path, arm;
    bool apart;
  } cases[] = {
      {"still, a cell apart", 4, "", "", true},
      {"still, touching", 3, "", "", true},
      {"still, overlapping", 2.5, "", "", false},
      {"moving up to the row's side", 5, "[[0, 0], [-2, 0]]", "", true},
      {"moving into the row", 5, "[[0, 0], [-2.5, 0]]", "", false},
      {"moving over it and away", 5, "[[0, 0], [1, -3], [-5, 0], [0, 3]]", "", false},
      // The arm moves by half its path and the body by half the other way.
      {"beside a body that backs away from its arm", -2, "", "[[0, 0], [2, 0]]", true},
      {"within the body's half of the path", -1.9, "", "[[0, 0], [2, 0]]", false},
      {"beyond the arm's half", 3, "", "[[0, 0], [2, 0]]", true},
      {"within the arm's half", 2.9, "", "[[0, 0], [2, 0]]", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w(pair_of_things(k.x, k.path, k.arm));
    ASSERT_EQ(w.model.roots.size(), 2u);
    EXPECT_EQ(Living::apart(w.model.roots.at(0), w.model.roots.at(1)), k.apart);
    EXPECT_EQ(Living::apart(w.model.roots.at(1), w.model.roots.at(0)), k.apart);
  }
}

// Growing, dragging, placing and setting moving each leave every two things apart: what
// would bring them together is refused, whether they meet at rest or while they move.
TEST(LivingApart, NoRuleBringsTwoThingsTogether) {
  constexpr std::string_view NEIGHBOURS = R"({
    "palette": {"e": "#ffffff", "o": "#f2a65a", "r": "#e3655b", "g": "#6cc36a"},
    "things": [
      {"pos": [0, 0], "rows": ["ooo", "ooo"], "limbs": [{"rows": ["r"], "at": [3, 0]}]},
      {"pos": [-3, 0], "rows": ["g"], "motion": {"path": [[0, 0], [1.5, 0]], "period": 1}},
      {"pos": [8, 0], "rows": ["gg"]}
    ]
  })";
  World w(NEIGHBOURS);
  // The arm's mirrored twin would stand at (-1, 0), where the green block moves to.
  EXPECT_EQ(w.drop_key(w.mirror_slot(), {3, 0}), Value::map());
  Counter counter{w.model.next_id};
  EXPECT_FALSE(Living::applied(w.model, w.model.roots, w.id_at({3, 0}), w.keys.get(w.mirror_slot()),
                               counter, w.clock));
  // Dropped onto the green pair, or where the moving block passes: refused.
  EXPECT_EQ(w.drag({3, 0}, {8.5, 0}), Value::map());
  EXPECT_EQ(w.drag({3, 0}, {-2.2, 3.4}).get("op"), Value("world")) << "clear of everyone";
  EXPECT_EQ(w.drag({8, 0}, {-2, 0}), Value::map());
  // A block grown on the moving green block, which would then swing into the body, and a
  // kept copy over the body.
  EXPECT_EQ(w.drop_key(w.paint_slot("o"), {-2, -0.2}), Value::map());
  w.keys.set(w.given, w.model.roots.at(2).get("node"));
  EXPECT_EQ(w.drop_key(w.given, {1.5, 0.5}), Value::map());
  EXPECT_EQ(w.drop_key(w.given, {1.5, 5}).get("op"), Value("world"));
  // A motion that would carry the green pair into the body.
  w.keys.set(
      w.given,
      Value::map({{"id", 900},
                  {"motion",
                   Value::map({{"path", Value::list({Value::list({0, 0}), Value::list({-5, 0})})},
                               {"period", 1.0}})}}));
  EXPECT_EQ(w.drop_key(w.given, {8, 0}), Value::map());

  // Without the moving block, the twin grows at (-1, 0).
  World clear(R"({"palette": {"e": "#ffffff", "o": "#f2a65a", "r": "#e3655b", "g": "#6cc36a"},
    "things": [{"pos": [0, 0], "rows": ["ooo", "ooo"], "limbs": [{"rows": ["r"], "at": [3, 0]}]},
               {"pos": [-3, 0], "rows": ["g"]}]})");
  clear.install(clear.drop_key(clear.mirror_slot(), {3, 0}));
  EXPECT_FALSE(clear.block_at({-1, 0}).is_empty());
}

// A world whose things already meet (an older file) keeps working: what does not bring
// two more things together is not refused.
TEST(LivingApart, ThingsThatAlreadyMeetMayGoOnMeeting) {
  World w(pair_of_things(2.5, ""));
  ASSERT_FALSE(Living::apart(w.model.roots.at(0), w.model.roots.at(1)));
  EXPECT_EQ(w.drop_key(w.paint_slot("r"), {0, 0}).get("op"), Value("world"));
  EXPECT_EQ(w.drag({2.5, 0}, {2.4, 0.1}).get("op"), Value("world"));
}

// A recorded path is checked as any other motion: one that would carry the thing into
// another is not set, and nothing of the recording is kept.
TEST(LivingApart, ARecordedMotionThatWouldMeetAnotherThingIsRefused) {
  World w(pair_of_things(6, ""));
  std::int64_t orange = w.id_at({6, 0});
  w.context.set("recording", orange);
  auto record = [&](Value path) {
    Admission admission(w.clock);
    w.press({6, 0});
    admission.prepare(w.model, w.keys, w.grab, w.gesture_context({6, 0}), -1, Value(), {6, 0}, true,
                      false);
    // The world keeps no motion key: the range of slots for one is empty.
    return admission.consume(w.model, w.keys, Recording{orange, std::move(path), 1.0, 0, 0});
  };
  EXPECT_FALSE(record(Value::list({Value::list({0, 0}), Value::list({-4, 0})})).accepted());
  Accepted done = record(Value::list({Value::list({0, 0}), Value::list({0, -3})}));
  ASSERT_TRUE(done.accepted());
  ASSERT_TRUE(done.model.has_value());
  EXPECT_TRUE(done.model->roots.at(1).get("node").has("motion"));
}

// ---- kept things -------------------------------------------------------------------

TEST(LivingKept, AKeptThingWithATwinLimbFollowsARepaintOfItsFamily) {
  World w(CREATURE);
  w.install(w.drop_key(w.mirror_slot(), {3, 0}));
  w.press({0, 0});
  Value plan = w.propose(w.given, Value(), {}, false);
  w.keys.set(w.given, plan.get("definition"));

  Counter still{w.model.next_id};
  EXPECT_EQ(Living::kept(w.model, w.keys, still), w.keys);
  EXPECT_EQ(still.next, w.model.next_id);

  w.install(w.drop_key(w.paint_slot("b"), {3, 0}));
  Counter counter{w.model.next_id};
  Value keys = Living::kept(w.model, w.keys, counter);
  Color blue = w.palette.get("b").get("color").as_color();
  const Value& key = keys.get(w.given);
  std::int64_t painted = 0;
  for (const Value& b : blocks(key).items())
    if (b.get("node").get("color").as_color().b == blue.b) ++painted;
  EXPECT_EQ(painted, 2);
  EXPECT_GT(counter.next, w.model.next_id);
  // The other keys are the same records.
  EXPECT_EQ(keys.get(std::int64_t{0}), w.keys.get(std::int64_t{0}));
  EXPECT_EQ(Living::look(key), Living::look(w.model.roots.at(0).get("node")));
}

TEST(LivingKept, TheAdmissionsCommitOfAWorldChangeKeepsTheTrayInLine) {
  World w(CREATURE);
  w.install(w.drop_key(w.mirror_slot(), {3, 0}));
  w.keys.set(w.given, w.model.roots.at(0).get("node"));
  Admission admission(w.clock);
  w.hold_key(w.paint_slot("b"));
  admission.prepare(w.model, w.keys, w.grab, w.gesture_context({}), -1, w.entry({3, 0}), {3, 0},
                    true, false);
  Accepted done = admission.consume(w.model, w.keys);
  ASSERT_TRUE(done.accepted());
  ASSERT_TRUE(done.model.has_value());
  const Value& key = done.keys.get(w.given);
  EXPECT_EQ(Living::look(key), Living::look(done.model->roots.at(0).get("node")));
  EXPECT_NE(Living::look(key), Living::look(w.keys.get(w.given)));
  EXPECT_TRUE(model_invariants(*done.model));
  // The ids the tray's new copies drew are counted in the model's next id.
  for (const Value& b : blocks(key).items()) EXPECT_LT(node_id(b.get("node")), done.model->next_id);
}

TEST(LivingKept, LookIgnoresPoseAndIdsButSeesColours) {
  World w(CREATURE);
  const Value& thing = w.model.roots.at(0).get("node");
  Counter counter{w.model.next_id};
  EXPECT_EQ(Living::look(thing), Living::look(turned(instantiate(thing, counter), 1, true)));
  Value repainted = swapped(thing, w.id_at({3, 0}),
                            w.block_at({3, 0}).with("color", w.palette.get("b").get("color")));
  EXPECT_NE(Living::look(thing), Living::look(repainted));
}

}  // namespace
}  // namespace tabrilo
