// What the table shows of a gesture in progress, over a real view with real pointer
// moves: the face a carried block or key would join lit and the join's seam drawn where
// it would stand, the refusal mark under the finger exactly when a release would be
// refused, and the path a path key is drawing.
#include "surface/drawing/table_preview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame_fixture.h"
#include "surface/drawing/render.h"

namespace tabrilo {
namespace {

using namespace frame_fixture;

// Presses at `from` and moves to `to` in eight steps, without releasing.
void carry(Game& g, Vec2 from, Vec2 to) {
  g->pointing(PointerPhase::down, MOUSE_ID, from);
  for (int i = 1; i <= 8; ++i)
    g->pointing(PointerPhase::move, MOUSE_ID,
                {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
}

// The body of the root with this id as drawn now.
Body body_of_root(Game& g, std::int64_t root) {
  for (const Value& b : g->geometry.items())
    if (b.get("root").as_int() == root) return body_of(b);
  return {};
}

bool is_ghost_disc(const DrawCall& c) {
  return c.op == "fill_disc" && same_color(c.color, SEAM_LIVE) && std::abs(c.color.a - 0.55) < 1e-9;
}

TEST(TablePreview, AJoinLightsTheFaceItMeetsAndDrawsItsSeamWhereItWillStand) {
  Game g;
  g.enter("addition");
  std::int64_t left = node_id(g->model().roots.at(0).get("node"));
  std::int64_t right = node_id(g->model().roots.at(1).get("node"));
  Rect target = g->rect(body_value(body_of_root(g, right)));
  // The left block carried to just short of the right one's left face.
  carry(g, g->screen({-1.5, 0}), g->screen({0.3, 0}));
  ASSERT_EQ(g->preview.get("target").as_int(), right);
  std::vector<Body> present;
  for (const Value& b : g->geometry.items()) present.push_back(body_of(b));
  Drawing d{g.canvas, g->model(), g->materials, *g->styles, g->layouts};
  d.look.scale_px = g->scale_px;
  d.look.origin = g->origin;
  JoinSite site = join_site(*g, d, present);
  ASSERT_EQ(site.lit.size(), 1u);
  EXPECT_EQ(site.lit[0].root, right);
  ASSERT_EQ(site.ghosts.size(), 1u);
  EXPECT_EQ(symbol(site.ghosts[0].node), "+");
  // The seam will stand on the target's left face, at its middle.
  Vec2 at = center_of(screen_rect(d, site.ghosts[0]));
  EXPECT_NEAR(at.x, target.x, 0.5 * GAP * g->scale_px);
  EXPECT_NEAR(at.y, target.y + target.h / 2, 1e-6);

  const auto& calls = g.draw();
  long ghost = first(calls, is_ghost_disc);
  ASSERT_GE(ghost, 0);
  EXPECT_NEAR(spot(calls[std::size_t(ghost)]).x, at.x, 1e-6);
  EXPECT_GE(count(calls,
                  [&](const DrawCall& c) {
                    return c.op == "fill_rounded" && same_color(c.color, WHITE) &&
                           c.color.a < 0.5 && std::abs(c.rect.x - target.x) < 1e-6;
                  }),
            1);
  // The carried block is drawn over the join site, in the hand.
  long carried = -1;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (texture_is("block.png")(calls[i]) && within(calls[i].rect, g->pointer)) carried = long(i);
  EXPECT_GT(carried, ghost);
  (void)left;

  // Carried far from it, nothing is joined and nothing lit.
  g->pointing(PointerPhase::move, MOUSE_ID, g->screen({-1.5, 2.2}));
  EXPECT_FALSE(g->preview.has("target"));
  EXPECT_EQ(count(g.draw(), is_ghost_disc), 0);
}

TEST(TablePreview, AKeyCarriedToABlocksFaceShowsItsOwnSeamThereAndLightsTheBlock) {
  Game g;
  g.enter("sandbox");
  std::int64_t plus = -1;
  for (const MapEntry& e : g->keys().entries())
    if (is_operator(e.value) && symbol(e.value) == "+") plus = e.key.as_int();
  ASSERT_GE(plus, 0);
  // A 3 from the tray on the table, as a player puts it there.
  carry(g, middle(g->slots[3]), g->screen({-1.5, 0}));
  g->pointing(PointerPhase::up, MOUSE_ID, g->screen({-1.5, 0}));
  ASSERT_EQ(g->model().roots.size(), 1u);
  std::int64_t block = node_id(g->model().roots.at(0).get("node"));
  Rect face = g->rect(body_value(body_of_root(g, block)));
  carry(g, middle(g->slots[std::size_t(plus)]),
        {face.x + face.w + 0.15 * g->scale_px, face.y + face.h / 2});
  ASSERT_EQ(g->preview.get("target").as_int(), block) << g->preview.get("op").as_string();
  const auto& calls = g.draw();
  long ghost = first(calls, is_ghost_disc);
  ASSERT_GE(ghost, 0);
  Vec2 at = spot(calls[std::size_t(ghost)]);
  EXPECT_NEAR(at.x, face.x + face.w, 0.5 * GAP * g->scale_px);
  EXPECT_NEAR(at.y, face.y + face.h / 2, 0.5 * GAP * g->scale_px);
}

TEST(TablePreview, TheRefusalMarkShowsUnderTheFingerExactlyWhenAReleaseWouldBeRefused) {
  Game g;
  g.enter("addition");
  // The mark stands on the finger, moved in just enough to show whole at the window's edge.
  auto mark_at_pointer = [&] {
    return count(g.draw(), [&](const DrawCall& c) {
      return c.op == "draw_arc" && c.color.r > 0.8 && c.color.g < 0.4 &&
             std::hypot(spot(c).x - g->pointer.x, spot(c).y - g->pointer.y) < c.radius + c.width;
    });
  };
  struct Case {
    const char* where;
    Vec2 to;
  } cases[] = {
      {"over the dock's panels", middle(g->context[1])},
      {"over the top bar", {g->size.x / 2, 20}},
      {"on a free spot of the table", g->screen({-1.5, 2.2})},
      {"beside the other block", g->screen({0.3, 0})},
  };
  for (const Case& k : cases) {
    carry(g, g->screen({-1.5, 0}), k.to);
    bool ahead = refusal_ahead(*g);
    EXPECT_EQ(mark_at_pointer() > 0, ahead) << k.where;
    // What the mark said is what the release does.
    g->pointing(PointerPhase::up, MOUSE_ID, k.to);
    EXPECT_EQ(g->refused.x >= 0, ahead) << k.where;
    if (g->past().size() > 0) g->history_step(true);
  }
  // Over the panels and the top bar a release is refused; on the table it is not.
  carry(g, g->screen({-1.5, 0}), middle(g->context[1]));
  EXPECT_TRUE(refusal_ahead(*g));
  g->pointing(PointerPhase::move, MOUSE_ID, g->screen({-1.5, 2.2}));
  EXPECT_FALSE(refusal_ahead(*g));
  g->pointing(PointerPhase::cancel, MOUSE_ID, g->pointer);
  // Nothing carried: no mark.
  EXPECT_FALSE(refusal_ahead(*g));
}

TEST(TablePreview, APathBeingDrawnShowsItsStrokeOnTheTable) {
  Game g;
  g.enter("sandbox");
  std::int64_t path = -1;
  for (const MapEntry& e : g->keys().entries())
    if (e.value.get("shape").as_string() == "path") path = e.key.as_int();
  ASSERT_GE(path, 0);
  g->selected_key = path;
  g->pointing(PointerPhase::down, MOUSE_ID, g->screen({-2, 1}));
  for (double x : {-1.5, -1.0, 0.0, 1.0})
    g->pointing(PointerPhase::move, MOUSE_ID, g->screen({x, 1}));
  std::vector<Vec2> at = stroke_points(*g);
  ASSERT_EQ(at.size(), 4u);
  for (std::size_t i = 0; i < at.size(); ++i) {
    Vec2 cell = g->screen({-2.0 + double(i), 1});
    EXPECT_NEAR(at[i].x, cell.x, 1e-6);
    EXPECT_NEAR(at[i].y, cell.y, 1e-6);
  }
  const auto& calls = g.draw();
  long band = first(calls, [&](const DrawCall& c) {
    return c.op == "draw_polyline" && c.points.size() == at.size() && c.color.a < 0.6 &&
           std::abs(c.width - 0.5 * g->scale_px) < 1e-9;
  });
  ASSERT_GE(band, 0);
  EXPECT_TRUE(within(g->board, calls[std::size_t(band)].points.front()));
}

}  // namespace
}  // namespace tabrilo
