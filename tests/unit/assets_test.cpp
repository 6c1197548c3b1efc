// Assets: the files in assets/ that tools/ generates load with the libraries the game
// uses, and keep the properties the drawing and sound code relies on.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tabrilo {
namespace {

std::string asset(const std::string& name) { return std::string(TABRILO_ASSET_DIR) + "/" + name; }

// ---- textures ------------------------------------------------------------------------

struct Texel {
  int grey = 0;   // 0..255, unpremultiplied
  int alpha = 0;  // 0..255
  bool neutral = true;
};

// An image of 0 by 0 stands for a file that did not load. A test must check the size before it
// calls at(), which does not check its bounds.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // premultiplied, as cairo keeps it

  Texel at(int x, int y) const {
    // The rows are packed without padding, so the index needs only the width and not cairo's
    // stride.
    uint32_t p = argb[static_cast<size_t>(y) * width + x];
    int a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    Texel t;
    t.alpha = a;
    // Divides the alpha back out of the green channel, rounding to nearest: alpha 128 and green 64
    // give (64 * 255 + 64) / 128 = 128. A clear texel counts as 0, which also avoids dividing by
    // zero.
    t.grey = a ? (g * 255 + a / 2) / a : 0;
    // One step of difference is allowed between the channels, for rounding when the picture was
    // stored premultiplied.
    t.neutral = std::abs(r - g) <= 1 && std::abs(g - b) <= 1;
    return t;
  }
};

Image load_png(const std::string& path) {
  Image image;
  // Cairo returns a surface even when the file cannot be read, with the failure in its status.
  // That is why the status is checked and not the pointer, and why destroying it below is right in
  // both cases.
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // Texel reads the top byte as alpha, so only ARGB32 will do. A PNG without an alpha channel
  // loads in another format and gives the empty image.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
    image.width = cairo_image_surface_get_width(s);
    image.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < image.height; ++y) {
      // The stride is in bytes and may be longer than a row of pixels, so each row is located by
      // it and then copied without the padding.
      auto row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      image.argb.insert(image.argb.end(), row, row + image.width);
    }
  }
  cairo_surface_destroy(s);
  return image;
}

struct TextureCase {
  const char* name;
  int width;
  int height;
  int lightest;  // grey level (0..255) that the brightest opaque texel reaches at least
};

class Texture : public testing::TestWithParam<TextureCase> {};

// The game multiplies a texture's colour by a tint: any hue in it would shift every tint,
// and a dark texture would make every colour muddy.
TEST_P(Texture, LoadsAtItsSizeAndIsALightNeutralGrey) {
  const TextureCase& c = GetParam();
  Image image = load_png(asset(std::string("materials/") + c.name));
  // Also catches a file that did not load, whose width is 0.
  ASSERT_EQ(image.width, c.width);
  ASSERT_EQ(image.height, c.height);
  int brightest = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Texel t = image.at(x, y);
      ASSERT_TRUE(t.neutral) << c.name << " has colour at " << x << "," << y;
      // Only opaque texels count. Dividing by a small alpha magnifies rounding, so a faint edge
      // could seem brighter than it is.
      if (t.alpha == 255) brightest = std::max(brightest, t.grey);
    }
  }
  EXPECT_GE(brightest, c.lightest) << c.name;
}

// The track may be darker than the others: its brightest texel need only reach 200.
INSTANTIATE_TEST_SUITE_P(Assets, Texture,
                         testing::Values(TextureCase{"block.png", 128, 128, 240},
                                         TextureCase{"seam.png", 128, 128, 240},
                                         TextureCase{"slab.png", 128, 64, 240},
                                         TextureCase{"track.png", 128, 128, 200}),
                         [](const auto& info) {
                           // GoogleTest allows no dot in the name of a case, so "block.png"
                           // becomes "block".
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

TEST(Assets, BlockIsARoundedSquareWithALightFace) {
  Image block = load_png(asset("materials/block.png"));
  ASSERT_EQ(block.width, 128);
  // The texel at (3, 3) must be clear as well, so a corner with just its outermost pixel missing
  // does not pass as rounded.
  for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {3, 3}}) {
    EXPECT_EQ(block.at(x, y).alpha, 0) << "corner " << x << "," << y;
  }
  // The edge middles may be slightly transparent from smoothing, hence 200 and not 255.
  for (auto [x, y] : {std::pair{64, 0}, {0, 64}, {64, 127}, {127, 64}, {64, 64}}) {
    EXPECT_GT(block.at(x, y).alpha, 200) << "edge middle or centre " << x << "," << y;
  }
  EXPECT_GE(block.at(64, 64).grey, 220) << "the face shows its tint almost unchanged";
}

