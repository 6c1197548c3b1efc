// Driver targets named by what they are: matched against a small state record (a train
// with a carriage in its bay, two loose pieces of one label, an open sum, a tray).
#include "app/targets.h"

#include <gtest/gtest.h>

#include <string>

namespace tabrilo {
namespace {

using Json = nlohmann::ordered_json;

Json body(int id, bool seam, const char* label, double x, double y) {
  return Json{{"id", id},
              {"seam", seam},
              {"symbol", seam ? "+" : ""},
              {"label", label},
              {"rect", Json::array({x, y, seam ? 10.0 : 40.0, seam ? 10.0 : 40.0})}};
}

Json root(int id, const char* label, bool closed, Json bays, double tx, double ty, Json bodies) {
  return Json{{"id", id},     {"label", label},    {"closed", closed}, {"moving", false},
              {"bays", bays}, {"table", {tx, ty}}, {"bodies", bodies}};
}

// The engine in the last bay, a carriage of 1 standing in bay 0 that wants 3, two loose
// 2s, and an open 1 + 2 whose bodies span 100..200 pixels across.
Json screen() {
  Json roots = Json::array({
      // Lists spelled out: a braced list of one element is that element to some compilers.
      root(2, "1", true, Json::array({1}), 2.4, -1.4, Json::array({body(1, false, "1", 500, 100)})),
      root(5, "1", true, Json::array(), 0.8, -1.38, Json::array({body(4, false, "1", 400, 100)})),
      root(7, "2", true, Json::array(), -1.3, 0.6, Json::array({body(6, false, "2", 100, 300)})),
      root(9, "2", true, Json::array(), 1.3, 0.6, Json::array({body(8, false, "2", 300, 300)})),
      root(12, "3", false, Json::array(), 0.0, 2.0,
           Json::array({body(10, false, "1", 100, 400), body(11, true, "", 145, 415),
                        body(13, false, "2", 160, 400)})),
  });
  return Json{
      {"scale_px", 50.0},
      {"roots", roots},
      {"goals", Json::array({Json{{"table", {0.8, -1.4}}, {"quantity", 3}},
                             Json{{"table", {2.4, -1.4}}, {"quantity", 1}}})},
      {"keys",
       {{"0", {{"kind", "operator"}, {"label", "×"}, {"symbol", "×"}}},
        {"1", {{"kind", "variable"}, {"label", "?"}, {"symbol", ""}}},
        {"12", {{"kind", "operator"}, {"label", "+"}, {"symbol", "+"}}}}},
      {"slots", {{"0", {0, 0, 10, 10}}, {"1", {10, 0, 10, 10}}}},
  };
}

TEST(DescribedTargetTest, ResolvesToThePlainTargetTheViewLocates) {
  struct Case {
    const char* target;
    const char* plain;
    double dx, dy;
  } cases[] = {
      {R"({"root": {"label": "2"}})", R"({"root": 7})", 0, 0},
      {R"({"root": {"label": "2", "nth": 1}})", R"({"root": 9})", 0, 0},
      {R"({"root": {"nth": -1}})", R"({"root": 12})", 0, 0},
      // The engine and the carriage stand at bays (the carriage near it, not filling it).
      {R"({"root": {"loose": true}})", R"({"root": 7})", 0, 0},
      {R"({"root": {"loose": true, "closed": false}})", R"({"root": 12})", 0, 0},
      {R"({"root": {"bay": 0}})", R"({"root": 5})", 0, 0},
      {R"({"root": {"bay": -1}})", R"({"root": 2})", 0, 0},
      {R"({"body": {"root": {"nth": -1}, "seam": true, "nth": -1}})", R"({"body": 11})", 0, 0},
      {R"({"body": {"root": {"nth": -1}}})", R"({"body": 10})", 0, 0},
      {R"({"body": {"label": "2", "nth": -1}})", R"({"body": 13})", 0, 0},
      {R"({"body": {"root": {"nth": -1}, "most": "right"}})", R"({"body": 13})", 0, 0},
      {R"({"body": {"root": {"nth": -1}, "seam": false, "most": "left"}})", R"({"body": 10})", 0,
       0},
      {R"({"body": {"label": "2", "most": "up"}})", R"({"body": 6})", 0, 0},
      {R"({"result": {"closed": false}})", R"({"result": 12})", 0, 0},
      {R"({"key": {"symbol": "×"}})", R"({"slot": 0})", 0, 0},
      {R"({"key": {"kind": "variable"}})", R"({"slot": 1})", 0, 0},
      {R"({"bay": 0})", R"({"table": [0.8, -1.4]})", 0, 0},
      {R"({"bay": -1})", R"({"table": [2.4, -1.4]})", 0, 0},
      // Held by its first block (centre 120) the open sum (100..200) lands centred when
      // the block is dropped 30 pixels left of the bay.
      {R"({"bay": 0, "carrying": {"root": {"nth": -1}}})", R"({"table": [0.8, -1.4]})", -30, 0},
      {R"({"root": {"label": "2"}, "by": [0.5, -1]})", R"({"root": 7})", 25, -50},
      {R"({"slot": 3, "by": [1, 0]})", R"({"slot": 3})", 50, 0},
  };
  for (const Case& c : cases) {
    PlainTarget p = plain_target(Json::parse(c.target), screen());
    ASSERT_TRUE(p.ok) << c.target << ": " << p.error;
    EXPECT_EQ(p.target, Json::parse(c.plain)) << c.target;
    EXPECT_DOUBLE_EQ(p.shift.x, c.dx) << c.target;
    EXPECT_DOUBLE_EQ(p.shift.y, c.dy) << c.target;
  }
}

TEST(DescribedTargetTest, NamesWhatDidNotMatch) {
  struct Case {
    const char* target;
    const char* error;
  } cases[] = {
      {R"({"root": {"label": "9"}})", "no root matches {\"label\":\"9\"}"},
      {R"({"root": {"label": "1", "loose": true}})", "no root matches"},
      {R"({"root": {"label": "2", "nth": 2}})", "(2 do)"},
      {R"({"root": {"colour": "red"}})", "\"colour\" is no field of this selector"},
      {R"({"root": {"label": 2}})", "\"label\" has the wrong type"},
      {R"({"body": {"most": "middle"}})", "\"most\" is \"left\""},
      {R"({"body": {"root": {"label": "2"}, "seam": true}})", "no body matches"},
      // The "+" key lies on a tray page not shown.
      {R"({"key": {"symbol": "+"}})", "no key shown matches"},
      {R"({"bay": 2})", "no such bay"},
      {R"({"bay": "first"})", "a bay is named by its number"},
      {R"({"root": {"label": "2"}, "by": [1]})", "\"by\" is [dx, dy]"},
      {R"({"root": 7, "slot": 1})", "a target names one thing"},
      {R"({"root": 7, "carrying": {"root": 9}})", "\"carrying\" refines no target here"},
      {R"({"by": [1, 1]})", "a target names one thing"},
  };
  for (const Case& c : cases) {
    PlainTarget p = plain_target(Json::parse(c.target), screen());
    EXPECT_FALSE(p.ok) << c.target;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.target << ": " << p.error;
  }
}

TEST(DescribedTargetTest, PlainTargetsNeedNoStateRecord) {
  for (const char* t :
       {R"({"root": 7})", R"({"slot": 2})", R"({"button": "next"})", R"({"table": [1, 2]})"})
    EXPECT_FALSE(described(Json::parse(t))) << t;
  for (const char* t : {R"({"root": {"label": "2"}})", R"({"bay": 0})", R"({"key": {}})",
                        R"({"slot": 2, "by": [0, 1]})"})
    EXPECT_TRUE(described(Json::parse(t))) << t;
}

}  // namespace
}  // namespace tabrilo
