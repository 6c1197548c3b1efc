// Drawing constructions, asserted on the recording canvas: faces with their labels,
// pictures and bars, seams in each state with the dot of a reversed law, open slots,
// bracket plates, ribbons, locks, the dock's previews and the bounded style cache; and a
// few known pixels drawn by the Cairo canvas.
#include "surface/drawing/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "drawing_fixture.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/recording_canvas.h"
#include "platform/native/native_assets.h"
#include "surface/drawing/tones.h"

namespace tabrilo {
namespace {

using namespace drawing_fixture;

bool same(Color a, Color b, double tol = 1e-6) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol &&
         std::abs(a.a - b.a) < tol;
}

bool within_rect(Rect r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

bool inside(Rect outer, Rect r) {
  return r.x >= outer.x - 1e-9 && r.y >= outer.y - 1e-9 && r.x + r.w <= outer.x + outer.w + 1e-9 &&
         r.y + r.h <= outer.y + outer.h + 1e-9;
}

std::vector<DrawCall> of_color(const RecordingCanvas& c, std::string_view op, Color color) {
  std::vector<DrawCall> out;
  for (const DrawCall& d : c.calls_of(op))
    if (same(d.color, color)) out.push_back(d);
  return out;
}

// A board drawn at 120 px per unit with the origin at (600, 400).
struct Scene {
  Model m;
  Materials materials;
  Styles styles;
  Layouts layouts;
  RecordingCanvas canvas;
  FakeClock clock;
  std::vector<Body> geometry;
  Drawing d{canvas, m, materials, styles, layouts, look_at(120, {600, 400})};
  Counter c{1};

  Scene() {
    d.clock = &clock;
    d.geometry = &geometry;
  }
  std::int64_t put(const Value& n, Vec2 at = {}, bool closed = false) {
    m.roots.push(placed_node(n, at));
    if (closed) m.folded.set(node_id(n), true);
    m.next_id = c.next;
    return node_id(n);
  }
  void open(const Value& n) { m.folded.set(node_id(n), false); }
  void project() {
    refresh_observations(m);
    geometry = project_scene(m.roots, m.folded);
  }
  void draw() {
    project();
    render(d, geometry);
  }
  std::vector<Body> bodies_of(std::int64_t root) const {
    std::vector<Body> out;
    for (const Body& g : geometry)
      if (g.root == root) out.push_back(g);
    return out;
  }
  const Body* body(std::int64_t id) const {
    for (const Body& g : geometry)
      if (node_id(g.node) == id) return &g;
    return nullptr;
  }
};

std::int64_t seam_of(const Value& group) {
  for (const Value& p : group.get("parts").items())
    if (is_operator(p.get("node"))) return node_id(p.get("node"));
  return 0;
}

// ---- faces -------------------------------------------------------------------------

TEST(Faces, FoldedGroupsShowTheirLabelRaisedOverTheirPicture) {
  Scene s;
  Value product = beside(number(3, s.c), TIMES, number(4, s.c), s.c);
  Rect r{100, 100, 120, 120};
  face(s.d, r, product);
  std::vector<DrawCall> text = s.canvas.calls_of("draw_text");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "12");
  EXPECT_LT(text[0].points[0].y, 160);  // raised above the middle
  // Twelve cells in the lower area, each 0.8 of a cell.
  Rect area{112, 166, 96, 45.6};
  int cells = 0;
  for (const DrawCall& f : s.canvas.calls_of("fill_rounded"))
    if (inside(area, f.rect)) ++cells;
  EXPECT_EQ(cells, 12);

  // A unit block: "1" below the middle and nothing else than its tile.
  s.canvas.clear();
  face(s.d, r, block(s.c));
  text = s.canvas.calls_of("draw_text");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "1");
  EXPECT_GT(text[0].points[0].y, 160);
  EXPECT_EQ(s.canvas.count("fill_rounded"), 1u);
  EXPECT_EQ(s.canvas.count("draw_texture"), 1u);
}

TEST(Faces, TheLabelRisesOnlyOverAPictureOrBarThatIsDrawn) {
  Counter c{1};
  Value twelve = beside(number(3, c), TIMES, number(4, c), c);
  struct Case {
    const char* what;
    Value n;
    double side;  // the face's size in pixels
    bool raised;  // the label above the middle, something drawn under it
  } cases[] = {
      {"12 at 120 px", twelve, 120, true},
      {"12 at 30 px, its rows as bars", twelve, 30, true},
      {"12 at 12 px, nothing fits under its label", twelve, 12, false},
      {"1/3 at 30 px, its bar", value_node(Relation::rational(1, 3), c), 30, true},
      {"a 7/2 value, its label alone", value_node(Relation::rational(7, 2), c), 120, false},
  };
  for (const Case& k : cases) {
    Scene s;
    face(s.d, {0, 0, k.side, k.side}, k.n);
    std::vector<DrawCall> text = s.canvas.calls_of("draw_text");
    ASSERT_EQ(text.size(), 1u) << k.what;
    EXPECT_EQ(text[0].points[0].y < k.side / 2, k.raised) << k.what;
    // A label kept in the middle has nothing under it but the tile's one rounded box.
    if (!k.raised) {
      EXPECT_EQ(s.canvas.count("fill_rounded"), 1u) << k.what;
    }
  }
}