TEST(Assets, SeamIsADiscCentredInItsSquare) {
  Image seam = load_png(asset("materials/seam.png"));
  ASSERT_EQ(seam.width, 128);
  // The centre of 128 pixels lies on the border between pixels 63 and 64, and the radius leaves
  // half a pixel to the edge.
  const double c = 64, r = 63.5;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      // Half a pixel is added because the distance is measured from the middle of the texel, not
      // from its corner.
      double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      // Up to 62 from the centre the disc must be opaque, and beyond 64.5 clear. The ring between
      // is left unchecked for the smoothed rim. The texel at (0, 0) is about 89.8 away, so it must
      // be clear.
      if (d < r - 1.5) {
        ASSERT_EQ(seam.at(x, y).alpha, 255) << x << "," << y;
      } else if (d > r + 1.0) {
        ASSERT_EQ(seam.at(x, y).alpha, 0) << x << "," << y;
      }
    }
  }
}

// The slab is drawn as a nine-patch with 14 px margins: whatever lies between the margins
// is stretched, so it must not vary along the stretch.
TEST(Assets, SlabMiddleStripsAreUniformForNinePatchStretching) {
  Image slab = load_png(asset("materials/slab.png"));
  ASSERT_EQ(slab.width, 128);
  const int m = 14;
  for (int y = 0; y < slab.height; ++y) {
    for (int x = m; x < slab.width - m; ++x) {
      // Each row is compared with its own first texel after the margin, at x = 14, over x = 14 to
      // 113. Rows may differ from each other, as they do not stretch in this direction.
      ASSERT_EQ(slab.argb[y * slab.width + x], slab.argb[y * slab.width + m]) << x << "," << y;
    }
  }
  for (int x = 0; x < slab.width; ++x) {
    // The same for the columns, between the top and bottom margins: each must repeat its texel at
    // y = 14.
    for (int y = m; y < slab.height - m; ++y) {
      ASSERT_EQ(slab.argb[y * slab.width + x], slab.argb[m * slab.width + x]) << x << "," << y;
    }
  }
  EXPECT_EQ(slab.at(0, 0).alpha, 0) << "rounded corner";
  EXPECT_EQ(slab.at(64, 32).alpha, 255);
}

TEST(Assets, TrackTilesHorizontally) {
  Image track = load_png(asset("materials/track.png"));
  ASSERT_EQ(track.width, 128);
  int rail_rows = 0;
  for (int y = 0; y < track.height; ++y) {
    uint32_t left = track.argb[y * track.width];
    uint32_t right = track.argb[y * track.width + track.width - 1];
    // Segments are laid side by side, so the last column of one touches the first column of the
    // next.
    ASSERT_EQ(left, right) << "row " << y << " breaks where two segments meet";
    if (track.at(0, y).alpha == 255) ++rail_rows;
  }
  // Two fully clear edges would also be equal, so the rows where the edge is opaque are counted
  // too.
  EXPECT_GT(rail_rows, 10) << "the rails run through the edges";
}

// ---- pictures ------------------------------------------------------------------------

struct Picture {
  // Owned by this object and released in the destructor. Null when the file could not be loaded.
  RsvgHandle* handle = nullptr;
  double width = 0;
  double height = 0;

  explicit Picture(const std::string& path) {
    GError* error = nullptr;
    handle = rsvg_handle_new_from_file(path.c_str(), &error);
    // The message is dropped but must be freed. A failed load shows as the null handle.
    if (error) g_error_free(error);
    // A picture without a size in pixels gets 0 by 0, which the tests report as having no
    // intrinsic size.
    if (handle && !rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
      width = height = 0;
    }
  }
  ~Picture() {
    if (handle) g_object_unref(handle);
  }
  // A copy would release the same handle a second time.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Alpha of the picture stretched over a size x size square.
  std::vector<int> alpha(int size) const {
    // Stays empty when rendering fails, so callers check the number of values before they index
    // it.
    std::vector<int> out;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    // Scales each axis by itself, so a tall picture is stretched to fill the square and its
    // proportions are lost.
    cairo_scale(cr, size / width, size / height);
    // Given in the picture's own units, because the scale above already applies to it.
    RsvgRectangle r{0, 0, width, height};
    bool drawn = rsvg_handle_render_document(handle, cr, &r, nullptr);
    cairo_destroy(cr);
    // Pending drawing has to reach the pixels before they are read directly.
    cairo_surface_flush(s);
    if (drawn) {
      const unsigned char* data = cairo_image_surface_get_data(s);
      int stride = cairo_image_surface_get_stride(s);
      for (int y = 0; y < size; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < size; ++x) out.push_back(row[x] >> 24);
      }
    }
    cairo_surface_destroy(s);
    return out;
  }
};

struct PictureCase {
  const char* name;
  double aspect;  // width over height of the layer box the picture is stretched over
};

