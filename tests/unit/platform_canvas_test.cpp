// The colour helpers, the affine transform and the recording canvas's transform stack.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/canvas.h"
#include "platform/headless/recording_canvas.h"

namespace tabrilo {
namespace {

// Compares each channel to within 1e-9, so rounding in the arithmetic passes. EXPECT rather than
// ASSERT lets one run report every channel that differs, with `what` naming the table row.
void expect_color(Color got, Color want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-9) << what;
  EXPECT_NEAR(got.g, want.g, 1e-9) << what;
  EXPECT_NEAR(got.b, want.b, 1e-9) << what;
  EXPECT_NEAR(got.a, want.a, 1e-9) << what;
}

// Lightening moves a channel toward 1 by the given share of what is left: 0.2 + 0.8 × 0.5 = 0.6.
// Darkening scales it: 0.2 × 0.74 = 0.148. Malformed hex gives opaque black.
TEST(Colour, HelpersMoveChannelsAsNamed) {
  Color c{0.2, 0.4, 1.0, 0.5};
  struct Case {
    const char* what;
    Color got, want;
  } cases[] = {
      {"lighten 0.5", lighten(c, 0.5), {0.6, 0.7, 1.0, 0.5}},
      {"lighten 0", lighten(c, 0), c},
      {"lighten 1 is white, alpha kept", lighten(c, 1), {1, 1, 1, 0.5}},
      {"darken 0.26", darken(c, 0.26), {0.148, 0.296, 0.74, 0.5}},
      {"darken 1 is black", darken(c, 1), {0, 0, 0, 0.5}},
      {"interpolate halfway",
       interpolate({0, 0, 0, 0}, {1, 0.5, 0.2, 1}, 0.5),
       {0.5, 0.25, 0.1, 0.5}},
      {"interpolate ends", interpolate(c, WHITE, 1), WHITE},
      {"hsv red", from_hsv(0, 1, 1), {1, 0, 0, 1}},
      {"hsv green", from_hsv(1.0 / 3, 1, 1), {0, 1, 0, 1}},
      {"hsv blue, half value", from_hsv(2.0 / 3, 1, 0.5), {0, 0, 0.5, 1}},
      {"hsv wraps past 1", from_hsv(1.5, 1, 1, 0.25), {0, 1, 1, 0.25}},
      {"hsv grey", from_hsv(0.7, 0, 0.6), {0.6, 0.6, 0.6, 1}},
      {"hex", hex_color("#26474e"), {0x26 / 255.0, 0x47 / 255.0, 0x4e / 255.0, 1}},
      {"hex with alpha, no hash", hex_color("ff000080"), {1, 0, 0, 128 / 255.0}},
      {"hex malformed", hex_color("#12345z"), {0, 0, 0, 1}},
      {"hex short", hex_color("#fff"), {0, 0, 0, 1}},
  };
  for (const Case& k : cases) expect_color(k.got, k.want, k.what);
}

TEST(Colour, HueRoundTripsThroughHsv) {
  for (double h : {0.0, 0.1, 0.3, 0.5, 0.62, 0.9}) {
    EXPECT_NEAR(hue_of(from_hsv(h, 0.8, 0.9)), h, 1e-9) << h;
  }
  // Equal channels hold no hue, so the answer is fixed at 0.
  EXPECT_EQ(hue_of({0.4, 0.4, 0.4, 1}), 0);
}

TEST(Affine, RotationTurnsClockwiseOnScreen) {
  // y grows downward, so a quarter turn takes +x to +y.
  Vec2 p = Affine::rotation(std::numbers::pi / 2).apply({1, 0});
  // The cosine of pi / 2 in doubles is tiny but not zero, hence a tolerance.
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
  // `after` applies its argument first: translate then scale differs from the reverse.
  Affine m = Affine::scaling(2, 3).after(Affine::translation(1, 1));
  // The origin moves to (1, 1) and is then scaled to (2, 3); the reverse order would give (1, 1).
  Vec2 q = m.apply({0, 0});
  EXPECT_DOUBLE_EQ(q.x, 2);
  EXPECT_DOUBLE_EQ(q.y, 3);
}

TEST(RecordingCanvas, KeepsEachCallWithTheTransformInForce) {
  RecordingCanvas c({200, 100});
  c.fill_rect({1, 2, 3, 4}, WHITE);
  c.save();
  c.translate(10, 20);
  c.scale(2, 2);
  c.fill_disc({1, 1}, 5, BLACK);
  c.restore();
  c.restore();  // unbalanced: ignored
  // Five code points in six bytes: the width of 30 expected below is 6 for each, where counting
  // bytes would give 36.
  c.draw_text("héllo", {0, 10}, 10, BLACK);

  // Only the drawing calls are listed; save, translate, scale and restore show up through the
  // transforms stored with them.
  ASSERT_EQ(c.calls().size(), 3u);
  EXPECT_EQ(c.calls()[0].transform, Affine{});
  // Scaled first, then moved: 2 × 1 + 10 = 12 and 2 × 1 + 20 = 22.
  Vec2 disc = c.calls()[1].transform.apply({1, 1});
  EXPECT_DOUBLE_EQ(disc.x, 12);
  EXPECT_DOUBLE_EQ(disc.y, 22);
  EXPECT_EQ(c.calls()[2].transform, Affine{});
  EXPECT_EQ(c.depth(), 0u);
  EXPECT_EQ(c.count("fill_disc"), 1u);
  // Widths count code points, not bytes.
  EXPECT_DOUBLE_EQ(c.measure_text("héllo", 10), 30);
}

}  // namespace
}  // namespace tabrilo