TEST(Faces, QuotientPictureHasADarkerFirstShareAndAnOrangeRemainder) {
  Scene s;
  Value quotient = beside(number(7, s.c), DIVIDE, number(2, s.c), s.c);
  face(s.d, {0, 0, 120, 120}, quotient);
  EXPECT_EQ(s.canvas.calls_of("draw_text")[0].text, "7/2");
  std::vector<DrawCall> rims = of_color(s.canvas, "stroke_rounded", REMAINDER_RIM);
  ASSERT_EQ(rims.size(), 1u);
  std::vector<DrawCall> cells;
  for (const DrawCall& f : s.canvas.calls_of("fill_rounded"))
    if (f.rect.y > 60 && f.rect.w < 30) cells.push_back(f);
  ASSERT_EQ(cells.size(), 7u);
  // Sorted by row: the first row's three cells, the remainder, then the second share.
  EXPECT_TRUE(same(cells[3].color, REMAINDER));
  EXPECT_LT(luminance(cells[0].color), luminance(cells[4].color));
  EXPECT_GT(cells[3].rect.x, cells[2].rect.x + cells[2].rect.w);
}

TEST(Faces, SmallRatiosShowAFractionBar) {
  struct Case {
    Rational q;
    double filled;  // share of the bar, -1 for no bar at all
    Color fill;
    std::size_t ticks;
  } cases[] = {
      {{1, 3}, 1.0 / 3, BAR_POSITIVE, 2},   {{-1, 2}, 0.5, BAR_NEGATIVE, 1},
      {{0, 1}, 0, BAR_POSITIVE, 0},         {{7, 2}, -1, BAR_POSITIVE, 0},
      {{1, 13}, 1.0 / 13, BAR_POSITIVE, 0},
  };
  for (const Case& k : cases) {
    Scene s;
    face(s.d, {0, 0, 100, 100}, value_node(k.q, s.c));
    std::vector<DrawCall> ground = of_color(s.canvas, "fill_rounded", BAR_GROUND);
    if (k.filled < 0) {
      EXPECT_TRUE(ground.empty());
      continue;
    }
    ASSERT_EQ(ground.size(), 1u) << k.q.n << "/" << k.q.d;
    std::vector<DrawCall> fill = of_color(s.canvas, "fill_rounded", k.fill);
    if (k.filled == 0) {
      EXPECT_TRUE(of_color(s.canvas, "fill_rounded", BAR_POSITIVE).empty());
      EXPECT_TRUE(of_color(s.canvas, "fill_rounded", BAR_NEGATIVE).empty());
    } else {
      ASSERT_EQ(fill.size(), 1u) << k.q.n << "/" << k.q.d;
      EXPECT_NEAR(fill[0].rect.w, k.filled * ground[0].rect.w, 1e-9);
    }
    EXPECT_EQ(s.canvas.count("draw_line"), k.ticks) << k.q.n << "/" << k.q.d;
  }
}

TEST(Faces, VariablesHaveTheirOwnHueAndAMarkerThatStandsOutFromAnyFace) {
  EXPECT_NEAR(hue_of(variable_color(1)), 0.72, 1e-9);
  EXPECT_NEAR(hue_of(variable_color(2)), 0.857, 1e-9);
  EXPECT_NEAR(hue_of(variable_color(4)), 0.131, 1e-9);
  {
    Scene s;
    face(s.d, {0, 0, 100, 100}, Value::map({{"id", 5}, {"variable", 2}}));
    // The face takes the variable's colour, a little lightened, under the block texture.
    std::vector<DrawCall> tex = s.canvas.calls_of("draw_texture");
    ASSERT_EQ(tex.size(), 1u);
    EXPECT_TRUE(same(tex[0].color, lighten(variable_color(2), 0.06)));
    std::vector<DrawCall> text = s.canvas.calls_of("draw_text");
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].text, "?");
    EXPECT_EQ(text[1].text, "?");
  }
  // Unpainted variables of several numbers and variables painted light, dark and bright:
  // the marker keeps the variable's hue and stands 3:1 apart from the face under it.
  auto paint = [](int r, int g, int b) {
    return Value::map(
        {{"id", 0},
         {"rgb", Value::list({Relation::to_value({r, 255}), Relation::to_value({g, 255}),
                              Relation::to_value({b, 255})})}});
  };
  std::vector<Value> variables;
  for (int k = 1; k <= 6; ++k) variables.push_back(Value::map({{"id", 10 + k}, {"variable", k}}));
  for (Value p : {paint(255, 255, 255), paint(0, 0, 0), paint(255, 220, 40), paint(128, 128, 128),
                  paint(40, 60, 200)})
    variables.push_back(painted(Value::map({{"id", 30}, {"variable", 1}}), p));
  for (const Value& v : variables) {
    Scene s;
    face(s.d, {0, 0, 100, 100}, v);
    std::vector<DrawCall> tex = s.canvas.calls_of("draw_texture");
    ASSERT_EQ(tex.size(), 1u);
    const DrawCall* mark = nullptr;
    const std::vector<DrawCall> fills = s.canvas.calls_of("fill_rounded");
    for (const DrawCall& f : fills)
      if (std::abs(f.rect.x - 5) < 1e-9 && std::abs(f.rect.w - 28) < 1e-9) mark = &f;
    ASSERT_NE(mark, nullptr);
    std::string what =
        std::to_string(v.get("variable").as_int()) + (v.has("surface") ? " painted" : "");
    EXPECT_GE(contrast(mark->color, tex[0].color), 3) << what;
    if (luminance(variable_color(1)) > 0.05 && !v.has("surface")) {
      EXPECT_NEAR(hue_of(mark->color), hue_of(variable_color(v.get("variable").as_int())), 1e-6)
          << what;
    }
  }
}

// The rounded boxes drawn inside the lower area of a face at (0, 0) of this side: the
// picture's cells or bars.
std::vector<DrawCall> picture_boxes(const RecordingCanvas& canvas, double side) {
  Rect area{0.1 * side, 0.55 * side, 0.8 * side, 0.38 * side};
  std::vector<DrawCall> out;
  for (const DrawCall& f : canvas.calls_of("fill_rounded"))
    if (inside(area, f.rect)) out.push_back(f);
  return out;
}