class Pictures : public testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, LoadsWithTheShapeOfItsLayerBox) {
  const PictureCase& c = GetParam();
  Picture p(asset(std::string("materials/") + c.name));
  ASSERT_NE(p.handle, nullptr) << c.name;
  // Guards the division on the next line.
  ASSERT_GT(p.height, 0) << c.name << " has no intrinsic size";
  // The shape may be off by 2 percent. For the cargo, with an aspect of about 0.476, that is about
  // 0.01 either way.
  EXPECT_NEAR(p.width / p.height, c.aspect, 0.02 * c.aspect) << c.name;
  std::vector<int> a = p.alpha(48);
  ASSERT_EQ(a.size(), 48u * 48u) << c.name << " does not render";
  // With 48 * 48 / 10 = 230 in whole numbers, at least 231 of the 2304 texels must be fully
  // opaque.
  EXPECT_GT(std::count_if(a.begin(), a.end(), [](int v) { return v == 255; }), 48 * 48 / 10)
      << c.name << " draws almost nothing";
}

INSTANTIATE_TEST_SUITE_P(Assets, Pictures,
                         testing::Values(PictureCase{"engine.svg", 1.0},
                                         PictureCase{"carriage.svg", 1.0},
                                         PictureCase{"coupler.svg", 1.0},
                                         PictureCase{"wheel.svg", 1.0},
                                         PictureCase{"cargo.svg", 0.1 / 0.21}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

// The wheel spins about its box's centre, so it must look the same turned half round
// and fill a disc, not its square.
TEST(Assets, WheelIsRoundAndCentred) {
  Picture wheel(asset("materials/wheel.svg"));
  const int n = 64;
  std::vector<int> a = wheel.alpha(n);
  ASSERT_EQ(a.size(), static_cast<size_t>(n * n));
  // Each texel is compared with the one opposite it through the centre: (0, 0) with (63, 63), for
  // instance.
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // A little slack for anti-aliasing; a wheel off centre by a pixel differs by far more.
      ASSERT_NEAR(a[y * n + x], a[(n - 1 - y) * n + (n - 1 - x)], 8) << x << "," << y;
    }
  }
  // Clear top corners rule out a filled square, which would pass the half turn check as well. That
  // check covers the bottom corners.
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[n - 1], 0);
  // Looks one texel in from the edge, since the outermost one may be smoothed.
  EXPECT_EQ(a[(n / 2) * n + 1], 255) << "the tyre reaches the box's left edge";
  EXPECT_EQ(a[1 * n + n / 2], 255) << "and its top edge";
}

// Wheels are separate layers drawn on top: the bodies stop above the bottom of the cell
// so that the wheels stand below them.
TEST(Assets, EngineAndCarriageLeaveTheBottomToTheWheels) {
  for (const char* name : {"engine.svg", "carriage.svg"}) {
    Picture p(asset(std::string("materials/") + name));
    const int n = 100;
    std::vector<int> a = p.alpha(n);
    ASSERT_EQ(a.size(), static_cast<size_t>(n * n)) << name;
    // The last ten of a hundred rows must be wholly clear, so nothing of the body may reach below
    // nine tenths of the height.
    for (int y = 90; y < n; ++y) {
      for (int x = 0; x < n; ++x) ASSERT_EQ(a[y * n + x], 0) << name << " at " << x << "," << y;
    }
  }
}

// ---- sounds --------------------------------------------------------------------------

struct Sound {
  // Set only once the whole file has been decoded. If it is false, the samples may be missing or
  // incomplete.
  bool ok = false;
  int channels = 0;
  long rate = 0;
  std::vector<float> samples;
};

// Reads the file piece by piece until its end and keeps the first channel. The channel count is
// reported separately, so a test for mono has to check it.
Sound decode(const std::string& path) {
  Sound sound;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return sound;
  vorbis_info* info = ov_info(&file, -1);
  sound.channels = info->channels;
  sound.rate = info->rate;
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // Returns the number of samples per channel. The buffer belongs to the decoder, so the samples
    // are copied out before the next read.
    long got = ov_read_float(&file, &pcm, 4096, &section);
    // A negative count is an error or a gap in the data. Either makes the clip fail here instead
    // of being skipped over.
    if (got < 0) {
      ov_clear(&file);
      return sound;
    }
    if (got == 0) break;
    sound.samples.insert(sound.samples.end(), pcm[0], pcm[0] + got);
  }
  ov_clear(&file);
  sound.ok = true;
  return sound;
}

// The largest distance from zero, whether above or below it. No samples give 0.
float peak(const std::vector<float>& v) {
  float p = 0;
  for (float s : v) p = std::max(p, std::abs(s));
  return p;
}

class Clip : public testing::TestWithParam<const char*> {};

