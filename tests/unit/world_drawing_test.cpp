// The world's drawing over a real view: tints, eyes that blink and follow the pointer,
// things fitted into a rectangle, the looked-at thing and limb, twins lit together, the
// facts panels counting, and a few pixels of the sky, the ground and an eye on Cairo.
#include "surface/drawing/world_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "frame_fixture.h"
#include "living/living.h"
#include "platform/cairo/cairo_canvas.h"
#include "surface/drawing/render.h"

namespace tabrilo {
namespace {

using namespace frame_fixture;

// Checks the world's drawing mostly by recording draw calls and comparing their colours,
// rectangles and order, and at the end by reading pixels from Cairo. Creatures are built by
// creature(), put on the board by stand(), and picked by block id through entry() and
// select_block(). The tests then set the pointer, the grab or the counting flag on the view and
// draw again, so what they see depends on that shared view state. Single faces and things are
// drawn straight onto a canvas of their own, without a whole frame.
constexpr Color BLUE = hex_color("#5b8fd6");
constexpr Color RED = hex_color("#e3655b");

Value paint(std::int64_t id, Color c) { return Value::map({{"id", id}, {"color", c}}); }

// A tint of r, g and b tenths, each channel a rational in lowest terms.
Value channel(std::int64_t tenths) {
  // The divisor is taken from the absolute value, so the sign stays on the numerator and the
  // denominator is positive: -5 tenths gives k = 5 and the pair [-1, 2], and 2 tenths gives [1,
  // 5].
  std::int64_t k = std::gcd(tenths < 0 ? -tenths : tenths, std::int64_t(10));
  if (tenths == 0) return Value::list({std::int64_t(0), std::int64_t(1)});
  return Value::list({tenths / k, 10 / k});
}
Value tint(std::int64_t r, std::int64_t g, std::int64_t b) {
  return Value::list({channel(r), channel(g), channel(b)});
}

// A creature of a two-block blue body ("bb") and limbs, built as the world builds
// things; the limbs named in `twins` carry the twin number 7.
Value creature(const Value& limbs, const std::vector<std::size_t>& twins, Counter& counter) {
  // The keys are the letters used in the rows of the body and the limbs. Only "e" carries the eye
  // surface, so a block drawn from "b" or "r" has no eye.
  Value palette =
      Value::map({{"b", paint(0, BLUE)},
                  {"r", paint(1, RED)},
                  {"e", paint(2, hex_color("#fff4dc"))
                            .with("surface", Value::map({{"id", 0}, {"asset", "eye"}}))}});
  Value d = Value::map({{"rows", Value::list({"bb"})}, {"limbs", limbs}});
  Value whole = Living::made(d, palette, counter);
  Value parts = whole.get("parts");
  std::size_t limb = 0;
  // Part 0 is the body and is passed over. Parts whose node has a "law" are skipped without being
  // counted, so the numbers in `twins` follow the order of the limbs given, not the index in
  // `parts`.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const Value& p = parts.at(i);
    if (p.get("node").has("law")) continue;
    if (std::find(twins.begin(), twins.end(), limb) != twins.end())
      parts = parts.with_at(i, p.with("node", p.get("node").with("twin", 7)));
    ++limb;
  }
  return whole.with("parts", parts);
}

// The position counts in blocks from the body's first block. The body "bb" fills columns 0 and 1,
// so x = -1 and x = 2 touch it on either side and y = -1 is the row above.
Value limb(const char* row, double x, double y) {
  return Value::map({{"rows", Value::list({row})}, {"at", Value::list({x, y})}});
}

// The view in the world with these things as its only roots.
void stand(Game& g, Value things, std::int64_t next_id) {
  // The world is entered first and its roots are replaced afterwards. The refresh comes last
  // because entry() and the tests read the new blocks from g->geometry. Callers pass counter.next,
  // so ids handed out later do not collide with those of the things placed.
  g.enter("world");
  g->session->model.roots = std::move(things);
  g->session->model.next_id = next_id;
  // Saved, so that the state guard takes the board as the session's own.
  g->session->save();
  g->selected = 0;
  g->selected_part = Value::map();
  g->refresh();
}

// The standing-block entry of the block with this id.
Value entry(Game& g, std::int64_t id) {
  // An id with no standing block gives an empty map, so reading from the result answers fallbacks
  // instead of failing.
  for (const Value& e : g->geometry.items())
    if (node_id(e.get("node")) == id) return e;
  return Value::map();
}

// Root and block are set together, since the view keeps them apart: `selected` holds the id of the
// whole thing and `selected_part` the node of the single block.
void select_block(Game& g, std::int64_t id) {
  Value e = entry(g, id);
  g->selected = e.get("root").as_int();
  g->selected_part = e.get("node");
}

// The block tiles drawn inside r, as the texture calls that tint them.
std::vector<DrawCall> tiles_in(const std::vector<DrawCall>& calls, Rect r) {
  std::vector<DrawCall> out;
  for (const DrawCall& c : inside(calls, r))
    if (texture_is("block.png")(c)) out.push_back(c);
  return out;
}

// ---- blocks ------------------------------------------------------------------------

TEST(WorldBlocks, ShownAppliesTheTintsOfEnclosingNodesOutermostFirstThenItsOwn) {
  const Value block = paint(5, Color{0.5, 0.5, 0.5, 1});
  const Value plain = Value::map({{"id", 9}});
  struct Case {
    const char* what;
    Value g;
    Color expect;
  };
  // A tint adds tenths to each channel: red 0.5 with +1 becomes 0.6. The clamped row tells the
  // order apart: 0.5 + 0.9 stops at 1 and 1 - 0.5 gives 0.5, while inner first would give 0 and
  // then 0.9, and a plain sum would also give 0.9.
  for (const Case& c : std::vector<Case>{
           {"nothing tinted", Value::map({{"node", block}, {"within", Value::list()}}),
            Color{0.5, 0.5, 0.5, 1}},
           {"its own tint", Value::map({{"node", block.with("tint", tint(1, 0, -1))}}),
            Color{0.6, 0.5, 0.4, 1}},
           {"an enclosing tint and its own",
            Value::map({{"node", block.with("tint", tint(1, 0, 0))},
                        {"within", Value::list({Value::map({{"id", 1}, {"tint", tint(0, 2, 0)}}),
                                                Value::map({{"id", 2}})})}}),
            Color{0.6, 0.7, 0.5, 1}},
           // Clamped at each step: the outer tint saturates before the inner one pulls back.
           {"clamped outermost first",
            Value::map(
                {{"node", block},
                 {"within", Value::list({Value::map({{"id", 1}, {"tint", tint(9, 0, 0)}}),
                                         Value::map({{"id", 2}, {"tint", tint(-5, 0, 0)}})})}}),
            Color{0.5, 0.5, 0.5, 1}},
           {"no colour takes the world's default",
            Value::map({{"node", plain.with("tint", tint(0, 0, 0))}}), WORLD_BLOCK},
       }) {
    Value n = shown(c.g);
    // The fallback matters only in the last row, where neither the block nor an enclosing node
    // gives a colour.
    EXPECT_TRUE(same_color(n.get("color").as_color(WORLD_BLOCK), c.expect)) << c.what;
    EXPECT_EQ(node_id(n), node_id(c.g.get("node"))) << c.what;
  }
  // Untinted, the very block comes back.
  EXPECT_EQ(shown(Value::map({{"node", plain}})), plain);
}

TEST(WorldBlocks, EachEyeIsShutForAnEighthOfASecondEveryFourPointTwoSeconds) {
  struct Case {
    double seconds;
    std::int64_t id;
    bool shut;
  };
  // The rows fit a phase of seconds + 0.01 * id, wrapped at 4.2 and shut below 0.13. Block 10 at
  // 4.15 s is at 4.25, which wraps to 0.05 and is shut. Block 13 at the start is exactly at 0.13
  // and already open.
  for (const Case& c : std::vector<Case>{{0, 0, true},
                                         {0.12, 0, true},
                                         {0.14, 0, false},
                                         {2.0, 0, false},
                                         {4.25, 0, true},
                                         {0, 13, false},
                                         {4.15, 10, true},
                                         {4.1, 1, false}})
    EXPECT_EQ(eye_shut(c.seconds, c.id), c.shut) << c.seconds << " s, block " << c.id;
}

// The discs are meaningful only when `open` is true; otherwise no white disc was found and `white`
// stays as constructed.
struct Eye {
  DrawCall white, pupil;
  bool open = false;
};

// The eye of one block face drawn alone in r.
Eye face_eye(Game& g, Rect r, const Value& n, std::vector<DrawCall>* all = nullptr) {
  // A fresh canvas for each call keeps earlier faces out of the search below. The first white disc
  // is taken as the eye and later ones are ignored, while the last ink disc is taken as the pupil.
  RecordingCanvas canvas;
  Drawing d(canvas, g->model(), g->materials, *g->styles, g->layouts);
  block_face(*g, d, r, n);
  Eye out;
  for (const DrawCall& c : canvas.calls())
    if (c.op == "fill_disc" && same_color(c.color, WHITE) && !out.open) {
      out.white = c;
      out.open = true;
    } else if (c.op == "fill_disc" && same_color(c.color, INK)) {
      out.pupil = c;
    }
  if (all) *all = canvas.calls();
  return out;
}

TEST(WorldBlocks, AnOpenEyeSitsAboveTheMiddleAndItsPupilFollowsThePointer) {
  Game g;
  g.enter("world");
  g.clock.advance_frame();  // 1/60 s: the eye of block 20 is open (0.2 + 0.017 > 0.13)
  const Value eyed = paint(20, BLUE).with("surface", Value::map({{"id", 0}, {"asset", "eye"}}));
  const Rect r{100, 100, 100, 100};
  const double side = 97;  // the tile, 1.5 % inside each side
  const Vec2 mid{150, 150 - 0.04 * side};
  struct Case {
    const char* what;
    Vec2 pointer;
    Vec2 pupil;
  };
  // The pupil moves towards the pointer by at most 0.13 * 97 = 12.61. The offset (3, 4) has length
  // 5, so there the pupil sits right on the pointer. With the pointer on the centre there is no
  // direction at all, and the pupil must stay put rather than come out as NaN.
  for (const Case& c : std::vector<Case>{
           {"far to the right", {900, mid.y}, {mid.x + 0.13 * side, mid.y}},
           {"far above", {mid.x, -500}, {mid.x, mid.y - 0.13 * side}},
           {"right beside it", {mid.x + 3, mid.y + 4}, {mid.x + 3, mid.y + 4}},
           {"on its centre", mid, mid},
       }) {
    g->pointer = c.pointer;
    Eye e = face_eye(g, r, eyed);
    // Stops here when no eye was drawn, since the rectangles below would then come from calls that
    // were never filled in.
    ASSERT_TRUE(e.open) << c.what;
    EXPECT_NEAR(e.white.rect.x + e.white.rect.w / 2, mid.x, 1e-6) << c.what;
    EXPECT_NEAR(e.white.rect.y + e.white.rect.h / 2, mid.y, 1e-6) << c.what;
    EXPECT_NEAR(e.white.radius, 0.33 * side, 1e-6) << c.what;
    // The radii are 32.01 and 16.49. At its furthest the pupil reaches 12.61 + 16.49 = 29.1 from
    // the centre, so it stays inside the white.
    EXPECT_NEAR(e.pupil.radius, 0.17 * side, 1e-6) << c.what;
    EXPECT_NEAR(e.pupil.rect.x + e.pupil.rect.w / 2, c.pupil.x, 1e-6) << c.what;
    EXPECT_NEAR(e.pupil.rect.y + e.pupil.rect.h / 2, c.pupil.y, 1e-6) << c.what;
  }
  // A block without the eye surface has none.
  EXPECT_FALSE(face_eye(g, r, paint(21, BLUE)).open);
}

TEST(WorldBlocks, AShutEyeIsAnInkBarAndTheLitFaceIsLighter) {
  Game g;
  g.enter("world");
  // At the start every block of id below 13 has its eye shut.
  const Value eyed = paint(3, BLUE).with("surface", Value::map({{"id", 0}, {"asset", "eye"}}));
  std::vector<DrawCall> calls;
  Eye e = face_eye(g, {0, 0, 100, 100}, eyed, &calls);
  EXPECT_FALSE(e.open);
  std::vector<DrawCall> bars;
  for (const DrawCall& c : calls)
    if (c.op == "draw_line" && same_color(c.color, INK)) bars.push_back(c);
  ASSERT_EQ(bars.size(), 1u);
  const double side = 97;
  EXPECT_NEAR(bars[0].width, 0.1 * side, 1e-6);
  // The bar's length counts half the line width at each end: 0.56 * 97 = 54.32 in all, so the end
  // points stand 54.32 - 9.7 = 44.62 apart.
  EXPECT_NEAR(std::abs(bars[0].points[1].x - bars[0].points[0].x) + bars[0].width, 0.56 * side,
              1e-6);
  EXPECT_NEAR(bars[0].points[0].y, 50 - 0.04 * side, 1e-6);

  RecordingCanvas plain, lit;
  Drawing dp(plain, g->model(), g->materials, *g->styles, g->layouts);
  Drawing dl(lit, g->model(), g->materials, *g->styles, g->layouts);
  // Block 30 has no eye surface, so each canvas gets a single texture call and the two differ only
  // by the lit flag.
  block_face(*g, dp, {0, 0, 100, 100}, paint(30, BLUE));
  block_face(*g, dl, {0, 0, 100, 100}, paint(30, BLUE), true);
  ASSERT_EQ(plain.calls_of("draw_texture").size(), 1u);
  ASSERT_EQ(lit.calls_of("draw_texture").size(), 1u);
  EXPECT_TRUE(same_color(plain.calls_of("draw_texture")[0].color, BLUE));
  EXPECT_TRUE(same_color(lit.calls_of("draw_texture")[0].color, lighten(BLUE, 0.22)));
  Rect t = plain.calls_of("draw_texture")[0].rect;
  // The tile is inset by 1.5 % of 100 on each side. The tolerances leave room for edges rounded to
  // whole pixels.
  EXPECT_NEAR(t.x, 1.5, 0.5);
  EXPECT_NEAR(t.w, 97, 1);
}

// ---- things ------------------------------------------------------------------------

TEST(WorldThings, AThingIsScaledToFitAndCentred) {
  Game g;
  g.enter("world");
  Counter counter{100};
  struct Case {
    const char* what;
    Value limbs;
    Rect r;
    double unit;
  };
  // The unit is the smallest of width / columns, height / rows and 0.62 of the smaller side. For
  // "bb" in 200 by 100 both divisions give 100, so the cap of 62 holds. Four columns give 200 / 4
  // = 50, below that cap, and three rows in a height of 90 give 30, below 55.8.
  for (const Case& c : std::vector<Case>{
           // "bb" alone: 0.62 of the smaller side caps it.
           {"a body of two blocks", Value::list(), {0, 0, 200, 100}, 62},
           // Four columns wide: the width decides.
           {"a body and two side limbs",
            Value::list({limb("r", -1, 0), limb("r", 2, 0)}),
            {0, 0, 200, 100},
            50},
           // Three rows tall: the height decides.
           {"a body with a head and a foot",
            Value::list({limb("r", 0, -1), limb("r", 0, 1)}),
            {0, 0, 300, 90},
            30},
       }) {
    Value n = creature(c.limbs, {}, counter);
    RecordingCanvas canvas;
    Drawing d(canvas, g->model(), g->materials, *g->styles, g->layouts);
    draw_thing(*g, d, c.r, n);
    std::vector<DrawCall> tiles = canvas.calls_of("draw_texture");
    // One tile for each block, and a hard stop on a mismatch because tiles[0] is read next.
    ASSERT_EQ(tiles.size(), blocks(n).size()) << c.what;
    Rect box = tiles[0].rect;
    double x1 = box.x + box.w, y1 = box.y + box.h;
    for (const DrawCall& t : tiles) {
      EXPECT_NEAR(t.rect.w, 0.97 * c.unit, 1) << c.what;
      box.x = std::min(box.x, t.rect.x);
      box.y = std::min(box.y, t.rect.y);
      x1 = std::max(x1, t.rect.x + t.rect.w);
      y1 = std::max(y1, t.rect.y + t.rect.h);
    }
    // Each tile is inset equally on both sides, so the middle of the box around the tiles is also
    // the middle of the thing.
    EXPECT_NEAR((box.x + x1) / 2, c.r.x + c.r.w / 2, 1) << c.what;
    EXPECT_NEAR((box.y + y1) / 2, c.r.y + c.r.h / 2, 1) << c.what;
  }
}

// ---- the looked-at list and the table ----------------------------------------------

TEST(WorldLooking, ABodyBlockMeansTheThingAndALimbBlockTheLimb) {
  Game g;
  Counter counter{1};
  Value whole = creature(Value::list({limb("rr", 2, 0)}), {}, counter);
  stand(g, Value::list({placed_node(whole, {0, 0})}), counter.next);
  // blocks() gives the body's cells first: 0 and 1 are "bb", and 2 and 3 are the limb "rr".
  Value cells = blocks(whole);
  std::int64_t body_block = node_id(cells.at(0).get("node"));
  std::int64_t limb_block = node_id(cells.at(2).get("node"));
  EXPECT_EQ(g->looked_at().size(), 0u);
  select_block(g, body_block);
  Value looked = g->looked_at();
  ASSERT_EQ(looked.size(), 1u);
  EXPECT_EQ(node_id(looked.at(0)), node_id(whole));
  select_block(g, limb_block);
  looked = g->looked_at();
  // The thing comes first and the limb second, and the limb is the whole part with its two blocks,
  // not just the block selected.
  ASSERT_EQ(looked.size(), 2u);
  EXPECT_EQ(node_id(looked.at(0)), node_id(whole));
  EXPECT_EQ(blocks(looked.at(1)).size(), 2u);
  // A selection that no longer stands in the world looks at nothing.
  g->selected_part = Value::map({{"id", 9999}});
  // `selected` still names the creature here, so the empty answer depends on the selected block
  // being looked up as well, not on the root alone.
  EXPECT_EQ(g->looked_at().size(), 0u);
}

TEST(WorldTable, SkyAboveGroundOverTheLowestSixthAndEveryBlockStanding) {
  Game g;
  g.enter("world");
  const std::vector<DrawCall>& calls = g.draw();
  Rect b = g->board;
  // The sky is recognised by its full board height and by having more blue than red, because the
  // recorded call carries no name. A search without a match must give a negative index for the
  // check below to notice it.
  long sky = first(calls, [&](const DrawCall& c) {
    return c.op == "fill_rounded" && std::abs(c.rect.h - b.h) < 1e-6 && c.color.b > c.color.r;
  });
  // The ground starts at 0.84 of the height and is 0.16 high, so it ends exactly at the bottom of
  // the board.
  long ground = first(calls, [&](const DrawCall& c) {
    return c.op == "fill_rounded" && std::abs(c.rect.y - (b.y + 0.84 * b.h)) < 1e-6 &&
           std::abs(c.rect.h - 0.16 * b.h) < 1e-6 && c.color.g > c.color.b;
  });
  EXPECT_GE(sky, 0);
  // Later calls paint over earlier ones, so the ground has to come after the sky to be visible.
  EXPECT_GT(ground, sky);
  EXPECT_EQ(tiles_in(calls, b).size(), g->geometry.size());
  // Nothing is selected: no facts panel is drawn.
  for (Rect r : g->context)
    EXPECT_EQ(count(inside(calls, r), [](const DrawCall&) { return true; }), 0);
}

TEST(WorldTable, AllCopiesOfTheLookedAtLimbLightUpTogetherWhileNoGestureRuns) {
  Game g;
  Counter counter{1};
  // Three single-block limbs of one family and one plain limb.
  Value whole =
      creature(Value::list({limb("r", -1, 0), limb("r", 2, 0), limb("r", 0, -1), limb("r", 1, -1)}),
               {0, 1, 2}, counter);
  stand(g, Value::list({placed_node(whole, {0, 0})}), counter.next);
  Value cells = blocks(whole);
  // Each call draws a new frame, so the count reflects the selection and grab set just before it.
  // Lightened blue is counted too, so that a body lit by mistake would show up.
  auto lit_count = [&] {
    long n = 0;
    for (const DrawCall& c : tiles_in(g.draw(), g->board))
      if (same_color(c.color, lighten(RED, 0.22)) || same_color(c.color, lighten(BLUE, 0.22))) ++n;
    return n;
  };
  EXPECT_EQ(lit_count(), 0);
  select_block(g, node_id(cells.at(0).get("node")));  // the body: the thing, no twin
  EXPECT_EQ(lit_count(), 0);
  select_block(g, node_id(cells.at(2).get("node")));  // one of the family
  // Cells 0 and 1 are the body, 2 to 4 the three twins and 5 the plain limb. Selecting one twin
  // lights all three.
  EXPECT_EQ(lit_count(), 3);
  // A press that has not moved yet already counts as a gesture and puts the lights out.
  g->grab = Value::map({{"start", Vec2{0, 0}}, {"moving", false}});
  EXPECT_EQ(lit_count(), 0);
  g->grab = Value::map();
  select_block(g, node_id(cells.at(5).get("node")));  // the plain limb
  EXPECT_EQ(lit_count(), 0);
}

TEST(WorldTable, ADraggedLimbFollowsThePointerAndTheRestStays) {
  Game g;
  Counter counter{1};
  Value whole = creature(Value::list({limb("rr", 2, 0)}), {}, counter);
  stand(g, Value::list({placed_node(whole, {0, 0})}), counter.next);
  Value cells = blocks(whole);
  std::vector<Rect> rest;
  // The resting rectangles are taken before the grab is set, as the positions to compare the
  // dragged drawing with.
  for (const Value& c : cells.items()) rest.push_back(g->rect(entry(g, node_id(c.get("node")))));
  Value pressed = entry(g, node_id(cells.at(3).get("node")));
  // The drag is the pointer's distance from this start, so every moved block must be shifted by
  // the same (-40, -130).
  Vec2 start = center_of(rest[3]);
  const Vec2 travel{-40, -130};
  g->grab = Value::map({{"entry", pressed}, {"start", start}, {"moving", true}});
  g->pointer = {start.x + travel.x, start.y + travel.y};
  auto tile_at = [&](const std::vector<DrawCall>& tiles, Rect r) {
    // The rectangle is shrunk by 1 % of its width on each side, so a tile centred on the border
    // with a neighbour is not taken for this block's tile.
    for (const DrawCall& t : tiles)
      if (within(grown(r, -0.01 * r.w), center_of(t.rect))) return true;
    return false;
  };
  std::vector<DrawCall> tiles = tiles_in(g.draw(), g->board);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    Rect moved{rest[i].x + travel.x, rest[i].y + travel.y, rest[i].w, rest[i].h};
    // Only block 3 is pressed, yet block 2 must travel too, since the limb moves as one. Checking
    // both the old and the new place also catches a limb that is drawn twice.
    bool limb_block = i >= 2;
    EXPECT_EQ(tile_at(tiles, rest[i]), !limb_block) << "block " << i;
    EXPECT_EQ(tile_at(tiles, moved), limb_block) << "block " << i;
  }
  // Pressed on the body, the whole thing goes.
  g->grab = g->grab.with("entry", entry(g, node_id(cells.at(0).get("node"))));
  tiles = tiles_in(g.draw(), g->board);
  for (Rect r : rest) EXPECT_TRUE(tile_at(tiles, {r.x + travel.x, r.y + travel.y, r.w, r.h}));
  // Not yet moving, everything stays.
  g->grab = g->grab.with("moving", false);
  // The grab still holds the body's entry and the pointer is still away from the start, so only
  // the `moving` flag keeps the creature in place.
  tiles = tiles_in(g.draw(), g->board);
  for (Rect r : rest) EXPECT_TRUE(tile_at(tiles, r));
}

