// The drawing's colour rules: blends of pigments that keep their brightness and
// saturation (and leave the model's own average alone), and shades that stand out from a
// ground by a contrast ratio.
#include "surface/drawing/tones.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing_fixture.h"

namespace tabrilo {
namespace {

using namespace drawing_fixture;

double chroma(Color c) {
  Lab l = to_lab(c);
  return std::hypot(l.a, l.b);
}

double hue(Color c) {
  Lab l = to_lab(c);
  return std::atan2(l.b, l.a);
}

// The angle between two hues, 0 to pi.
double apart(double p, double q) {
  double d = std::fabs(p - q);
  return std::min(d, 2 * M_PI - d);
}

bool near(Color a, Color b, double tol = 1.0 / 255) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// A row of `count` blocks of one colour, joined by "+".
Value row_of(int count, Color color, Counter& c) {
  Value out = block(c, color);
  for (int i = 1; i < count; ++i) out = beside(out, PLUS, block(c, color), c);
  return out;
}

TEST(Tones, OkLabRoundTripsAndPutsWhiteAtTheTop) {
  for (Color c : {hex_color("#85cddd"), hex_color("#ffbd62"), hex_color("#e0524a"), WHITE, BLACK})
    EXPECT_TRUE(near(from_lab(to_lab(c)), c, 1e-6));
  EXPECT_NEAR(to_lab(WHITE).L, 1, 1e-4);
  EXPECT_NEAR(to_lab(BLACK).L, 0, 1e-9);
  // A colour out of reach keeps its lightness and loses chroma until it can be shown.
  Color shown = from_lab({0.95, 0.3, 0.3});
  EXPECT_NEAR(to_lab(shown).L, 0.95, 2e-3);
  EXPECT_GE(shown.r, 0);
  EXPECT_LE(shown.r, 1);
}

TEST(Tones, BlendsStayAsBrightAsTheBrighterAndKeepTheirColour) {
  struct Case {
    const char* what;
    Color a, b;
  } cases[] = {
      {"teal and orange", hex_color("#65c9df"), hex_color("#ffbd62")},
      {"red and blue", hex_color("#e0524a"), hex_color("#4a7fe0")},
      {"red and green", hex_color("#e0524a"), hex_color("#4fb366")},
      {"teal and pink", hex_color("#85cddd"), hex_color("#f28bab")},
  };
  for (const Case& k : cases) {
    Counter c{1};
    Value mixed = beside(row_of(2, k.a, c), PLUS, row_of(2, k.b, c), c);
    Color model = untinted_pigment(mixed);  // the model's channel average, unchanged
    Color shown = shown_material_pigment(mixed);
    double brighter = std::max(to_lab(k.a).L, to_lab(k.b).L);
    EXPECT_GE(to_lab(shown).L, brighter - 2e-3) << k.what;
    EXPECT_GT(to_lab(shown).L, to_lab(model).L) << k.what;
    EXPECT_GT(chroma(shown), chroma(model) + 0.01) << k.what;
    // The hue lies between the two: closer to each than they are to each other.
    double between = apart(hue(k.a), hue(k.b));
    EXPECT_LT(apart(hue(shown), hue(k.a)), between) << k.what;
    EXPECT_LT(apart(hue(shown), hue(k.b)), between) << k.what;
  }
}

TEST(Tones, ABlendDependsOnWhatWasAddedNotOnHowItWasGrouped) {
  Counter c{1};
  Color teal = hex_color("#65c9df"), orange = hex_color("#ffbd62");
  Value flat = beside(row_of(3, teal, c), PLUS, block(c, orange), c);
  Value nested =
      beside(block(c, teal), PLUS, beside(row_of(2, teal, c), PLUS, block(c, orange), c), c);
  EXPECT_TRUE(near(shown_material_pigment(flat), shown_material_pigment(nested), 1e-9));
  // Three parts of teal to one of orange lean to teal.
  Color even = shown_material_pigment(beside(block(c, teal), PLUS, block(c, orange), c));
  EXPECT_LT(apart(hue(shown_material_pigment(flat)), hue(teal)), apart(hue(even), hue(teal)));
}

TEST(Tones, OnePigmentTintsAndPaintsShowAsTheModelDrawsThem) {
  Counter c{1};
  Color teal = hex_color("#65c9df");
  Model m;
  Value plain = row_of(3, teal, c);
  EXPECT_TRUE(near(shown_material_pigment(plain), teal));
  EXPECT_TRUE(near(shown_pigment(m, plain), pigment(m, plain)));
  // A tint adds to the blend shown, as it adds to the model's.
  Value red = Value::list(
      {Relation::to_value({1, 1}), Relation::to_value({0, 1}), Relation::to_value({0, 1})});
  Value mixed = beside(row_of(2, teal, c), PLUS, block(c, hex_color("#ffbd62")), c);
  Value tinted_mix = mixed.with("tint", red);
  EXPECT_DOUBLE_EQ(shown_material_pigment(tinted_mix).r, 1);
  // A painted group shows its paint, whatever its parts.
  Value painted_mix = painted(mixed, Value::map({{"id", 0}, {"rgb", red}}));
  EXPECT_TRUE(near(shown_pigment(m, painted_mix), Color{1, 0, 0, 1}));
  // Nothing with a quantity: nothing to show, as in the model.
  EXPECT_EQ(shown_material_pigment(Value::map({{"id", 90}, {"parts", Value::list()}})).a, 0);
}

TEST(Tones, ContrastAndShadesThatStandOut) {
  EXPECT_NEAR(contrast(BLACK, WHITE), 21, 1e-9);
  EXPECT_NEAR(contrast(INK, INK), 1, 1e-12);
  for (Color ground : {variable_color(1), variable_color(3), hex_color("#fff6a0"), BLACK,
                       hex_color("#3050c0"), Color{0.5, 0.5, 0.5, 1}}) {
    Color mark = standing_out(ground, ground, 3);
    EXPECT_GE(contrast(mark, ground), 3) << ground.r << " " << ground.g << " " << ground.b;
    // No further than needed: a little less would not do.
    EXPECT_LT(contrast(mark, ground), 3.3) << ground.r << " " << ground.g << " " << ground.b;
  }
  // Already apart: unchanged.
  EXPECT_TRUE(near(standing_out(INK, PAPER, 3), INK, 1e-12));
}

}  // namespace
}  // namespace tabrilo
