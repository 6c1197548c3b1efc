// Construction pictures: the arithmetic pictures of ×, −, ÷, the fall-backs to the
// blocks as they lie and to the value's own cells, the bounds, and the cache.
#include "surface/view/pictures.h"

#include <gtest/gtest.h>

#include <set>

#include "drawing_fixture.h"
#include "model/toy_model.h"
#include "platform/canvas.h"

namespace tabrilo {
namespace {

using namespace drawing_fixture;

Value layout_of(const Value& whole) {
  Model m;
  return laid_out(whole, observe(m, whole));
}

std::vector<Vec2> positions(const Value& layout) {
  std::vector<Vec2> out;
  for (const Value& c : layout.get("cells").items()) out.push_back(c.get("pos").as_vec2());
  return out;
}

void expect_span(const Value& layout, Vec2 want) {
  Vec2 span = layout.get("span").as_vec2();
  EXPECT_DOUBLE_EQ(span.x, want.x);
  EXPECT_DOUBLE_EQ(span.y, want.y);
}

bool same_color(Color a, Color b) {
  return std::abs(a.r - b.r) < 1e-9 && std::abs(a.g - b.g) < 1e-9 && std::abs(a.b - b.b) < 1e-9;
}

TEST(Pictures, ProductIsTheFirstOperandOncePerUnitOfTheSecond) {
  Counter c;
  Value three = number(3, c), four = number(4, c);
  Value layout = layout_of(beside(three, TIMES, four, c));
  ASSERT_EQ(layout.get("cells").size(), 12u);
  expect_span(layout, {3, 4});
  std::vector<Vec2> at = positions(layout);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(at[i].x, i % 3) << i;
    EXPECT_EQ(at[i].y, i / 3) << i;
  }
  // Row r was made by the r-th unit of 4 acting on each unit of 3.
  Value fours = blocks(four);
  for (int i = 0; i < 12; ++i) {
    const Value& by = layout.get("cells").at(i).get("by");
    ASSERT_EQ(by.size(), 2u);
    EXPECT_EQ(by.at(1).as_int(), node_id(fours.at(i / 3).get("node"))) << i;
  }
}

TEST(Pictures, DifferenceLeavesOutTheTakenCells) {
  Counter c;
  Value layout = layout_of(beside(number(7, c), MINUS, number(2, c), c));
  ASSERT_EQ(layout.get("cells").size(), 5u);
  expect_span(layout, {5, 1});
  for (const Value& cell : layout.get("cells").items()) EXPECT_EQ(cell.get("out").as_string(), "");
}

TEST(Pictures, QuotientDealsSharesWithTheRemainderApart) {
  Counter c;
  Value layout = layout_of(beside(number(7, c), DIVIDE, number(2, c), c));
  const Value& cells = layout.get("cells");
  ASSERT_EQ(cells.size(), 7u);
  expect_span(layout, {4.5, 2});
  int first = 0, shares = 0, left = 0;
  for (const Value& cell : cells.items()) {
    Vec2 p = cell.get("pos").as_vec2();
    if (cell.get("remainder").as_bool()) {
      ++left;
      EXPECT_EQ(p.x, 3.5);
      EXPECT_EQ(p.y, 0);
      EXPECT_TRUE(same_color(cell.get("color").as_color(), hex_color("#e8a26a")));
      continue;
    }
    EXPECT_LT(p.x, 3);
    if (p.y == 0) {
      ++first;
      EXPECT_DOUBLE_EQ(cell.get("shade").as_number(), 0.5);
    } else {
      ++shares;
      EXPECT_EQ(cell.get("out").as_string(), "share");
      EXPECT_DOUBLE_EQ(cell.get("shade").as_number(), 0.26);
    }
  }
  EXPECT_EQ(first, 3);
  EXPECT_EQ(shares, 3);
  EXPECT_EQ(left, 1);
  // Sorted by row, then column: the remainder closes the first row.
  EXPECT_EQ(positions(layout)[3].x, 3.5);
}

TEST(Pictures, WithoutArithmeticPictureTheBlocksShowAsTheyLie) {
  Counter c;
  // 5 ÷ 7 deals no unit to a share: the twelve blocks in their rows of 5, 5 and 2.
  Value small = layout_of(below(number(5, c), DIVIDE, number(7, c), c));
  EXPECT_EQ(small.get("cells").size(), 12u);
  expect_span(small, {5, 3});
  // 25 × 20 would pair 500 cells: the 45 blocks side by side.
  Value big = layout_of(beside(number(25, c), TIMES, number(20, c), c));
  EXPECT_EQ(big.get("cells").size(), 45u);
  expect_span(big, {10, 5});
}

TEST(Pictures, SumsKeepTheirShape) {
  Counter c;
  // An L of four blocks.
  Value ell = layout_of(woven_blocks({{0, 0}, {0, 1}, {0, 2}, {1, 2}}, c));
  std::vector<Vec2> at = positions(ell);
  ASSERT_EQ(at.size(), 4u);
  expect_span(ell, {2, 3});
  EXPECT_EQ(at[3].x, 1);
  EXPECT_EQ(at[3].y, 2);
  // The palette's 8: a row of five with three centred under it.
  Value eight = layout_of(number(8, c));
  expect_span(eight, {5, 2});
  at = positions(eight);
  ASSERT_EQ(at.size(), 8u);
  EXPECT_EQ(at[5].x, 1);
  EXPECT_EQ(at[5].y, 1);
  // Its 7 (a row of two centred under five, half a cell in) comes out in rows of five.
  Value seven = layout_of(number(7, c));
  expect_span(seven, {5, 2});
  EXPECT_EQ(positions(seven)[6].x, 1);
}

TEST(Pictures, OwnCellsTallerThanWideAreTurned) {
  Counter c;
  // Three blocks stepping half a cell: neither whole cells nor rows of five.
  Value zigzag = woven_blocks({{0, 0}, {0.5, 1}, {0, 2}}, c);
  Value layout = layout_of(zigzag);
  ASSERT_EQ(layout.get("cells").size(), 3u);
  expect_span(layout, {3, 2});
  for (Vec2 p : positions(layout)) EXPECT_LE(p.y, 1);
}

TEST(Pictures, ValueNodesGiveNoPicture) {
  Counter c;
  for (std::int64_t n : {100, -3}) {
    EXPECT_EQ(layout_of(number(n, c)).size(), 0u) << n;
    EXPECT_EQ(layout_of(beside(number(n, c), PLUS, number(2, c), c)).size(), 0u) << n;
  }
  // Over 144 cells: no picture either.
  EXPECT_EQ(layout_of(beside(number(60, c), PLUS, number(60, c), c)).get("cells").size(), 120u);
  EXPECT_EQ(layout_of(beside(beside(number(60, c), PLUS, number(60, c), c), PLUS, number(30, c), c))
                .size(),
            0u);
}

TEST(Pictures, PaintedCopiesShowAsTheirPictures) {
  Counter c;
  Value carriage = Value::map({{"id", 0}, {"asset", "carriage"}});
  Value a = painted(number(2, c), carriage), b = painted(number(3, c), carriage);
  Value layout = layout_of(beside(a, PLUS, b, c));
  const Value& cells = layout.get("cells");
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells.at(0).get("asset").get("asset").as_string(), "carriage");
  EXPECT_DOUBLE_EQ(cells.at(0).get("quantity").as_number(), 2);
  EXPECT_DOUBLE_EQ(cells.at(1).get("quantity").as_number(), 3);
  EXPECT_EQ(cells.at(1).get("pos").as_vec2().x, 1);
}