// ---- the facts panels --------------------------------------------------------------

TEST(WorldFacts, PanelsShowTheThingAndLimbAndWithCountingTheirBlocksAndCopies) {
  struct Case {
    const char* what;
    std::vector<std::size_t> twins;
    bool counted;
    bool limb_selected;
    int panels;         // panels drawn, from the left
    const char* times;  // the third panel's text, "" for none
  };
  // The third panel needs three things at once: counting on, a limb selected and at least two
  // copies. One copy alone, or the whole thing selected, leaves it out even while counting.
  for (const Case& c : std::vector<Case>{
           {"a thing", {0, 1, 2}, false, false, 1, ""},
           {"a limb", {0, 1, 2}, false, true, 2, ""},
           {"three copies, counting", {0, 1, 2}, true, true, 3, "\u00d7 3"},
           {"two copies, counting", {0, 1}, true, true, 3, "\u00d7 2"},
           {"one copy, counting", {0}, true, true, 2, ""},
           {"no twin, counting", {}, true, true, 2, ""},
           {"the thing, counting", {0, 1, 2}, true, false, 1, ""},
       }) {
    Game g;
    Counter counter{1};
    Value whole = creature(Value::list({limb("rr", -2, 0), limb("rr", 2, 0), limb("rr", 0, -1)}),
                           c.twins, counter);
    stand(g, Value::list({placed_node(whole, {0, 0})}), counter.next);
    g->counted = c.counted;
    Value cells = blocks(whole);
    // Cell 2 is the first block of limb 0, which belongs to every twin list that is not empty, so
    // the selected limb is a twin whenever the row has any.
    select_block(g, node_id(cells.at(c.limb_selected ? 2 : 0).get("node")));
    const std::vector<DrawCall>& calls = g.draw();
    for (int i = 0; i < 3; ++i) {
      bool drawn = count(inside(calls, g->context[i]), [](const DrawCall&) { return true; }) > 0;
      EXPECT_EQ(drawn, i < c.panels) << c.what << ", panel " << i;
    }
    // Both texts are searched over the whole frame, so a count of the wrong number or outside the
    // third panel fails as well.
    EXPECT_EQ(count(calls, text_is("\u00d7 3")) + count(calls, text_is("\u00d7 2")),
              *c.times ? 1 : 0)
        << c.what;
    if (*c.times) {
      EXPECT_EQ(count(inside(calls, g->context[2]), text_is(c.times)), 1) << c.what;
    }
    // Counting puts the number of blocks beside each picture.
    EXPECT_EQ(count(inside(calls, g->context[0]), text_is("8")), c.counted ? 1 : 0) << c.what;
    if (c.limb_selected) {
      EXPECT_EQ(count(inside(calls, g->context[1]), text_is("2")), c.counted ? 1 : 0) << c.what;
    }
  }
}