TEST_P(Clip, IsShortSoftMonoAt22050Hz) {
  Sound s = decode(asset(std::string("audio/") + GetParam() + ".ogg"));
  ASSERT_TRUE(s.ok) << GetParam();
  EXPECT_EQ(s.channels, 1);
  EXPECT_EQ(s.rate, 22050);
  // One channel was kept, so samples over rate is the length in seconds. At 22050 Hz the limits
  // below allow 2205 to 13230 samples.
  double seconds = static_cast<double>(s.samples.size()) / s.rate;
  EXPECT_GE(seconds, 0.1);
  EXPECT_LE(seconds, 0.6);
  EXPECT_GT(peak(s.samples), 0.2) << "audible";
  EXPECT_LT(peak(s.samples), 0.6) << "well below full scale";
  EXPECT_LT(std::abs(s.samples.front()), 0.02) << "starts without a click";
  EXPECT_LT(std::abs(s.samples.back()), 0.02) << "ends without a click";
}

INSTANTIATE_TEST_SUITE_P(Assets, Clip,
                         testing::Values("join", "retain", "remove", "refuse", "discovery"));

TEST(Assets, ClipsSoundDifferent) {
  // Compare the clips pairwise by their loudness over time: no two may be near copies.
  std::vector<std::vector<float>> shapes;
  for (const char* name : {"join", "retain", "remove", "refuse", "discovery"}) {
    Sound s = decode(asset(std::string("audio/") + name + ".ogg"));
    ASSERT_TRUE(s.ok) << name;
    std::vector<float> shape(30, 0.0f);
    for (size_t i = 0; i < s.samples.size(); ++i) {
      size_t bin = i * 441 / 22050;  // 20 ms bins
      if (bin < shape.size()) shape[bin] = std::max(shape[bin], std::abs(s.samples[i]));
    }
    shapes.push_back(shape);
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    // Starting after i compares every pair once and no clip with itself: ten pairs for the five
    // clips.
    for (size_t j = i + 1; j < shapes.size(); ++j) {
      float diff = 0;
      for (size_t k = 0; k < shapes[i].size(); ++k) diff += std::abs(shapes[i][k] - shapes[j][k]);
      EXPECT_GT(diff, 0.5f) << "clips " << i << " and " << j;
    }
  }
}

// The loop's end must run into its start as any two neighbouring samples do, and its last
// half second must not be faded compared with its first.
TEST(Assets, MusicLoopIsLongAndSeamless) {
  std::string path = asset("audio/calm-loop.ogg");
  Sound s = decode(path);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.channels, 1);
  ASSERT_EQ(s.rate, 22050);
  // At least 30 seconds, or 661500 samples. The half-second windows below depend on there being
  // enough of them.
  ASSERT_GE(s.samples.size(), 30u * 22050u);
  EXPECT_LT(std::filesystem::file_size(path), 600u * 1024u);
  EXPECT_LT(peak(s.samples), 0.7f);

  const std::vector<float>& v = s.samples;
  // The largest jump between neighbours anywhere in the loop sets the limit for the jump from its
  // last sample to its first. A bigger one would stand out as a click.
  float largest_step = 0;
  for (size_t i = 1; i < v.size(); ++i)
    largest_step = std::max(largest_step, std::abs(v[i] - v[i - 1]));
  EXPECT_LE(std::abs(v.front() - v.back()), largest_step);

  // Loudness of a stretch of samples as their root mean square. `count` must not be zero, and the
  // stretch has to lie within the samples.
  auto rms = [&](size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / count);
  };
  const size_t half = 22050 / 2;
  double first = rms(0, half), last = rms(v.size() - half, half);
  // Also keeps the divisions below away from zero.
  ASSERT_GT(first, 0.01) << "the loop does not start in silence";
  // The two ends may differ in loudness by at most a factor of two either way, so a fade at either
  // end fails.
  EXPECT_GT(last / first, 0.5);
  EXPECT_LT(last / first, 2.0);
}

// ---- font ----------------------------------------------------------------------------

TEST(Assets, FontIsDejaVuSansWithItsLicence) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, asset("DejaVuSans.ttf").c_str(), 0, &face), 0);
  EXPECT_STREQ(face->family_name, "DejaVu Sans");
  EXPECT_STREQ(face->style_name, "Book");
  // Glyphs the game draws: digits, operators, the tick and cross, the question mark.
  for (char32_t ch :
       {U'7', U'+', U'\u00d7', U'\u2212', U'\u00f7', U'\u2713', U'\u2717', U'\u2191', U'^', U'?'}) {
    // FreeType gives index 0 for a character that the font does not have.
    EXPECT_NE(FT_Get_Char_Index(face, ch), 0u) << "missing U+" << std::hex << uint32_t(ch);
  }
  // The face goes before the library, which would otherwise free it first and leave this call with
  // a dead pointer.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  EXPECT_TRUE(std::filesystem::exists(asset("DejaVuSans-LICENSE.txt")));
}

}  // namespace
}  // namespace tabrilo
