// The rules of a gesture that need no view: the move threshold, the drawn path stroke,
// a recorded motion's period and key slots, the new result's pitch, the whole-construction
// keys.
#include "surface/input/gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tabrilo {
namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells cells_of(const Value& v) {
  Cells out;
  for (const Value& c : v.items())
    out.emplace_back(static_cast<int>(c.at(0).as_int()), static_cast<int>(c.at(1).as_int()));
  return out;
}

Value body(Vec2 center, Vec2 size = {1, 1}) {
  return Value::map({{"center", center}, {"size", size}});
}

const Rect AREA{-4, -3, 8, 6};
const Vec2 ORIGIN{-2.5, 0.5};

TEST(MoveThreshold, GrowsWithTheScaleButNeverUnderFourPixels) {
  EXPECT_DOUBLE_EQ(move_threshold(62), 6.2);
  EXPECT_DOUBLE_EQ(move_threshold(30), 4.0);
  // A press that moves 3 px stays a tap at either scale; 5 px is a drag only at 30.
  EXPECT_FALSE(left_press({100, 100}, {103, 100}, 62));
  EXPECT_FALSE(left_press({100, 100}, {103, 100}, 30));
  EXPECT_FALSE(left_press({100, 100}, {104, 103}, 62));
  EXPECT_TRUE(left_press({100, 100}, {104, 103}, 30));
  EXPECT_TRUE(left_press({100, 100}, {100, 107}, 62));
}

TEST(Stroke, FollowsThePointerAndBacksUpCellByCell) {
  Value cells = extend_stroke(Value(), ORIGIN, {ORIGIN.x + 3.2, ORIGIN.y}, AREA, Value::list());
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  // Down two cells from there: the horizontal part is within reach, so it goes down.
  cells = extend_stroke(cells, ORIGIN, {ORIGIN.x + 3, ORIGIN.y + 2}, AREA, Value::list());
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));
  // Dragged back along itself, the stroke shrinks.
  cells = extend_stroke(cells, ORIGIN, {ORIGIN.x + 3, ORIGIN.y}, AREA, Value::list());
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  cells = extend_stroke(cells, ORIGIN, {ORIGIN.x + 1.1, ORIGIN.y + 0.2}, AREA, Value::list());
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {1, 0}}));
  // Near the pointer nothing changes.
  EXPECT_EQ(cells_of(extend_stroke(cells, ORIGIN, {ORIGIN.x + 1.5, ORIGIN.y}, AREA, Value::list())),
            (Cells{{0, 0}, {1, 0}}));
}

TEST(Stroke, NeverCrossesItself) {
  Value loop = Value::list(
      {Value::list({0, 0}), Value::list({1, 0}), Value::list({1, 1}), Value::list({0, 1})});
  // Pointing up at the first cell: the step is taken by the stroke, the other step is
  // not wanted, so nothing grows.
  Value cells = extend_stroke(loop, ORIGIN, {ORIGIN.x, ORIGIN.y - 1}, AREA, Value::list());
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  // Up and to the left: the upward step is taken, the left one is tried instead.
  cells = extend_stroke(loop, ORIGIN, {ORIGIN.x - 1, ORIGIN.y - 1.2}, AREA, Value::list());
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}));
}

TEST(Stroke, StopsAtBodiesAndAtTheTableEdge) {
  Value geometry = Value::list({body({ORIGIN.x + 3, ORIGIN.y})});
  Value cells = extend_stroke(Value(), ORIGIN, {ORIGIN.x + 5, ORIGIN.y}, AREA, geometry);
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {1, 0}, {2, 0}}));
  // A seam's small body beside the path blocks only the cell it overlaps.
  Value seam = Value::list({body({ORIGIN.x + 1.5, ORIGIN.y + 1.6}, {1.0 / 3, 1.0 / 3})});
  EXPECT_EQ(cells_of(extend_stroke(Value(), ORIGIN, {ORIGIN.x + 2, ORIGIN.y}, AREA, seam)).size(),
            3u);
  // The left edge of the area is at -4: the cell at -3.5 fits, the next does not.
  cells = extend_stroke(Value(), ORIGIN, {-9, ORIGIN.y}, AREA, Value::list());
  EXPECT_EQ(cells_of(cells), (Cells{{0, 0}, {-1, 0}}));
  // The first cell is the press point clamped half a cell inside the area.
  Vec2 o = stroke_origin({-5, 9}, AREA);
  EXPECT_DOUBLE_EQ(o.x, -3.5);
  EXPECT_DOUBLE_EQ(o.y, 2.5);
  EXPECT_FALSE(stroke_cell_free({-3.6, 0}, AREA, Value::list()));
  EXPECT_TRUE(stroke_cell_free({-3.5005, 0}, AREA, Value::list()));
}