TEST(WorldFacts, CountedPicturesKeepToTheLeftOfTheNumber) {
  Game g;
  Counter counter{1};
  Value whole = creature(Value::list({limb("rr", 2, 0)}), {}, counter);
  stand(g, Value::list({placed_node(whole, {0, 0})}), counter.next);
  select_block(g, node_id(blocks(whole).at(0).get("node")));
  g->counted = true;
  Rect r = g->context[0];
  // Pictures may fill the left 60 % of the panel, with one pixel allowed for rounding. The rest
  // belongs to the number.
  for (const DrawCall& t : tiles_in(g.draw(), r))
    EXPECT_LE(t.rect.x + t.rect.w, r.x + 0.6 * r.w + 1);
}

// ---- pixels ------------------------------------------------------------------------

TEST(WorldPixels, SkyGroundAndAnOpenEyeOnCairo) {
  Game g;
  Counter counter{1};
  Value whole = creature(Value::list({limb("e", 0, -1)}), {}, counter);
  stand(g, Value::list({placed_node(whole, {0, 0})}), counter.next);
  // The clock has to move on because at time 0 the eyes of low ids are shut and no white or pupil
  // would be painted.
  for (int i = 0; i < 30; ++i) g.clock.advance_frame();  // half a second: every eye is open
  // The eye limb is the only one, so its block follows the two of the body at index 2.
  std::int64_t eye_id = node_id(blocks(whole).at(2).get("node"));
  Rect er = g->rect(entry(g, eye_id));
  g->pointer = {er.x + er.w / 2, 2000};  // far below: the pupil looks down
  CairoCanvas canvas(g.assets, 1300, 800);
  draw_frame(*g, canvas);
  Rect b = g->board;
  // Sampled at 5 % and 95 % of the board's height, well to either side of the ground's edge at 84
  // %.
  Color sky = canvas.pixel(int(b.x + b.w / 2), int(b.y + 0.05 * b.h));
  Color ground = canvas.pixel(int(b.x + 20), int(b.y + 0.95 * b.h));
  EXPECT_GT(sky.b, sky.r + 0.1);
  EXPECT_GT(ground.g, ground.b + 0.1);
  // With a tile of 0.97 of the block, the lowered pupil reaches from about 0.04 above this centre
  // to 0.29 below it, in block widths. The white has a radius of 0.32, so the sample 0.25 above
  // lies in the white and clear of the pupil.
  Vec2 mid{er.x + er.w / 2, er.y + er.h / 2 - 0.04 * er.h};
  // Above the lowered pupil the white shows; below the centre the ink pupil.
  Color white = canvas.pixel(int(mid.x), int(mid.y - 0.25 * er.w));
  // The pupil's centre is lowered by 0.13 * 0.97, about 0.126 of the block, so this sample falls
  // almost on it, away from any blended edge.
  Color pupil = canvas.pixel(int(mid.x), int(mid.y + 0.13 * er.w));
  EXPECT_GT(luminance(white), 0.9);
  EXPECT_NEAR(pupil.r, INK.r, 0.03);
  EXPECT_NEAR(pupil.g, INK.g, 0.03);
  EXPECT_NEAR(pupil.b, INK.b, 0.03);
}

}  // namespace
}  // namespace tabrilo