TEST(Pictures, UnitsOfOperatorsNeedTwoArguments) {
  Counter c;
  Value open = beside(number(3, c), TIMES, number(4, c), c);
  std::int64_t seam = 0;
  for (const Value& p : open.get("parts").items())
    if (is_operator(p.get("node"))) seam = node_id(p.get("node"));
  Value inputs = open.get("inputs");
  inputs.set(seam, Value::list({inputs.get(seam).at(0)}));
  EXPECT_EQ(units_at(open.with("inputs", inputs), seam).size(), 0u);
  EXPECT_EQ(units(Value::map({{"id", 9}, {"law", "+"}})).size(), 0u);
  EXPECT_EQ(units(Value::map({{"id", 9}, {"variable", 9}})).size(), 0u);
  EXPECT_EQ(units(block(c)).size(), 1u);
}

TEST(Pictures, CacheKeepsLayoutsAndEmptiesWhenFull) {
  Layouts cache;
  Counter c;
  Model m;
  Value whole = beside(number(3, c), TIMES, number(4, c), c);
  Value value = observe(m, whole);
  const Value& first = cache.construction_layout(whole, value);
  EXPECT_EQ(first.get("cells").size(), 12u);
  EXPECT_EQ(&cache.construction_layout(whole, value), &first);
  for (std::int64_t n = 1; cache.size() <= Layouts::LAYOUT_LIMIT; ++n) {
    Value k = number(n % 60 + 2, c);
    cache.construction_layout(k, k);
  }
  EXPECT_EQ(cache.size(), Layouts::LAYOUT_LIMIT + 1);
  // A pair it holds does not empty it; a new pair does, and is then the only one.
  cache.construction_layout(whole, value);
  EXPECT_EQ(cache.size(), Layouts::LAYOUT_LIMIT + 1);
  Value fresh = beside(number(3, c), MINUS, number(1, c), c);
  EXPECT_EQ(cache.construction_layout(fresh, observe(m, fresh)).get("cells").size(), 2u);
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace tabrilo
