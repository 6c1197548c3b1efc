// The icons the icon tool draws: the rounded icon's emblem placed and its corners clear
// at every size, the maskable icon's emblem inside the safe circle over a full-bleed
// background, and the SVG the same picture as the PNG.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/cairo/cairo_canvas.h"
#include "platform/native/native_assets.h"
#include "surface/drawing/style.h"
#include "tools/icons/icon.h"

namespace tabrilo {
namespace {

double distance(Color a, Color b) {
  return std::max(
      {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

class Icons : public ::testing::Test {
 protected:
  NativeAssets assets{TABRILO_ASSET_DIR};
};

TEST_F(Icons, RoundedIconHasClearCornersAndBothBlocksAtEverySize) {
  for (int size : {16, 48, 512}) {
    SCOPED_TRACE(size);
    CairoCanvas c(assets, size, size);
    draw_icon(c, size, IconShape::rounded);
    EXPECT_EQ(c.pixel(0, 0).a, 0);
    EXPECT_EQ(c.pixel(size - 1, size - 1).a, 0);
    // The tile's middle edges and the two blocks, blue on the left and orange on the right.
    EXPECT_LT(distance(c.pixel(size / 2, size / 8), TABLE), 0.05);
    Color left = c.pixel(int(0.2 * size), size / 2), right = c.pixel(int(0.8 * size), size / 2);
    EXPECT_GT(left.b, left.r + 0.2);
    EXPECT_GT(right.r, right.b + 0.3);
  }
}

TEST_F(Icons, MaskableIconKeepsItsEmblemInsideTheSafeCircle) {
  const int size = 192;
  CairoCanvas c(assets, size, size);
  draw_icon(c, size, IconShape::maskable);
  double safe = SAFE_RADIUS * size, reach = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
      bool background = distance(c.pixel(x, y), TABLE) < 2.0 / 255;
      if (!background) reach = std::max(reach, r);
      if (r > safe) {
        ASSERT_TRUE(background) << "at " << x << "," << y;
      }
    }
  }
  // The emblem fills most of the circle rather than a small middle.
  EXPECT_GT(reach, 0.85 * safe);
}

TEST_F(Icons, SvgIsThePictureOfThePng) {
  const int size = 128;
  std::string path = testing::TempDir() + "/icon-" + std::to_string(::getpid()) + ".svg";
  {
    CairoCanvas svg(assets, 256, 256, path);
    draw_icon(svg, 256, IconShape::rounded);
    ASSERT_TRUE(svg.finish());
    EXPECT_EQ(svg.pixels(), nullptr);
  }
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
  ASSERT_NE(handle, nullptr) << (error ? error->message : "");
  cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(shown);
  RsvgRectangle viewport{0, 0, double(size), double(size)};
  ASSERT_TRUE(rsvg_handle_render_document(handle, cr, &viewport, &error));
  cairo_destroy(cr);
  g_object_unref(handle);
  std::filesystem::remove(path);

  CairoCanvas png(assets, size, size);
  draw_icon(png, size, IconShape::rounded);
  cairo_surface_flush(shown);
  const unsigned char* a = cairo_image_surface_get_data(shown);
  const std::uint8_t* b = png.pixels();
  double total = 0;
  int stride = cairo_image_surface_get_stride(shown);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size * 4; ++x)
      total += std::abs(a[y * stride + x] - b[y * png.stride() + x]);
  cairo_surface_destroy(shown);
  // Antialiasing and the texture's resampling differ a little; a different drawing by far more.
  EXPECT_LT(total / (size * size * 4), 1.5);
}

}  // namespace
}  // namespace tabrilo
