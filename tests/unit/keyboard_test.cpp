// The keyboard hand over a real view: the focus ring, a join carried by the arrow keys that
// previews and commits as the pointer's drag does, what is said, and reduced motion.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "surface/view/focus.h"
#include "surface/view/rects.h"

namespace tabrilo {
namespace {

using frame_fixture::Game;

KeyPress press(std::string key, bool shift = false) {
  KeyPress k;
  k.key = std::move(key);
  k.shift = shift;
  return k;
}

// Tab and the arrows until the focus is on this thing; false when it is never reached.
bool focus_on(Game& g, const std::string& id) {
  for (int i = 0; i < 60; ++i) {
    if (g->focus == id) return true;
    std::optional<Focusable> now = focused_thing(*g);
    std::vector<Focusable> all = focusables(*g);
    bool region_has = now && std::any_of(all.begin(), all.end(), [&](const Focusable& f) {
                        return f.region == now->region && f.id == id;
                      });
    g->key(press(region_has ? "ArrowRight" : "Tab"));
  }
  return false;
}

std::string body_id(Game& g, Vec2 table_point) {
  Value b = g->hit(g->screen(table_point));
  return "body:" + std::to_string(b.get("node").get("id").as_int());
}

TEST(Keyboard, TheFocusedThingHasARingAndIsNamed) {
  Game g;
  g.enter("addition");
  EXPECT_TRUE(g->key(press("Tab")));
  std::optional<Focusable> first = focused_thing(*g);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->region, Region::bar);
  ASSERT_TRUE(focus_on(g, body_id(g, {-1.5, 0})));
  EXPECT_EQ(g->spoken, "a block of 1");
  const auto& calls = g.draw();
  Rect ring = grown(focused_thing(*g)->rect, 4);
  bool drawn = std::any_of(calls.begin(), calls.end(), [&](const DrawCall& c) {
    return c.op == "stroke_rounded" && std::abs(c.rect.x - ring.x) < 0.5 &&
           std::abs(c.rect.w - ring.w) < 0.5 && std::abs(c.color.b - FOCUS_RING.b) < 1e-6 &&
           std::abs(c.color.r - FOCUS_RING.r) < 1e-6;
  });
  EXPECT_TRUE(drawn);
}

TEST(Keyboard, ArrowsCarryABlockOntoAnotherAndTheJoinIsTheDragsJoin) {
  Game g;
  g.enter("addition");
  ASSERT_TRUE(focus_on(g, body_id(g, {1.5, 0})));
  EXPECT_TRUE(g->key(press(" ")));
  EXPECT_EQ(g->finger, KEYBOARD_ID);
  // Three blocks left: from 1.5 to -1.5, over the other block.
  for (int i = 0; i < 3; ++i) g->key(press("ArrowLeft"));
  EXPECT_EQ(g->preview.get("op").as_string(), "contact");
  EXPECT_TRUE(g->key(press("Enter")));
  EXPECT_EQ(g->finger, -1);
  ASSERT_EQ(g->model().roots.size(), 1u);
  EXPECT_EQ(g->spoken, "1 plus 1 makes 2");
  // Escape puts a carried thing back.
  ASSERT_TRUE(focus_on(g, "body:" + std::to_string(node_id(g->model().roots.at(0).get("node")))));
  g->key(press(" "));
  g->key(press("ArrowDown"));
  g->key(press("Escape"));
  EXPECT_EQ(g->finger, -1);
  EXPECT_EQ(g->past().size(), 1u);
}

TEST(Keyboard, ReducedMotionShortensTheDecorationsOnly) {
  Game g;
  g->session->reduced_motion = true;
  g->session->save();
  Game again;
  again.storage = g.storage;
  ToyStart start = make_toy(again.platform, again.caches);
  ASSERT_TRUE(start.ok());
  start.toy->resize({1300, 800});
  start.toy->ready();
  EXPECT_TRUE(start.toy->reduced_motion);
  // Joining the two blocks of "1 + 1" makes a result without its burst.
  start.toy->session->enter("addition");
  start.toy->layout();
  Vec2 from = start.toy->screen({1.5, 0}), to = start.toy->screen({-1.5, 0});
  start.toy->pointing(PointerPhase::down, MOUSE_ID, from);
  for (int i = 1; i <= 8; ++i)
    start.toy->pointing(PointerPhase::move, MOUSE_ID,
                        {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  start.toy->pointing(PointerPhase::up, MOUSE_ID, to);
  EXPECT_EQ(start.toy->model().roots.size(), 1u);
  EXPECT_EQ(start.toy->arrival, 0);
  EXPECT_FALSE(Game().toy->reduced_motion);  // off by default
}

}  // namespace
}  // namespace tabrilo