TEST(Faces, PicturesTooFineForCellsShowTheirRowsAsBarsThenTheirCount) {
  Counter c{1};
  Value nine_by_eight = beside(number(9, c), TIMES, number(8, c), c);
  Value twelve_by_twelve = beside(number(12, c), TIMES, number(12, c), c);
  {
    // Cells of about 3 px at 65 px a block: each copy of 9 as one bar, eight alike.
    Scene s;
    face(s.d, {0, 0, 65, 65}, nine_by_eight);
    std::vector<DrawCall> bars = picture_boxes(s.canvas, 65);
    ASSERT_EQ(bars.size(), 8u);
    for (const DrawCall& b : bars) {
      EXPECT_NEAR(b.rect.w, bars[0].rect.w, 1e-9);
      EXPECT_GT(b.rect.w, 5 * b.rect.h);
      EXPECT_GT(b.rect.y, bars[0].rect.y - 1e-9);
    }
    EXPECT_GT(bars[1].rect.y, bars[0].rect.y + bars[0].rect.h);  // apart, one under the other
    EXPECT_LT(s.canvas.calls_of("draw_text")[0].points[0].y, 65 / 2.0);  // the label raised
  }
  {
    // Twelve rows in 17 px are too close even for bars: a cell and the count.
    Scene s;
    face(s.d, {0, 0, 45, 45}, twelve_by_twelve);
    std::vector<DrawCall> text = s.canvas.calls_of("draw_text");
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].text, "144");
    EXPECT_EQ(text[1].text, "\u00d7144");
    EXPECT_GT(text[1].points[0].y, 45 / 2.0);
    EXPECT_EQ(picture_boxes(s.canvas, 45).size(), 1u);
  }
  {
    // At 120 px the same product's cells are large enough to be drawn one by one.
    Scene s;
    face(s.d, {0, 0, 120, 120}, nine_by_eight);
    EXPECT_EQ(picture_boxes(s.canvas, 120).size(), 72u);
  }
}

TEST(Faces, APaintedOrTintedGroupsPictureIsInItsPaint) {
  Scene s;
  Value red = Value::list(
      {Relation::to_value({1, 1}), Relation::to_value({0, 1}), Relation::to_value({0, 1})});
  Value red_three = painted(number(3, s.c), Value::map({{"id", 0}, {"rgb", red}}));
  Value sum = beside(red_three, PLUS, number(2, s.c), s.c);
  Value half_red = Value::list(
      {Relation::to_value({1, 2}), Relation::to_value({0, 1}), Relation::to_value({0, 1})});
  Value tinted_three = number(3, s.c).with("tint", half_red);
  s.put(red_three, {-3, 0}, true);
  s.put(sum, {0, 0}, true);
  s.put(tinted_three, {3, 0}, true);
  s.project();
  Color teal = darken(VALUE_COLOR, SHADE);
  auto cell_colors = [&](const Value& n) {
    s.canvas.clear();
    face(s.d, {0, 0, 120, 120}, n);
    std::vector<Color> out;
    for (const DrawCall& b : picture_boxes(s.canvas, 120)) out.push_back(b.color);
    return out;
  };
  std::vector<Color> cells = cell_colors(red_three);
  ASSERT_EQ(cells.size(), 3u);
  for (Color col : cells) EXPECT_TRUE(same(col, darken(Color{1, 0, 0, 1}, SHADE)));
  // Inside a sum the painted part keeps its paint and the rest its own colour.
  cells = cell_colors(sum);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(std::count_if(cells.begin(), cells.end(),
                          [](Color col) {
                            return same(col, darken(Color{1, 0, 0, 1}, SHADE));
                          }),
            3);
  EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [&](Color col) { return same(col, teal); }),
            2);
  cells = cell_colors(tinted_three);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_TRUE(same(cells[0], darken(tinted(VALUE_COLOR, tinted_three), SHADE)));
  // The picture the melody plays keeps the units' own colours.
  const Value& heard = s.layouts.construction_layout(red_three, observe(s.m, red_three));
  EXPECT_TRUE(same(heard.get("cells").at(0).get("color").as_color(), VALUE_COLOR));
}

TEST(Faces, ZeroShowsItsEmptyBarHoweverItWasMade) {
  Counter c{1};
  struct Case {
    const char* what;
    Value n;
  } cases[] = {
      {"1 − 1", beside(block(c), MINUS, block(c), c)},
      {"2 − 2", beside(number(2, c), MINUS, number(2, c), c)},
      {"the value 0", number(0, c)},
  };
  for (const Case& k : cases) {
    Scene s;
    s.put(k.n, {}, true);
    s.project();
    face(s.d, {0, 0, 120, 120}, k.n);
    EXPECT_EQ(s.canvas.calls_of("draw_text")[0].text, "0") << k.what;
    EXPECT_EQ(of_color(s.canvas, "fill_rounded", BAR_GROUND).size(), 1u) << k.what;
    // The tile's lip and the empty bar: no cells.
    EXPECT_EQ(s.canvas.count("fill_rounded"), 2u) << k.what;
  }
}

TEST(Faces, AMixedSumIsDrawnInItsBlendNotInTheAverageOfItsChannels) {
  Scene s;
  Value teal = block(s.c, hex_color("#65c9df")), orange = block(s.c, hex_color("#ffbd62"));
  Value sum = beside(teal, PLUS, orange, s.c);
  s.put(sum, {}, true);
  s.project();
  face(s.d, {0, 0, 120, 120}, sum);
  std::vector<DrawCall> tex = s.canvas.calls_of("draw_texture");
  ASSERT_EQ(tex.size(), 1u);
  Color blend = shown_material_pigment(observe(s.m, sum));
  EXPECT_TRUE(same(tex[0].color, lighten(blend, 0.06)));
  EXPECT_FALSE(same(tex[0].color, lighten(pigment(s.m, sum), 0.06), 0.02));
}

