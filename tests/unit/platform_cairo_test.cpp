// The Cairo canvas, checked at known pixels of tiny images: shapes, the transform stack,
// textures tinted by multiplication with their alpha kept, SVG pictures, the font, PNG
// output, and calls that must not break the drawing that follows them.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>

#include "platform/cairo/cairo_canvas.h"
#include "platform/cairo/utf8.h"
#include "platform/native/native_assets.h"

namespace tabrilo {
namespace {

constexpr Color RED{1, 0, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};
constexpr Color CLEAR{0, 0, 0, 0};

// Assets held in memory, as a test fixture.
class MapAssets final : public Assets {
 public:
  std::map<std::string, std::string> files;
  std::optional<std::string> read(std::string_view path) const override {
    auto it = files.find(asset_relative_path(path));
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
};

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG of premultiplied ARGB pixels, one row.
std::string png_row(std::initializer_list<std::uint32_t> argb) {
  int w = static_cast<int>(argb.size());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, 1);
  cairo_surface_flush(s);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  int i = 0;
  for (std::uint32_t p : argb) data[i++] = p;
  cairo_surface_mark_dirty(s);
  std::string bytes;
  cairo_surface_write_to_png_stream(s, append_bytes, &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

void expect_pixel(CairoCanvas& c, int x, int y, Color want, double tolerance = 1.5 / 255) {
  Color got = c.pixel(x, y);
  EXPECT_NEAR(got.a, want.a, tolerance) << "alpha at " << x << "," << y;
  if (want.a > 0) {
    EXPECT_NEAR(got.r, want.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "blue at " << x << "," << y;
  }
}

TEST(CairoCanvas, ShapesLandOnTheirPixels) {
  MapAssets none;
  CairoCanvas c(none, 40, 40);
  c.fill_rect({2, 2, 4, 4}, RED);
  expect_pixel(c, 3, 3, RED);
  expect_pixel(c, 7, 3, CLEAR);

  c.fill_disc({30, 10}, 5, BLUE);
  expect_pixel(c, 30, 10, BLUE);
  expect_pixel(c, 30, 3, CLEAR);

  c.fill_rounded({0, 20, 20, 20}, 8, RED);
  expect_pixel(c, 10, 30, RED);
  expect_pixel(c, 0, 20, CLEAR);  // the corner is cut off

  Vec2 triangle[] = {{22, 22}, {38, 22}, {22, 38}};
  c.fill_polygon(triangle, BLUE);
  expect_pixel(c, 25, 25, BLUE);
  expect_pixel(c, 36, 36, CLEAR);
}

// The bytes of the canvas's image, row by row.
std::string image_bytes(CairoCanvas& c) {
  const std::uint8_t* data = c.pixels();
  return std::string(reinterpret_cast<const char*>(data),
                     std::size_t(c.stride()) * std::size_t(c.size().y * c.pixel_ratio()));
}

TEST(CairoCanvas, ADotGridPaintsWhatItsDiscsPaintOneByOne) {
  struct Case {
    double ratio, scale, pitch, radius, alpha;
    Vec2 first;
  };
  // Far apart, a whole pixel apart at a ratio, touching, overlapping, scaled in and out,
  // at odd offsets and translucent.
  const Case cases[] = {
      {1, 1, 4.655, 1, 0.3, {3.3, 2.7}},  {1, 1, 82.46, 1, 0.3, {41.2, 41.2}},
      {2, 1, 2.4, 0.5, 0.5, {1.2, 1.9}},  {1, 1, 2.5, 1, 0.4, {1.25, 1.25}},
      {1, 1, 1, 1, 0.3, {0.5, 0.5}},      {1.5, 1, 4.1, 1, 1, {2.05, 7.77}},
      {1, 0.5, 9.31, 1.5, 0.6, {4.6, 3}}, {1, 3, 2.2, 0.3, 0.8, {0.1, 0.4}},
  };
  MapAssets none;
  for (const Case& k : cases) {
    SCOPED_TRACE("pitch " + std::to_string(k.pitch) + " ratio " + std::to_string(k.ratio));
    int side = int(std::lround(120 * k.ratio));
    Vec2 end{100, 90};
    Color dot{0.2, 0.3, 0.4, k.alpha};
    CairoCanvas one_by_one(none, side, side), grid(none, side, side), kept(none, side, side);
    for (CairoCanvas* c : {&one_by_one, &grid, &kept}) {
      c->resize({120, 120}, side, side);
      c->clear({1, 1, 1, 1});
      c->translate(1.5, 0.25);
      c->scale(k.scale, k.scale);
    }
    for (double y = k.first.y; y < end.y; y += k.pitch)
      for (double x = k.first.x; x < end.x; x += k.pitch)
        one_by_one.fill_disc({x, y}, k.radius, dot);
    grid.fill_dot_grid(k.first, end, k.pitch, k.radius, dot);
    EXPECT_EQ(image_bytes(grid), image_bytes(one_by_one));
    // Kept: drawn from its record, then painted back.
    for (int frame = 0; frame < 2; ++frame) {
      kept.begin_kept(0, true);
      kept.fill_rect({-10, -10, 300, 300}, {1, 1, 1, 1});
      kept.fill_dot_grid(k.first, end, k.pitch, k.radius, dot);
      kept.end_kept();
    }
    EXPECT_EQ(kept.painted_back(), 1u);
    EXPECT_EQ(image_bytes(kept), image_bytes(one_by_one));
  }
}

TEST(CairoCanvas, StrokesDashesAndArcsGoWhereAsked) {
  MapAssets none;
  CairoCanvas c(none, 40, 40);
  // Dashes of 6 px with gaps of 4 px from x = 0.
  c.draw_dashed_line({0, 5}, {40, 5}, RED, 2, 6, 4);
  expect_pixel(c, 3, 5, RED);
  expect_pixel(c, 8, 5, CLEAR);
  expect_pixel(c, 13, 5, RED);

  // Angles turn clockwise on screen: 0 to pi is the lower half of the circle.
  c.draw_arc({20, 25}, 10, 0, std::numbers::pi, BLUE, 2);
  expect_pixel(c, 20, 34, BLUE);
  expect_pixel(c, 20, 15, CLEAR);

  c.stroke_rect({30, 10, 8, 8}, RED, 2);
  expect_pixel(c, 30, 14, RED);
  expect_pixel(c, 34, 14, CLEAR);  // hollow

  Vec2 line[] = {{0, 38}, {10, 38}, {10, 30}};
  c.draw_polyline(line, BLUE, 2);
  expect_pixel(c, 5, 38, BLUE);
  expect_pixel(c, 10, 33, BLUE);
  expect_pixel(c, 5, 33, CLEAR);
}

TEST(CairoCanvas, TransformStackAppliesAndRestores) {
  MapAssets none;
  CairoCanvas c(none, 30, 30);
  c.save();
  c.translate(20, 10);
  c.rotate(std::numbers::pi / 2);    // x now runs down the screen
  c.fill_rect({0, 0, 10, 2}, BLUE);  // lands at x in [18, 20], y in [10, 20]
  c.restore();
  expect_pixel(c, 19, 15, BLUE);
  expect_pixel(c, 25, 11, CLEAR);
  EXPECT_EQ(c.transform(), Affine{});
  c.set_transform(Affine::scaling(2, 2));
  c.fill_rect({1, 12, 1, 1}, RED);  // pixels 2..3, 24..25
  expect_pixel(c, 3, 25, RED);
  c.reset_transform();
  EXPECT_EQ(c.transform(), Affine{});
}

TEST(CairoCanvas, TintMultipliesColourAndKeepsAlpha) {
  MapAssets assets;
  // An opaque texel (200, 100, 40) and a half-transparent white one.
  assets.files["t.png"] = png_row({0xFFC86428u, 0x80808080u});
  CairoCanvas c(assets, 20, 10);
  Color tint{0.5, 1, 0.25, 1};
  ASSERT_TRUE(c.draw_texture("t.png", {0, 0, 20, 10}, tint));
  expect_pixel(c, 2, 5, {200 / 255.0 * 0.5, 100 / 255.0, 40 / 255.0 * 0.25, 1}, 2.0 / 255);
  expect_pixel(c, 17, 5, {0.5, 1, 0.25, 128 / 255.0}, 3.0 / 255);

  // White leaves the texture as it is; the tint's alpha fades it.
  c.clear(CLEAR);
  ASSERT_TRUE(c.draw_texture("t.png", {0, 0, 20, 10}, {1, 1, 1, 0.5}));
  expect_pixel(c, 2, 5, {200 / 255.0, 100 / 255.0, 40 / 255.0, 0.5}, 3.0 / 255);
}

TEST(CairoCanvas, TintingTheGameTexturesMultipliesEveryPixel) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  for (const char* texture : {"materials/block.png", "materials/seam.png"}) {
    CairoCanvas plain(assets, 50, 50), tinted(assets, 50, 50);
    Color tint{0.3, 0.8, 0.6, 1};
    ASSERT_TRUE(plain.draw_texture(texture, {3, 3, 44, 44}, WHITE)) << texture;
    ASSERT_TRUE(tinted.draw_texture(texture, {3, 3, 44, 44}, tint)) << texture;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        Color p = plain.pixel(x, y), t = tinted.pixel(x, y);
        ASSERT_NEAR(t.a, p.a, 1.0 / 255) << texture << " " << x << "," << y;
        if (p.a < 0.5) continue;  // faint edges carry too little colour to compare
        ASSERT_NEAR(t.r, p.r * tint.r, 3.0 / 255) << texture << " " << x << "," << y;
        ASSERT_NEAR(t.g, p.g * tint.g, 3.0 / 255) << texture << " " << x << "," << y;
        ASSERT_NEAR(t.b, p.b * tint.b, 3.0 / 255) << texture << " " << x << "," << y;
      }
  }
}

TEST(CairoCanvas, SvgPicturesFillTheirRectangle) {
  MapAssets assets;
  assets.files["materials/half.svg"] =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<rect x='0' y='0' width='5' height='10' fill='#0000ff'/></svg>";
  CairoCanvas c(assets, 40, 20);
  // Stretched over 40 × 20: the left half is blue.
  ASSERT_TRUE(c.draw_texture("assets/materials/half.svg", {0, 0, 40, 20}, WHITE));
  expect_pixel(c, 10, 10, BLUE);
  expect_pixel(c, 30, 10, CLEAR);
  // Tinted like a texture.
  c.clear(CLEAR);
  ASSERT_TRUE(c.draw_texture("materials/half.svg", {0, 0, 40, 20}, {1, 1, 0.5, 1}));
  expect_pixel(c, 10, 10, {0, 0, 0.5, 1}, 2.0 / 255);
}

TEST(CairoCanvas, MissingOrBrokenImagesDrawNothing) {
  MapAssets assets;
  assets.files["broken.png"] = "not a png";
  assets.files["broken.svg"] = "<svg";
  CairoCanvas c(assets, 10, 10);
  EXPECT_FALSE(c.draw_texture("missing.png", {0, 0, 10, 10}, WHITE));
  EXPECT_FALSE(c.draw_texture("broken.png", {0, 0, 10, 10}, WHITE));
  EXPECT_FALSE(c.draw_texture("broken.svg", {0, 0, 10, 10}, WHITE));
  EXPECT_FALSE(c.draw_texture("../escape.png", {0, 0, 10, 10}, WHITE));
  expect_pixel(c, 5, 5, CLEAR);
}

TEST(CairoCanvas, TextUsesTheGameFontAndMeasuresItsAdvance) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas c(assets, 120, 40);
  ASSERT_TRUE(c.has_font());
  double w10 = c.measure_text("Tabrilo", 10);
  EXPECT_GT(w10, 20);
  EXPECT_NEAR(c.measure_text("Tabrilo", 20), 2 * w10, 1.0);
  EXPECT_LT(c.measure_text("iii", 20), c.measure_text("WWW", 20));
  EXPECT_EQ(c.measure_text("", 20), 0);

