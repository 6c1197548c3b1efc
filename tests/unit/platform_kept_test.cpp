// Kept parts of frames on the Cairo canvas: a frame whose parts are painted back from
// what was kept has exactly the pixels of the same frame drawn on a fresh canvas, whatever
// changed since the last frame (a call of the part, the ground under it, a call drawn
// directly into it, fewer calls, no ground at all); and a part that stayed the same is
// painted back rather than drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/cairo/cairo_canvas.h"
#include "platform/native/native_assets.h"

namespace tabrilo {
namespace {

constexpr Color GROUND{0.9, 0.88, 0.82, 1};
constexpr Color INK{0.1, 0.2, 0.3, 1};
constexpr Color GLASS{0.2, 0.6, 0.9, 0.5};

// What one frame draws: the ground (kept, opaque), then part 1, a direct call, part 2.
struct Frame {
  bool ground = true;             // the ground is the frame's opaque first part
  Color ground_color = GROUND;    // its colour
  double part_x = 10;             // where part 1's box stands
  bool direct_under_two = false;  // a call drawn directly where part 2 draws
  bool part_two_text = true;      // part 2 ends with its text
};

void draw(Canvas& c, const Frame& f) {
  if (f.ground) c.begin_kept(0, true);
  c.fill_rect({0, 0, 96, 64}, f.ground_color);
  if (f.ground) c.end_kept();
  c.begin_kept(1);
  c.fill_rounded({f.part_x, 8, 20, 14}, 4, INK);
  c.fill_disc({f.part_x + 10, 15}, 5, GLASS);
  c.draw_line({f.part_x, 26}, {f.part_x + 20, 30}, INK, 1.5);
  c.end_kept();
  if (f.direct_under_two) c.fill_rect({60, 40, 8, 8}, INK);
  c.begin_kept(2);
  c.save();
  c.translate(50, 36);
  c.rotate(0.3);
  c.fill_polygon(std::vector<Vec2>{{0, 0}, {30, 4}, {12, 20}}, GLASS);
  c.stroke_rounded({2, 2, 26, 16}, 5, INK, 2);
  c.restore();
  if (f.part_two_text) c.draw_text("12", {58, 58}, 11, INK);
  c.end_kept();
}

// The first byte at which two images differ, -1 when they do not.
long first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return long(i);
  return -1;
}

std::vector<std::uint8_t> pixels_of(CairoCanvas& c) {
  const std::uint8_t* p = c.pixels();
  std::vector<std::uint8_t> out;
  for (int y = 0; y < c.height(); ++y)
    out.insert(out.end(), p + y * c.stride(), p + y * c.stride() + c.width() * 4);
  return out;
}

TEST(KeptParts, PaintedBackFramesAreTheFramesDrawnAfresh) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  auto with = [](std::function<void(Frame&)> change) {
    Frame f;
    f.part_x = 14;
    change(f);
    return f;
  };
  const Frame moved = with([](Frame&) {});
  struct Step {
    const char* what;
    Frame frame;
    int painted;  // parts painted back in this frame; -1: not checked
  };
  const Step steps[] = {
      {"the first frame", Frame{}, 0},
      {"the same frame", Frame{}, 3},
      {"part 1 moved", moved, 2},
      {"the same again", moved, 3},
      {"a direct call under part 2", with([](Frame& f) { f.direct_under_two = true; }), 2},
      {"the direct call gone", moved, 2},
      {"and the same", moved, 3},
      {"part 2 without its text", with([](Frame& f) { f.part_two_text = false; }), 2},
      {"a new ground under both parts", with([](Frame& f) {
         f.ground_color = {0.8, 0.9, 0.8, 1};
       }),
       0},
      {"a frame without its ground part", with([](Frame& f) { f.ground = false; }), 0},
      {"the ground back", moved, -1},
      {"the same", moved, -1},
      {"and the same", moved, 3},
  };
  CairoCanvas kept(assets, 96, 64);
  for (const Step& s : steps) {
    std::size_t before = kept.painted_back();
    kept.clear({0, 0, 0, 0});
    draw(kept, s.frame);
    CairoCanvas fresh(assets, 96, 64);
    draw(fresh, s.frame);
    EXPECT_EQ(first_difference(pixels_of(kept), pixels_of(fresh)), -1) << s.what;
    if (s.painted >= 0) {
      EXPECT_EQ(int(kept.painted_back() - before), s.painted) << s.what;
    }
  }
}

TEST(KeptParts, NewSizesAndRatiosAndForgettingDrawAgain) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas kept(assets, 96, 64);
  draw(kept, Frame{});
  draw(kept, Frame{});
  ASSERT_EQ(kept.painted_back(), 3u);
  kept.forget_kept();
  draw(kept, Frame{});
  EXPECT_EQ(kept.painted_back(), 3u);
  // At twice the pixels the calls are the same and their pixels are not.
  kept.resize({96, 64}, 192, 128);
  draw(kept, Frame{});
  CairoCanvas fresh(assets, 192, 128);
  fresh.resize({96, 64}, 192, 128);
  draw(fresh, Frame{});
  EXPECT_EQ(first_difference(pixels_of(kept), pixels_of(fresh)), -1);
  EXPECT_EQ(kept.painted_back(), 3u);
  draw(kept, Frame{});
  EXPECT_EQ(first_difference(pixels_of(kept), pixels_of(fresh)), -1);
  EXPECT_EQ(kept.painted_back(), 6u);
}

TEST(KeptParts, KeptPixelsStayWithinTwiceTheImageAndGoWithTheirParts) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  const std::size_t image = 96 * 64 * 4;
  // The ground and three parts of most of the image each: one of them fits beside it.
  auto frame = [](Canvas& c, int parts) {
    c.begin_kept(0, true);
    c.fill_rect({0, 0, 96, 64}, GROUND);
    c.end_kept();
    for (int i = 1; i <= parts; ++i) {
      c.begin_kept(i);
      c.fill_rect({double(i), double(i), 80, 50}, with_alpha(INK, 0.3));
      c.end_kept();
    }
  };
  CairoCanvas kept(assets, 96, 64), fresh(assets, 96, 64);
  frame(fresh, 3);
  for (int i = 0; i < 3; ++i) {
    frame(kept, 3);
    EXPECT_LE(kept.kept_bytes(), 2 * image);
    EXPECT_GT(kept.kept_bytes(), image);
    EXPECT_EQ(first_difference(pixels_of(kept), pixels_of(fresh)), -1) << "frame " << i;
  }
  EXPECT_EQ(kept.painted_back(), 4u);  // the ground and one part, twice
  // Parts not drawn in the last frame let their pixels go.
  frame(kept, 0);
  frame(kept, 0);
  EXPECT_EQ(kept.kept_bytes(), image);
}

TEST(KeptParts, APartThatKeepsChangingIsKeptAgainOnceItStays) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas kept(assets, 96, 64);
  for (double x : {10, 12, 14, 16, 16, 16}) {
    Frame f;
    f.part_x = x;
    draw(kept, f);
    CairoCanvas fresh(assets, 96, 64);
    draw(fresh, f);
    EXPECT_EQ(first_difference(pixels_of(kept), pixels_of(fresh)), -1) << x;
  }
  // Ground and part 2 from the second frame on (2 × 5); part 1 only in the last frame,
  // since the frame before it was the first to draw it the same again.
  EXPECT_EQ(kept.painted_back(), 11u);
}

}  // namespace
}  // namespace tabrilo