TEST(Faces, CarriagesCarryTheirQuantityUpToSix) {
  Value carriage = Value::map({{"id", 0}, {"asset", "carriage"}});
  struct Case {
    Value node;
    std::size_t cargo;
  };
  Counter c{1};
  Case cases[] = {{painted(number(9, c), carriage), 6},
                  {painted(Value::map({{"id", 77}, {"variable", 77}}), carriage), 0},
                  {carriage.with("id", 78), 3}};
  for (const Case& k : cases) {
    Scene s;
    face(s.d, {0, 0, 100, 100}, k.node);
    std::size_t cargo = 0;
    for (const DrawCall& t : s.canvas.calls_of("draw_texture"))
      cargo += t.text == "assets/materials/cargo.svg" ? 1 : 0;
    EXPECT_EQ(cargo, k.cargo);
  }
}

TEST(Faces, PolygonSurfacesHaveAsManyCornersAsTheirValue) {
  struct Case {
    Value n;
    std::size_t corners;
  };
  Counter c{1};
  Value poly = Value::map({{"id", 0}, {"shape", "polygon"}});
  Case cases[] = {{painted(number(20, c), poly), 12},
                  {painted(number(2, c), poly), 3},
                  {painted(value_node(Relation::rational(1, 2), c), poly), 3},
                  {painted(number(5, c), poly), 5}};
  for (const Case& k : cases) {
    Scene s;
    face(s.d, {0, 0, 100, 100}, k.n, 0, false);
    std::vector<DrawCall> polys = s.canvas.calls_of("fill_polygon");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].points.size(), k.corners);
    EXPECT_EQ(s.canvas.count("draw_texture"), 0u);
  }
}

// ---- seams -------------------------------------------------------------------------

// The tint of the seam texture drawn nearest a point.
Color seam_fill_at(const RecordingCanvas& c, Vec2 p) {
  for (const DrawCall& t : c.calls_of("draw_texture"))
    if (t.text == SEAM_TEXTURE && std::abs(center_of(t.rect).x - p.x) < 1e-6 &&
        std::abs(center_of(t.rect).y - p.y) < 1e-6)
      return t.color;
  return Color{0, 0, 0, 0};
}

TEST(Seams, EqualitiesShowTheirStatus) {
  Scene s;
  Value good = beside(beside(block(s.c), PLUS, block(s.c), s.c), EQUALS, number(2, s.c), s.c);
  Value bad = beside(beside(block(s.c), PLUS, block(s.c), s.c), EQUALS, number(3, s.c), s.c);
  Value open = beside(Value::map({{"id", _next(s.c)}, {"variable", 1}}), EQUALS,
                      Value::map({{"id", _next(s.c)}, {"variable", 2}}), s.c);
  s.put(good, {-3, 0});
  s.put(bad, {0, 2});
  s.put(open, {0, -2});
  s.draw();
  auto fill_of = [&](const Value& group) {
    return seam_fill_at(s.canvas, center_of(screen_rect(s.d, *s.body(seam_of(group)))));
  };
  EXPECT_TRUE(same(fill_of(good), SEAM_LIVE));
  EXPECT_TRUE(same(fill_of(bad), SEAM_CONFLICT));
  EXPECT_TRUE(same(fill_of(open), SEAM_PENDING));
  // Only the satisfied one glows.
  EXPECT_EQ(of_color(s.canvas, "fill_disc", with_alpha(SEAM_LIVE, 0.28)).size(), 1u);
  EXPECT_EQ(of_color(s.canvas, "draw_line", SEAM_RAYS).size(), 6u);
}

TEST(Seams, WaitingSeamsAreAmberAndOpenSlotsShowWhereNothingLies) {
  Scene s;
  Value pair = beside(block(s.c), PLUS, block(s.c), s.c);
  std::int64_t sid = seam_of(pair);
  std::int64_t second = pair.get("inputs").get(sid).at(1).as_int();
  // The second block taken away, the seam left with its one argument.
  Value one = pair.with("parts", Value::list()).with("links", Value::list());
  Value inputs = Value::map();
  inputs.set(sid, Value::list({pair.get("inputs").get(sid).at(0)}));
  Value parts = Value::list();
  for (const Value& p : pair.get("parts").items())
    if (node_id(p.get("node")) != second) parts.push(p);
  one = one.with("parts", parts).with("inputs", inputs);
  std::int64_t root = s.put(one, {0, 0});
  s.draw();
  Vec2 seam_at = center_of(screen_rect(s.d, *s.body(sid)));
  EXPECT_TRUE(same(seam_fill_at(s.canvas, seam_at), SEAM_PENDING));
  // The slot stands where the second block was: mirrored through the seam.
  std::vector<DrawCall> slot = of_color(s.canvas, "fill_rounded", with_alpha(SEAM_PENDING, 0.16));
  ASSERT_EQ(slot.size(), 1u);
  Vec2 host = center_of(screen_rect(s.d, s.bodies_of(root)[0]));
  Vec2 want{2 * seam_at.x - host.x, 2 * seam_at.y - host.y};
  EXPECT_NEAR(center_of(slot[0].rect).x, want.x, 1e-6);
  EXPECT_NEAR(center_of(slot[0].rect).y, want.y, 1e-6);
  EXPECT_NEAR(slot[0].rect.w, 120 - 2 * 0.06 * 120, 1e-6);
  EXPECT_FALSE(of_color(s.canvas, "draw_dashed_line", SLOT_OUTLINE).empty());

  // A block of another root lying there covers the slot.
  s.canvas.clear();
  s.put(block(s.c), {(want.x - 600) / 120, (want.y - 400) / 120});
  s.draw();
  EXPECT_TRUE(of_color(s.canvas, "fill_rounded", with_alpha(SEAM_PENDING, 0.16)).empty());
}