TEST(Stroke, NeverExceedsFortyCellsYetCanBeDrawnBack) {
  const Rect wide{-50, -50, 100, 100};
  Value cells = extend_stroke(Value(), {0, 0}, {45, 0}, wide, Value::list());
  EXPECT_EQ(cells.size(), STROKE_LIMIT);
  EXPECT_EQ(cells_of(cells).back(), std::make_pair(39, 0));
  cells = extend_stroke(cells, {0, 0}, {45, 5}, wide, Value::list());
  EXPECT_EQ(cells.size(), STROKE_LIMIT);
  cells = extend_stroke(cells, {0, 0}, {30, 0}, wide, Value::list());
  EXPECT_EQ(cells.size(), 31u);
}

TEST(Stroke, CentreIsTheMiddleOfTheCellsBox) {
  Value cells = Value::list(
      {Value::list({0, 0}), Value::list({1, 0}), Value::list({1, -1}), Value::list({2, -1})});
  Value record = stroke_record(cells, {0.5, 0.5});
  EXPECT_EQ(record.get("cells"), cells);
  Vec2 c = record.get("center").as_vec2();
  EXPECT_DOUBLE_EQ(c.x, 1.5);
  EXPECT_DOUBLE_EQ(c.y, 0.0);
}

TEST(Recording, PeriodAndKeySlots) {
  EXPECT_DOUBLE_EQ(recording_period(10000), 4.0);
  EXPECT_DOUBLE_EQ(recording_period(100), 0.4);
  EXPECT_DOUBLE_EQ(recording_period(1500), 1.5);
  struct Case {
    const char* mode;
    bool living;
    std::int64_t first, end;
  };
  for (const Case& c : {Case{"sandbox", false, 21, 29}, Case{"world", true, 0, 0},
                        Case{"addition", false, 0, 19}, Case{"s1", false, 0, 19}}) {
    SlotRange r = recording_slots(c.mode, c.living);
    EXPECT_EQ(r.first, c.first) << c.mode;
    EXPECT_EQ(r.end, c.end) << c.mode;
  }
}

TEST(Feedback, NewResultPitchRisesWithTheQuantityUpToAnOctave) {
  EXPECT_DOUBLE_EQ(result_pitch(0), 1.0);
  EXPECT_NEAR(result_pitch(9), 1 + std::log(10.0) * 0.16, 1e-12);
  EXPECT_NEAR(result_pitch(-9), result_pitch(9), 1e-12);
  EXPECT_DOUBLE_EQ(result_pitch(1e9), 2.0);
}

TEST(Keys, WholeConstructionKeys) {
  Value group_with_variable = Value::map(
      {{"id", 5},
       {"parts", Value::list({Value::map(
                     {{"node", Value::map({{"id", 6}, {"variable", 1}})}, {"pos", Vec2{}}})})}});
  Value plain_group = Value::map(
      {{"id", 5},
       {"parts", Value::list({Value::map({{"node", Value::map({{"id", 6}})}, {"pos", Vec2{}}})})}});
  EXPECT_TRUE(acts_on_whole(Value::map({{"id", 1}, {"motion", Value::map()}})));
  EXPECT_TRUE(acts_on_whole(Value::map({{"id", 1}, {"record", true}})));
  EXPECT_TRUE(acts_on_whole(Value::map({{"id", 1}, {"stop", true}})));
  EXPECT_TRUE(acts_on_whole(Value::map({{"id", 1}, {"rotate", 1}})));
  EXPECT_TRUE(acts_on_whole(group_with_variable));
  EXPECT_FALSE(acts_on_whole(plain_group));
  EXPECT_FALSE(acts_on_whole(Value::map({{"id", 1}, {"law", "+"}})));
  EXPECT_FALSE(acts_on_whole(Value::map()));
}

}  // namespace
}  // namespace tabrilo
