// The material catalog: its ids, the layers drawn for each picture, cargo counts, wheel
// spin and the quarter turns, checked on a recording canvas.
#include "surface/view/material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/headless/recording_canvas.h"

namespace tabrilo {
namespace {

Value asset(const char* name) { return Value::map({{"asset", name}}); }

// The spin of a drawn texture: the angle its transform gives the x axis.
double angle_of(const DrawCall& d) { return std::atan2(d.transform.yx, d.transform.xx); }

std::vector<DrawCall> textures(const RecordingCanvas& c, std::string_view path) {
  std::vector<DrawCall> out;
  for (const DrawCall& d : c.calls_of("draw_texture"))
    if (d.text == path) out.push_back(d);
  return out;
}

TEST(Materials, KeysAndTexturesAreTheCatalogs) {
  Materials m;
  std::vector<std::string_view> want = {"engine", "carriage", "coupler"};
  EXPECT_EQ(m.keys(), want);
  EXPECT_EQ(texture_path("wheel"), "assets/materials/wheel.svg");
  EXPECT_EQ(texture_path("cargo"), "assets/materials/cargo.svg");
  EXPECT_EQ(texture_path("block"), "");
  // Each wheel rolls without slipping: its spin per unit is one over its radius.
  for (const MaterialEntry& e : CATALOG)
    for (const MaterialLayer& l : e.layers)
      if (l.turn_per_x != 0) {
        EXPECT_NEAR(l.turn_per_x * l.rect.w / 2, 1.0, 1e-6) << e.id;
      }
}

TEST(Materials, CarriageShowsOneCargoItemPerWholeUnitUpToSix) {
  Materials m;
  struct Case {
    double quantity;
    std::size_t items;
  } cases[] = {{4, 4}, {9, 6}, {2.7, 2}, {-1, 0}, {0, 0}, {6, 6}, {NAN, 0}};
  for (const Case& k : cases) {
    RecordingCanvas c;
    ASSERT_TRUE(m.draw(c, {100, 50, 200, 100}, asset("carriage"), 0, k.quantity));
    EXPECT_EQ(textures(c, "assets/materials/cargo.svg").size(), k.items) << k.quantity;
    EXPECT_EQ(textures(c, "assets/materials/wheel.svg").size(), 2u);
  }
  // Quantity 4: the items start at 0.14, 0.26, 0.38 and 0.50 of the width.
  RecordingCanvas c;
  m.draw(c, {100, 50, 200, 100}, asset("carriage"), 0, 4);
  std::vector<DrawCall> cargo = textures(c, "assets/materials/cargo.svg");
  double want[] = {0.14, 0.26, 0.38, 0.50};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(cargo[i].rect.x, 100 + want[i] * 200, 1e-9);
    EXPECT_NEAR(cargo[i].rect.y, 50 + 0.41 * 100, 1e-9);
    EXPECT_NEAR(cargo[i].rect.w, 0.1 * 200, 1e-9);
    EXPECT_NEAR(cargo[i].rect.h, 0.21 * 100, 1e-9);
  }
  // The body comes first, at the back.
  EXPECT_EQ(c.calls_of("draw_texture")[0].text, "assets/materials/carriage.svg");
}

TEST(Materials, EngineWheelsTurnWithItsPositionAndNothingElseChanges) {
  Materials m;
  RecordingCanvas at0, at44;
  Rect r{0, 0, 100, 100};
  m.draw(at0, r, asset("engine"), 0);
  m.draw(at44, r, asset("engine"), 0.44);
  ASSERT_EQ(at0.calls().size(), 3u);
  ASSERT_EQ(at44.calls().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const DrawCall &a = at0.calls()[i], &b = at44.calls()[i];
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.rect.x, b.rect.x);
    EXPECT_EQ(a.rect.w, b.rect.w);
    if (a.text == "assets/materials/wheel.svg") {
      // About half a turn (angles compared modulo a whole turn).
      EXPECT_NEAR(std::remainder(angle_of(b) - angle_of(a) - 0.44 * 7.142857, 2 * std::numbers::pi),
                  0, 1e-9);
      // The wheel spins about its own centre, which stays put.
      Vec2 centre{b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2};
      Vec2 moved = b.transform.apply(centre);
      EXPECT_NEAR(moved.x, centre.x, 1e-9);
      EXPECT_NEAR(moved.y, centre.y, 1e-9);
    } else {
      EXPECT_EQ(a.transform, b.transform);
    }
  }
  RecordingCanvas coupler0, coupler1;
  m.draw(coupler0, r, asset("coupler"), 0);
  m.draw(coupler1, r, asset("coupler"), 5.5);
  ASSERT_EQ(coupler0.calls().size(), 1u);
  EXPECT_EQ(coupler0.calls()[0].transform, coupler1.calls()[0].transform);
}

TEST(Materials, AQuarterTurnTurnsTheWholePictureClockwiseAboutItsCentre) {
  Materials m;
  RecordingCanvas c;
  Rect r{100, 100, 80, 40};
  ASSERT_TRUE(m.draw(c, r, asset("carriage"), 0, 2, 1));
  ASSERT_EQ(c.calls().size(), 5u);  // body, two cargo items, two wheels
  Vec2 centre{140, 120};
  for (const DrawCall& d : c.calls()) {
    EXPECT_NEAR(angle_of(d), std::numbers::pi / 2, 1e-9) << d.text;
    Vec2 fixed = d.transform.apply(centre);
    EXPECT_NEAR(fixed.x, centre.x, 1e-9);
    EXPECT_NEAR(fixed.y, centre.y, 1e-9);
  }
  // The picture's top-left corner goes to the top right of the turned frame.
  Vec2 corner = c.calls()[0].transform.apply({100, 100});
  EXPECT_NEAR(corner.x, 160, 1e-9);
  EXPECT_NEAR(corner.y, 80, 1e-9);
}

TEST(Materials, UnknownAssetsDrawNothingAndTheTransformIsLeftAsItWas) {
  Materials m;
  RecordingCanvas c;
  EXPECT_FALSE(m.draw(c, {0, 0, 10, 10}, asset("eye")));
  EXPECT_FALSE(m.draw(c, {0, 0, 10, 10}, Value()));
  EXPECT_FALSE(m.draw(c, {0, 0, 10, 10}, Value::map({{"asset", 3}})));
  EXPECT_TRUE(c.calls().empty());

  c.translate(5, 7);
  Affine before = c.transform();
  EXPECT_TRUE(m.draw(c, {0, 0, 10, 10}, asset("engine"), 1.0, 3, 3));
  EXPECT_EQ(c.transform(), before);
  EXPECT_EQ(c.depth(), 0u);
  // The caller's transform is kept under the picture's own.
  Vec2 body_corner = c.calls()[0].transform.apply({0, 0});
  Vec2 want = Affine::translation(5, 7)
                  .after(Affine::translation(5, 5))
                  .after(Affine::rotation(3 * std::numbers::pi / 2))
                  .after(Affine::translation(-5, -5))
                  .apply({0, 0});
  EXPECT_NEAR(body_corner.x, want.x, 1e-9);
  EXPECT_NEAR(body_corner.y, want.y, 1e-9);
}

}  // namespace
}  // namespace tabrilo