TEST(Seams, ReversedLawsDotTheSideTakenFrom) {
  for (bool swapped_sides : {false, true}) {
    Scene s;
    Value a = block(s.c), b = block(s.c);
    Value minus = beside(a, MINUS, b, s.c);
    std::int64_t sid = seam_of(minus);
    if (swapped_sides) {
      Value inputs = minus.get("inputs");
      inputs.set(sid, Value::list({node_id(b), node_id(a)}));
      minus = minus.with("inputs", inputs);
    }
    s.put(minus);
    s.draw();
    std::vector<DrawCall> dots = of_color(s.canvas, "fill_disc", INK);
    ASSERT_EQ(dots.size(), 1u);
    Vec2 seam_at = center_of(screen_rect(s.d, *s.body(sid)));
    Vec2 dot = center_of(dots[0].rect);
    EXPECT_NEAR(std::abs(dot.x - seam_at.x), 0.48 * GAP * 120, 1e-6);
    EXPECT_EQ(dot.x < seam_at.x, !swapped_sides);  // a stands on the left
    EXPECT_NEAR(dots[0].radius, 0.034 * 120, 1e-9);
  }
  // Sums carry no dot.
  Scene s;
  s.put(beside(block(s.c), PLUS, block(s.c), s.c));
  s.draw();
  EXPECT_TRUE(of_color(s.canvas, "fill_disc", INK).empty());
}

TEST(Seams, GlyphsAndTheirInk) {
  Scene s;
  seam(s.d, {50, 50}, 40, false, "×");
  std::vector<DrawCall> bars = s.canvas.calls_of("fill_polygon");
  ASSERT_EQ(bars.size(), 2u);
  // Turned by 45 degrees: the first corner lies off both axes of the centre.
  EXPECT_GT(std::abs(bars[0].points[0].x - 50), 1);
  EXPECT_GT(std::abs(bars[0].points[0].y - 50), 1);
  s.canvas.clear();
  seam(s.d, {50, 50}, 40, false, "÷");
  EXPECT_EQ(s.canvas.count("fill_polygon"), 1u);
  EXPECT_EQ(of_color(s.canvas, "fill_disc", INK).size(), 2u);
  s.canvas.clear();
  // "^" is drawn as the others are, from strokes of the plus sign's weight, centred on
  // the seam and as wide as the plus sign.
  seam(s.d, {50, 50}, 40, false, "+");
  std::vector<DrawCall> plus = s.canvas.calls_of("fill_polygon");
  s.canvas.clear();
  seam(s.d, {50, 50}, 40, false, "^");
  EXPECT_EQ(s.canvas.count("draw_text"), 0u);
  std::vector<DrawCall> chevron = s.canvas.calls_of("draw_polyline");
  ASSERT_EQ(chevron.size(), 1u);
  ASSERT_EQ(chevron[0].points.size(), 3u);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (Vec2 p : chevron[0].points)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  EXPECT_NEAR((x0 + x1) / 2, 50, 1e-9);
  EXPECT_NEAR((y0 + y1) / 2, 50, 1e-9);
  EXPECT_LT(chevron[0].points[1].y, y1);  // the point at the top
  double plus_x0 = 1e9, plus_x1 = -1e9;
  for (Vec2 p : plus[0].points) plus_x0 = std::min(plus_x0, p.x), plus_x1 = std::max(plus_x1, p.x);
  EXPECT_NEAR(x1 - x0, plus_x1 - plus_x0, 1e-9);
  EXPECT_NEAR(chevron[0].width, 0.22 * 20, 1e-9);
  EXPECT_TRUE(same(chevron[0].color, INK));
  // A dark painted seam takes white ink.
  s.canvas.clear();
  Value dark = Value::map(
      {{"id", 3},
       {"law", "+"},
       {"surface",
        Value::map({{"id", 0},
                    {"rgb", Value::list({Relation::to_value({1, 10}), Relation::to_value({1, 10}),
                                         Relation::to_value({1, 5})})}})}});
  seam(s.d, {50, 50}, 40, false, "+", false, false, dark);
  EXPECT_EQ(of_color(s.canvas, "fill_polygon", WHITE).size(), 2u);
}

// ---- constructions -----------------------------------------------------------------

TEST(Brackets, PlatesWhereTheOrderOfOperationsNeedsThem) {
  struct Case {
    const char* name;
    Value outer, inner;
    bool inner_first;
    std::size_t plates;
  } cases[] = {
      {"2 × (3 + 4)", TIMES, PLUS, false, 1},
      {"2 + (3 × 4)", PLUS, TIMES, false, 0},
      {"5 − (3 + 1)", MINUS, PLUS, false, 1},
      {"2 + (3 + 4) kept apart", PLUS, PLUS, false, 0},
  };
  for (const Case& k : cases)
    for (double scale : {120.0, 60.0, 30.0}) {
      Scene s;
      s.d.look.scale_px = scale;
      Value inner = beside(number(3, s.c), k.inner, number(4, s.c), s.c);
      Value outer = k.inner_first ? beside(inner, k.outer, number(5, s.c), s.c)
                                  : beside(number(2, s.c), k.outer, inner, s.c);
      std::int64_t root = s.put(outer);
      s.open(inner);
      s.project();
      std::vector<Body> mine = s.bodies_of(root);
      std::vector<std::vector<Body>> g = groupings(outer, mine);
      EXPECT_EQ(g.size(), k.plates) << k.name;
      if (!g.empty()) {
        EXPECT_EQ(g[0].size(), 3u) << k.name;
      }
      draw_boundaries(s.d, outer, mine);
      std::vector<DrawCall> lines =
          of_color(s.canvas, "stroke_rounded", with_alpha(FRAME_LINE, 0.7));
      ASSERT_EQ(lines.size(), 1u);
      // A plate is the raised panel in the plate colour, under the frame's bodies, inside
      // the frame line, which is drawn over it; at every scale it reaches at least 8 px
      // past the bodies it holds, and the frame holds the bodies 5 px off at least.
      Rect frame = lines[0].rect;
      EXPECT_TRUE(inside(frame, scope_frame(s.d, mine))) << k.name;
      std::size_t plates = 0;
      const std::vector<DrawCall>& calls = s.canvas.calls();
      for (std::size_t i = 1; i < calls.size(); ++i)
        if (calls[i].op == "fill_rounded" && same(calls[i].color, PLATE)) {
          ++plates;
          Rect plate = calls[i - 1].rect;  // the raised panel's lip spans the whole plate
          EXPECT_TRUE(inside(frame, plate)) << k.name;
          Rect held = grown(scope_frame(s.d, g[0]), -5);  // the bodies' own rectangles
          EXPECT_TRUE(inside(plate, grown(held, 8 - 1e-9))) << k.name << " at " << scale;
          // Below, the plate shows 8 px past the lip of the blocks' faces.
          EXPECT_GE(plate.y + plate.h, held.y + held.h + LIP * scale + 8 - 1e-9)
              << k.name << " at " << scale;
        }
      EXPECT_EQ(plates, k.plates) << k.name;
      EXPECT_EQ(s.canvas.calls().back().op, "stroke_rounded") << k.name;
    }
}