  c.draw_text("WWW", {10, 30}, 24, BLUE);
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      if (c.pixel(x, y).a < 0.5) continue;
      ++inked;
      EXPECT_GE(x, 9);   // nothing left of the start
      EXPECT_LE(y, 31);  // nothing below the baseline for capitals
    }
  EXPECT_GT(inked, 50);
}

TEST(CairoCanvas, WithoutTheFontTextStillDraws) {
  MapAssets none;
  CairoCanvas c(none, 60, 30);
  EXPECT_FALSE(c.has_font());
  EXPECT_GT(c.measure_text("abc", 20), 0);
}

TEST(CairoCanvas, BadCallsDoNotBreakLaterDrawing) {
  MapAssets none;
  CairoCanvas c(none, 10, 10);
  // Each of these would leave a raw Cairo context in an error state.
  c.draw_text("bad \xC3\x28 utf-8 \xF0\x9F", {0, 8}, 8, RED);
  c.measure_text("\xFF\xFE", 8);
  c.restore();
  c.scale(0, 0);
  c.set_transform({0, 0, 0, 0, 0, 0});
  c.fill_rect({NAN, 0, 5, 5}, RED);
  c.fill_disc({1, 1}, INFINITY, RED);
  c.draw_line({0, 0}, {NAN, 1}, RED, 1);
  c.clear(CLEAR);
  c.fill_rect({0, 0, 10, 10}, BLUE);
  expect_pixel(c, 5, 5, BLUE);
}

TEST(CairoCanvas, WritesPngsAndReportsAnUnwritablePath) {
  MapAssets none;
  CairoCanvas c(none, 8, 6);
  c.fill_rect({0, 0, 8, 6}, RED);
  std::string path = (std::filesystem::temp_directory_path() /
                      ("tabrilo-shot-" + std::to_string(::getpid()) + ".png"))
                         .string();
  ASSERT_TRUE(c.write_png(path));
  std::ifstream in(path, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
  std::remove(path.c_str());
  EXPECT_FALSE(c.write_png("/nonexistent-dir-for-tabrilo/shot.png"));
}

TEST(CairoCanvas, ResizeClearsAndKeepsImages) {
  MapAssets assets;
  assets.files["t.png"] = png_row({0xFF0000FFu});
  CairoCanvas c(assets, 4, 4);
  c.fill_rect({0, 0, 4, 4}, RED);
  c.resize(12, 5);
  EXPECT_EQ(c.width(), 12);
  EXPECT_EQ(c.height(), 5);
  expect_pixel(c, 1, 1, CLEAR);
  ASSERT_TRUE(c.draw_texture("t.png", {0, 0, 12, 5}, WHITE));
  expect_pixel(c, 11, 4, BLUE);
  c.resize(0, -3);  // clamped to one pixel
  EXPECT_EQ(c.width(), 1);
}

// A logical size drawn into a larger image: every call is scaled once, the transform the
// caller sees stays logical, a saved transform survives a healed context, and pictures
// are rasterized at the pixels they cover.
TEST(CairoCanvas, APixelRatioScalesEveryCallOnceAndKeepsTheTransformLogical) {
  MapAssets assets;
  // Eight texels, blue and red in turn.
  assets.files["t.png"] = png_row({0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu,
                                   0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u});
  CairoCanvas c(assets, 1, 1);
  c.resize({20, 10}, 40, 20);
  EXPECT_DOUBLE_EQ(c.size().x, 20);
  EXPECT_DOUBLE_EQ(c.size().y, 10);
  EXPECT_DOUBLE_EQ(c.pixel_ratio(), 2);
  EXPECT_EQ(c.width(), 40);
  EXPECT_EQ(c.transform(), Affine{});

  c.fill_rect({1, 1, 2, 2}, RED);  // image pixels 2..5
  expect_pixel(c, 2, 2, RED);
  expect_pixel(c, 5, 5, RED);
  expect_pixel(c, 6, 6, CLEAR);
  expect_pixel(c, 1, 1, CLEAR);

  c.translate(10, 0);
  EXPECT_EQ(c.transform(), Affine::translation(10, 0));
  c.set_transform(Affine::translation(5, 5));
  EXPECT_EQ(c.transform(), Affine::translation(5, 5));
  c.fill_rect({0, 0, 1, 1}, BLUE);  // image pixels 10..11
  expect_pixel(c, 10, 10, BLUE);
  expect_pixel(c, 12, 12, CLEAR);

  // A Cairo error heals into a fresh context that still draws at the ratio.
  c.scale(1e300, 1e300);
  c.scale(1e300, 1e300);
  c.clear(CLEAR);
  c.fill_rect({8, 0, 1, 1}, RED);  // image pixels 16..17
  expect_pixel(c, 17, 1, RED);
  expect_pixel(c, 8, 0, CLEAR);

  // Four logical pixels wide is eight image pixels, one a texel, where a raster made at
  // the logical size would have averaged each pair of texels into purple.
  c.clear(CLEAR);
  ASSERT_TRUE(c.draw_texture("t.png", {0, 0, 4, 1}, WHITE));
  expect_pixel(c, 2, 0, BLUE, 0.05);
  expect_pixel(c, 3, 0, RED, 0.05);

  // Text measures in logical pixels, whatever the ratio.
  CairoCanvas plain(assets, 40, 20);
  EXPECT_NEAR(c.measure_text("1 + 1", 12), plain.measure_text("1 + 1", 12), 1.5);
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"plain", "plain"},
      {"h\xC3\xA9", "h\xC3\xA9"},
      {"\xE2\x88\x92", "\xE2\x88\x92"},                          // "−"
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // four bytes
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.in), c.want);
}

}  // namespace
}  // namespace tabrilo
