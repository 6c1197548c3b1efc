// The shared shapes and glyphs: rail segments, surface shapes, the goal flag, the glyph
// buttons, and the hint's arrow and hand, asserted on the recording canvas.
#include "surface/drawing/shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/relation.h"
#include "platform/headless/recording_canvas.h"

namespace tabrilo {
namespace {

// Runs each drawing helper against a fresh RecordingCanvas and reads back what it drew, by call
// name and in call order. Because the checks index into those recorded lists, reordering strokes
// in a helper can fail a test even when the picture looks unchanged. Most coordinates are compared
// within 1e-9, and colours go through a channel-by-channel comparison with the same tolerance.
// Where a count is asserted first, a wrong one ends the test before an index runs past the list.
bool same(Color a, Color b) {
  return std::abs(a.r - b.r) < 1e-9 && std::abs(a.g - b.g) < 1e-9 && std::abs(a.b - b.b) < 1e-9 &&
         std::abs(a.a - b.a) < 1e-9;
}

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(Shapes, TrackIsTheNearestWholeNumberOfSegments) {
  // The count rounds to nearest, with a half going up: 100/30 = 3.33 gives 3 and 100/40 = 2.5
  // gives 3. A positive side gives at least one segment, even for 10/30 or a run of no length,
  // while a side of 0 gives none.
  struct Case {
    double from, to, side;
    std::size_t count;
  } cases[] = {{0, 100, 30, 3}, {0, 100, 40, 3}, {0, 10, 30, 1}, {50, 50, 30, 1}, {0, 0, 0, 0}};
  for (const Case& k : cases) {
    RecordingCanvas c;
    track(c, k.from, k.to, 200, k.side);
    std::vector<DrawCall> t = c.calls_of("draw_texture");
    ASSERT_EQ(t.size(), k.count) << k.to << " " << k.side;
    if (k.count == 0) continue;
    EXPECT_EQ(t[0].text, "materials/track.png");
    EXPECT_NEAR(t[0].rect.x, k.from, 1e-9);
    // Three segments of 30 would end at 90, so this fails unless the run is fitted to both of its
    // ends.
    EXPECT_NEAR(t.back().rect.x + t.back().rect.w, k.to, 1e-9);
    EXPECT_NEAR(t[0].rect.y, 200 - k.side / 2, 1e-9);
    EXPECT_NEAR(t[0].rect.h, k.side, 1e-9);
  }
}

TEST(Shapes, SurfaceShapePoints) {
  Rect r{0, 0, 100, 100};
  std::vector<Vec2> rect = shape_points(r, "rect", {});
  ASSERT_EQ(rect.size(), 4u);
  // The rectangle is 68 high in a square of 100, centred on 50, so it runs from 16 to 84.
  EXPECT_NEAR(rect[0].y, 16, 1e-9);
  EXPECT_NEAR(rect[2].y, 84, 1e-9);
  std::vector<Vec2> ellipse = shape_points(r, "ellipse", {});
  ASSERT_EQ(ellipse.size(), 40u);
  EXPECT_NEAR(ellipse[0].x, 50, 1e-9);  // starts at the top
  EXPECT_NEAR(ellipse[0].y, 50 - 36, 1e-9);
  EXPECT_NEAR(ellipse[10].x, 100, 1e-9);  // clockwise: a quarter on, the right end
  // A polygon's corner count is held between 3 and 12: 20 drops to 12, while 2, 1/2, -4 and even
  // 0/0 become 3.
  struct Case {
    Rational q;
    std::size_t corners;
  } cases[] = {{{20, 1}, 12}, {{2, 1}, 3}, {{1, 2}, 3}, {{5, 1}, 5}, {{0, 0}, 3}, {{-4, 1}, 3}};
  for (const Case& k : cases) {
    std::vector<Vec2> p = shape_points(r, "polygon", k.q);
    ASSERT_EQ(p.size(), k.corners) << k.q.n << "/" << k.q.d;
    for (Vec2 v : p) EXPECT_NEAR(distance(v, {50, 50}), 50, 1e-9);
  }
  // The outline closes on itself, 2 px wide, inside r shrunk by a pixel.
  RecordingCanvas c;
  shape_outline(c, r, "polygon", {4, 1}, WHITE, INK);
  std::vector<DrawCall> outline = c.calls_of("draw_polyline");
  ASSERT_EQ(outline.size(), 1u);
  // Four corners plus the first one repeated make five points; the fill below takes just the four.
  EXPECT_EQ(outline[0].points.size(), 5u);
  // With the top corner at y = 1, a stroke 2 wide covers 0 to 2 and stays inside r.
  EXPECT_NEAR(outline[0].points[0].y, 1, 1e-9);
  EXPECT_EQ(outline[0].width, 2);
  EXPECT_EQ(c.calls_of("fill_polygon")[0].points.size(), 4u);
}

TEST(Shapes, FlagStandsOnItsFootWithAPennantPointingRight) {
  RecordingCanvas c;
  flag_mark(c, {100, 200}, 40);
  std::vector<DrawCall> pole = c.calls_of("draw_line");
  ASSERT_EQ(pole.size(), 1u);
  EXPECT_NEAR(pole[0].points[0].y, 200, 1e-9);
  EXPECT_NEAR(pole[0].points[1].y, 160, 1e-9);
  std::vector<DrawCall> pennant = c.calls_of("fill_polygon");
  ASSERT_EQ(pennant.size(), 1u);
  EXPECT_TRUE(same(pennant[0].color, PENNANT));
  double right = 0;
  for (Vec2 p : pennant[0].points) right = std::max(right, p.x);
  EXPECT_NEAR(right, 100 + 0.55 * 40, 1e-9);
}

TEST(Shapes, HintArrowKeepsItsMarginsAndHasAnOpenHead) {
  RecordingCanvas c;
  hint_arrow(c, {0, 0}, {100, 0}, 10, 4);
  std::vector<DrawCall> dash = c.calls_of("draw_dashed_line");
  ASSERT_EQ(dash.size(), 1u);
  EXPECT_NEAR(dash[0].points[0].x, 10, 1e-9);
  EXPECT_NEAR(dash[0].points[1].x, 90, 1e-9);
  EXPECT_EQ(dash[0].width, 4);
  EXPECT_EQ(dash[0].start, 12);  // dashes three widths long
  std::vector<DrawCall> head = c.calls_of("draw_polyline");
  ASSERT_EQ(head.size(), 1u);
  ASSERT_EQ(head[0].points.size(), 3u);
  EXPECT_NEAR(head[0].points[1].x, 90, 1e-9);
  // Each barb runs back 4.3 widths and out 3 widths: at width 4 that is x = 72.8 and y = 12 on
  // either side.
  EXPECT_NEAR(head[0].points[0].x, 90 - 4.3 * 4, 1e-9);
  EXPECT_NEAR(std::abs(head[0].points[0].y), 3 * 4, 1e-9);
  EXPECT_NEAR(head[0].points[0].y, -head[0].points[2].y, 1e-9);
  // Too close: nothing at all.
  RecordingCanvas near;
  // Two margins of 10 need 20, more than the 19 between the points.
  hint_arrow(near, {0, 0}, {19, 0}, 10);
  EXPECT_EQ(near.calls().size(), 0u);
  // Even with no margin, coinciding points give the arrow no direction.
  hint_arrow(near, {5, 5}, {5, 5}, 0);
  EXPECT_EQ(near.calls().size(), 0u);
}

TEST(Shapes, HandIsOutlinedInInkThenFilledWithItsFingertipAtTheTip) {
  RecordingCanvas c;
  hand(c, {100, 100}, 10);
  std::vector<DrawCall> strokes = c.calls_of("draw_line");
  ASSERT_EQ(strokes.size(), 10u);
  // All five ink strokes come before the five fills, so stroke i pairs with i + 5. The ink is 2.2
  // wider, which leaves a rim of 1.1 on each side.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(same(strokes[i].color, INK));
    EXPECT_TRUE(same(strokes[i + 5].color, HAND_FILL));
    EXPECT_NEAR(strokes[i].width - strokes[i + 5].width, 0.22 * 10, 1e-9);
  }
  // The finger's round end reaches the tip: its centre line ends 0.45 u below it.
  EXPECT_NEAR(strokes[5].points[0].y, 100 + 4.5, 1e-9);
  EXPECT_NEAR(strokes[5].points[0].y - strokes[5].width / 2, 100, 1e-9);
  for (const DrawCall& s : strokes) EXPECT_GT(s.points[0].y, 100);
}

TEST(Shapes, GlyphButtons) {
  Styles styles;
  RecordingCanvas c;
  draw_home(c, styles, {12, 6, 62, 62});
  std::vector<DrawCall> house = c.calls_of("draw_polyline");
  ASSERT_EQ(house.size(), 2u);
  EXPECT_NEAR(house[0].points[2].x - house[0].points[0].x, 22, 1e-9);  // the roof
  EXPECT_NEAR(house[1].points[2].x - house[1].points[1].x, 14, 1e-9);  // the body
  EXPECT_TRUE(same(house[0].color, INK));

  for (bool enabled : {true, false}) {
    RecordingCanvas h;
    history_icon(h, styles, {0, 0, 62, 62}, true, enabled);
    std::vector<DrawCall> lines = h.calls_of("draw_polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(same(lines[0].color, enabled ? INK : EDGE));
    EXPECT_EQ(lines[0].width, 2.5);
    // Undo's head points left of the middle; redo's right.
    RecordingCanvas redo;
    history_icon(redo, styles, {0, 0, 62, 62}, false, enabled);
    EXPECT_LT(lines[1].points[1].x, 31);
    EXPECT_GT(redo.calls_of("draw_polyline")[1].points[1].x, 31);
  }

  RecordingCanvas bin;
  delete_icon(bin, {0, 0, 80, 60});
  for (const DrawCall& d : bin.calls()) {
    EXPECT_TRUE(same(d.color, BIN));
    EXPECT_NEAR(d.width, 2.25, 1e-9);  // 0.075 of half the smaller side, 30
    for (Vec2 p : d.points) {
      // The glyph stays within 15 px of the middle (40, 30), half of that same 30, with 0.1 of
      // slack.
      EXPECT_NEAR(p.x, 40, 15.1);
      EXPECT_NEAR(p.y, 30, 15.1);
    }
  }
  EXPECT_EQ(bin.count("draw_polyline") + bin.count("draw_line"), 5u);
}

}  // namespace
}  // namespace tabrilo