TEST(Brackets, FrameIsTheUnionOfTheBodiesGrownByFive) {
  Scene s;
  std::int64_t root = s.put(beside(block(s.c), PLUS, block(s.c), s.c), {0, 0});
  s.project();
  Rect f = scope_frame(s.d, s.bodies_of(root));
  EXPECT_NEAR(f.x, 600 - 120 - 5, 1e-9);
  EXPECT_NEAR(f.w, 240 + 10, 1e-9);
  EXPECT_NEAR(f.h, 120 + 10, 1e-9);
  EXPECT_EQ(scope_frame(s.d, {}).w, 0);
  // Nothing is framed for a lone block.
  s.canvas.clear();
  draw_boundaries(s.d, block(s.c), s.bodies_of(root));
  EXPECT_EQ(s.canvas.calls().size(), 0u);
}

TEST(Ribbons, APathOfFiveIsOneSmoothRibbonWithBeads) {
  Scene s;
  Value row = number(5, s.c).with("surface", Value::map({{"id", 0}, {"shape", "path"}}));
  s.put(row);
  s.draw();
  // Drawn twice (the shadow, then the ribbon), beads, and no block tiles.
  std::vector<DrawCall> lines = s.canvas.calls_of("draw_polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].points.size(), 4u * 8 + 1);
  EXPECT_NEAR(lines[1].width, 0.5 * 120, 1e-9);
  Color pig = pigment(s.m, row);
  EXPECT_EQ(of_color(s.canvas, "fill_disc", lighten(pig, 0.45)).size(), 5u);
  std::size_t blocks_drawn = 0;
  for (const DrawCall& t : s.canvas.calls_of("draw_texture"))
    blocks_drawn += t.text == BLOCK_TEXTURE ? 1 : 0;
  EXPECT_EQ(blocks_drawn, 0u);
}

TEST(Ribbons, ARingOfMoreThanThreeIsClosed) {
  Scene s;
  Value ring = woven_blocks({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, s.c);
  // Close the ring with a fourth seam between the last and the first block.
  Value parts = ring.get("parts");
  // Woven, (0, 1) hangs on (0, 0): the ring is closed between (1, 1) and (0, 1).
  auto at_cell = [&](double x, double y) {
    for (const Value& p : parts.items())
      if (!is_operator(p.get("node")) && p.get("pos").as_vec2().x == x &&
          p.get("pos").as_vec2().y == y)
        return node_id(p.get("node"));
    return std::int64_t(0);
  };
  std::int64_t first = at_cell(1, 1), last = at_cell(0, 1);
  std::int64_t closing = _next(s.c);
  Value links = ring.get("links");
  links.push(Value::list({last, closing}));
  links.push(Value::list({closing, first}));
  ring = ring.with("parts",
                   parts.pushed(placed_node(Value::map({{"id", closing}, {"law", "+"}}), {0.5, 1})))
             .with("links", links);
  Points at;
  for (const Value& p : parts.items()) {
    Vec2 q = p.get("pos").as_vec2();
    if (!is_operator(p.get("node"))) at.push_back({node_id(p.get("node")), {q.x * 100, q.y * 100}});
  }
  ASSERT_EQ(at.size(), 4u);
  draw_ribbon(s.d, ring, at, 100);
  std::vector<DrawCall> lines = s.canvas.calls_of("draw_polyline");
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<Vec2>& p = lines[1].points;
  EXPECT_NEAR(p.front().x, p.back().x, 1e-9);
  EXPECT_NEAR(p.front().y, p.back().y, 1e-9);
  EXPECT_EQ(p.size(), 4u * 8 + 1);
}

TEST(Locks, APadlockBetweenTouchingBlocks) {
  Scene s;
  // An L: a, b to its right, c under b joined to a's chain; b and c touch.
  Value a = block(s.c), b = block(s.c), c = block(s.c);
  Value pair = beside(a, PLUS, b, s.c);
  Vec2 at_b = by_id(pair.get("parts"), node_id(b)).get("pos").as_vec2();
  Value group = attached(pair, node_id(b), c, {at_b.x, at_b.y + 1}, s.c);
  Value links = group.get("links");
  std::int64_t right = node_id(a), below_a = node_id(c);
  links.push(Value::list({node_id(b), node_id(c), true}));
  right = node_id(b);
  group = group.with("links", links);
  std::int64_t root = s.put(group);
  s.project();
  draw_locks(s.d, group, s.bodies_of(root));
  // One padlock: an ink body with a light keyhole, under an ink shackle, the whole lock
  // centred midway between the two blocks.
  std::vector<DrawCall> body = of_color(s.canvas, "fill_rounded", INK);
  std::vector<DrawCall> shackle = of_color(s.canvas, "draw_arc", INK);
  std::vector<DrawCall> hole = of_color(s.canvas, "fill_disc", PAPER);
  ASSERT_EQ(body.size(), 1u);
  ASSERT_EQ(shackle.size(), 1u);
  ASSERT_EQ(hole.size(), 1u);
  Vec2 p = center_of(screen_rect(s.d, *s.body(right)));
  Vec2 q = center_of(screen_rect(s.d, *s.body(below_a)));
  Vec2 mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
  Rect lock = body[0].rect, arc = shackle[0].rect;
  double top = arc.y - shackle[0].width / 2, bottom = lock.y + lock.h;
  EXPECT_NEAR((top + bottom) / 2, mid.y, 1e-6);
  EXPECT_NEAR(lock.x + lock.w / 2, mid.x, 1e-6);
  EXPECT_NEAR(arc.x + arc.w / 2, mid.x, 1e-6);
  EXPECT_LT(arc.y + arc.h / 2, lock.y + 1e-9);  // the shackle stands on the body
  EXPECT_GT(lock.w, arc.w);
  EXPECT_TRUE(within_rect(lock, center_of(hole[0].rect)));
  // Large enough to read at 120 px a unit: a body two tenths of a unit wide.
  EXPECT_NEAR(lock.w, 0.2 * 120, 1e-9);
}

// ---- previews ----------------------------------------------------------------------

TEST(Previews, OutcomeAndKeyEffectNeedThePanels) {
  Scene s;
  Value sum = beside(number(2, s.c), PLUS, number(3, s.c), s.c);
  Value plan = Value::map({{"op", "contact"}, {"root", placed_node(sum, {0, 0})}});
  Model o;
  o.roots.push(placed_node(sum, {0, 0}));
  EXPECT_FALSE(draw_outcome(s.d, plan, o));
  EXPECT_FALSE(draw_key_effect(s.d, Value::map({{"id", 1}, {"rotate", 1}})));
  s.d.look.context = {Rect{700, 100, 96, 80}, Rect{800, 100, 96, 80}, Rect{900, 100, 96, 80}};
  EXPECT_FALSE(draw_outcome(s.d, Value::map({{"op", "contact"}}), o));
  ASSERT_TRUE(draw_outcome(s.d, plan, o));
  std::vector<DrawCall> panel = of_color(s.canvas, "fill_rounded", OUTCOME_PANEL);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_NEAR(panel[0].rect.w, 296, 1e-9);
  // 2 + 3 is complete: its value 5 at the right end after "=", the parts before it.
  std::vector<std::string> texts;
  for (const DrawCall& t : s.canvas.calls_of("draw_text")) texts.push_back(t.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "="), texts.end());
  EXPECT_EQ(texts.back(), "3");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "5"), texts.end());
  EXPECT_EQ(of_color(s.canvas, "draw_line", EDGE).size(), 2u);
}

TEST(Previews, OutcomeOfACutShowsTheFocusedPiece) {
  Scene s;
  s.d.look.context = {Rect{700, 100, 96, 80}, Rect{800, 100, 96, 80}, Rect{900, 100, 96, 80}};
  std::vector<Value> drawn;
  s.d.icon_at = [&](Drawing&, Rect, const Value& n) { drawn.push_back(n); };
  Value a = number(4, s.c), b = block(s.c);
  Value plan = Value::map({{"op", "separation"},
                           {"parts", Value::list({placed_node(a, {0, 0}), placed_node(b, {2, 0})})},
                           {"focus", node_id(b)}});
  Model o;
  ASSERT_TRUE(draw_outcome(s.d, plan, o));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], b);
  // Two pieces and no focus: nothing to show.
  drawn.clear();
  EXPECT_FALSE(draw_outcome(s.d, plan.without("focus"), o));
  EXPECT_TRUE(drawn.empty());
}

TEST(Previews, StructurePanelMakesRoomForTheSurfaceButton) {
  Scene s;
  s.d.look.context = {Rect{700, 100, 96, 80}, Rect{800, 100, 96, 80}, Rect{900, 100, 308, 80}};
  Value pair = beside(block(s.c), PLUS, block(s.c), s.c);
  auto right_edge = [&] {
    double right = 0;
    for (const PreviewEntry& e : structure_entries(s.d, pair))
      right = std::max(right, e.preview_rect.x + e.preview_rect.w);
    return right;
  };
  EXPECT_NEAR(right_edge(), 904 + 150 + 72, 1e-9);  // 72 px a unit, centred in 300
  s.d.look.selected_part = Value::map({{"id", 1}, {"surface", Value::map({{"id", 0}})}});
  EXPECT_NEAR(right_edge(), 904 + 99 + 72, 1e-9);  // centred in 0.66 of it
}

TEST(Previews, KeyEffectShowsSampleArrowResultForAKeyThatActs) {
  Scene s;
  s.d.look.context = {Rect{700, 100, 96, 80}, Rect{800, 100, 96, 80}, Rect{900, 100, 96, 80}};
  std::vector<Value> drawn;
  s.d.key_icon = [&](Drawing&, Rect, const Value& n) { drawn.push_back(n); };
  ASSERT_TRUE(draw_key_effect(s.d, Value::map({{"id", 1}, {"rotate", 1}})));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(material_quantity(drawn[0]), 3);
  EXPECT_EQ(drawn[1].get("turn").as_int(), 1);
  EXPECT_EQ(s.canvas.calls_of("draw_text").at(0).text, "→");
  // A number key shows its own icon.
  drawn.clear();
  Value two = number(2, s.c);
  ASSERT_TRUE(draw_key_effect(s.d, two));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], two);
}

TEST(Previews, ActedIconShowsBeforeAndAfter) {
  Scene s;
  ASSERT_TRUE(acted_icon(s.d, {0, 0, 100, 50}, Value::map({{"id", 1}, {"rotate", 1}})));
  std::vector<DrawCall> tiles = s.canvas.calls_of("draw_texture");
  ASSERT_EQ(tiles.size(), 4u);
  // Before: two side by side, the right one marked; after a quarter turn: one above the other.
  EXPECT_TRUE(same(tiles[1].color, ACTED_MARK));
  EXPECT_NEAR(tiles[0].rect.y, tiles[1].rect.y, 1e-9);
  EXPECT_NEAR(tiles[2].rect.x, tiles[3].rect.x, 1e-9);
  EXPECT_GT(tiles[2].rect.x, 50);
  // A key that changes nothing cannot be shown: a whole turn only writes the pose.
  s.canvas.clear();
  EXPECT_FALSE(acted_icon(s.d, {0, 0, 100, 50}, Value::map({{"id", 1}, {"rotate", 4}})));
  EXPECT_EQ(s.canvas.calls().size(), 0u);
}

TEST(Previews, EntriesAreScaledIntoTheTarget) {
  Counter c{1};
  Value sum = beside(block(c), PLUS, block(c), c);
  std::vector<PreviewEntry> e = entries_in({0, 0, 200, 50}, sum);
  ASSERT_EQ(e.size(), 3u);
  // Two cells wide, one high: 50 px a unit, centred; the seam on the face between.
  double left = 1e9, right = -1e9;
  for (const PreviewEntry& p : e) {
    if (p.body.seam) {
      EXPECT_NEAR(p.preview_rect.w, 50 * GAP, 1e-9);
      EXPECT_NEAR(center_of(p.preview_rect).x, 100, 1e-9);
      continue;
    }
    EXPECT_NEAR(p.preview_rect.w, 50, 1e-9);
    left = std::min(left, p.preview_rect.x);
    right = std::max(right, p.preview_rect.x + p.preview_rect.w);
  }
  EXPECT_NEAR(left, 50, 1e-9);
  EXPECT_NEAR(right, 150, 1e-9);
  EXPECT_TRUE(entries_in({0, 0, 200, 50}, block(c)).empty());
}

// ---- styles ------------------------------------------------------------------------

TEST(Styles, BoxesAreRaisedOnlyWhenOpaqueBorderedAndLarge) {
  Styles styles;
  EXPECT_TRUE(styles.style({0, 0, 40, 40}, PAPER, 10, EDGE).raised);
  EXPECT_FALSE(styles.style({0, 0, 40, 20}, PAPER, 10, EDGE).raised);
  EXPECT_FALSE(styles.style({0, 0, 40, 40}, with_alpha(PAPER, 0.5), 10, EDGE).raised);
  EXPECT_FALSE(styles.style({0, 0, 40, 40}, PAPER, 10, Color{0, 0, 0, 0}).raised);
  EXPECT_FALSE(styles.style({0, 0, 10, 40}, PAPER, 3, EDGE).smooth);
  // Whatever was drawn first, each box gets its own corners and border: the raised panel
  // is keyed by its radius too.
  EXPECT_EQ(styles.style({0, 0, 40, 40}, PAPER, 9, EDGE).radius, 9);
  EXPECT_EQ(styles.style({0, 0, 40, 40}, PAPER, 14, EDGE).radius, 14);
  EXPECT_EQ(styles.style({0, 0, 40, 40}, PAPER, 9, EDGE).radius, 9);
  auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  EXPECT_TRUE(same(styles.style({0, 0, 20, 20}, PAPER, 4, EDGE).border, EDGE));
  EXPECT_TRUE(same(styles.style({0, 0, 20, 20}, PAPER, 4, INK).border, INK));
  // A fading colour makes a new key every frame: the cache never passes its limit.
  for (int i = 0; i < 3000; ++i) styles.style({0, 0, 20, 20}, with_alpha(INK, i / 3000.0), 4, EDGE);
  EXPECT_LE(styles.size(), Styles::STYLE_LIMIT);
  EXPECT_GT(styles.size(), 0u);
}

// ---- pixels ------------------------------------------------------------------------

TEST(RenderPixels, SatisfiedEqualityIsGreenAndAConflictRed) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas canvas(assets, 800, 600);
  canvas.clear(TABLE);
  Model m;
  Materials materials;
  Styles styles;
  Layouts layouts;
  Drawing d{canvas, m, materials, styles, layouts, look_at(120, {400, 300})};
  Counter c{1};
  Value good = beside(beside(block(c), PLUS, block(c), c), EQUALS, number(2, c), c);
  Value bad = beside(beside(block(c), PLUS, block(c), c), EQUALS, number(3, c), c);
  m.roots.push(placed_node(good, {0, -1}));
  m.roots.push(placed_node(bad, {0, 1}));
  refresh_observations(m);
  std::vector<Body> geometry = project_scene(m.roots, m.folded);
  render(d, geometry);
  auto at_seam = [&](const Value& group) {
    for (const Body& g : geometry)
      if (node_id(g.node) == seam_of(group)) return center_of(screen_rect(d, g));
    return Vec2{};
  };
  // Between the two bars of "=".
  Vec2 p = at_seam(good), q = at_seam(bad);
  Color green = canvas.pixel(int(p.x), int(p.y)), red = canvas.pixel(int(q.x), int(q.y));
  EXPECT_GT(green.g, green.r + 0.15);
  EXPECT_GT(green.g, green.b + 0.15);
  EXPECT_GT(red.r, red.g + 0.15);
  EXPECT_GT(red.r, red.b + 0.15);
  // The glyph's bar is ink.
  Color bar = canvas.pixel(int(p.x), int(std::round(p.y - 0.23 * 20)));
  EXPECT_LT(luminance(bar), 0.4);
}

}  // namespace
}  // namespace tabrilo
