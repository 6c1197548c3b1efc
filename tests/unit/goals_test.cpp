// The goals drawn on the table over a real session and stations of our own, with a fake
// clock: the rail and the bays (open, wrong, filled; quantity and shaped), the train
// leaving the board, the testing machine's rows, verdicts and token strip, example
// pictures, the motion goal's lanes; and a few Cairo pixels of the bays.
#include "surface/drawing/goals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/cairo/cairo_canvas.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/headless/recording_canvas.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/drawing/render.h"
#include "surface/surface.h"
#include "windows.h"

namespace tabrilo {
namespace {

constexpr std::string_view CARRIAGE = "assets/materials/carriage.svg";
constexpr std::string_view ENGINE = "assets/materials/engine.svg";
constexpr std::string_view CARGO = "assets/materials/cargo.svg";
constexpr std::string_view BLOCK = "materials/block.png";
constexpr std::string_view RAIL = "materials/track.png";

// The stations these tests draw, kept here so that the shipped curriculum may change.
constexpr std::string_view STATIONS = R"({"worlds": [{"icon": "cargo", "stations": [
  {"id": "train", "cars": [2], "pieces": [1, 1]},
  {"id": "corner", "cars": [{"shape": [[0, 0], [0, 1], [1, 1]]}],
   "pieces": [{"shape": [[1, 1], [0, 1], [0, 0]]}]},
  {"id": "double", "cars": [], "pieces": [2], "keys": ["×"],
   "tool": {"kind": "function", "examples": [[2, 4], [3, 6], [5, 10]]}},
  {"id": "hop", "cars": [1], "pieces": [{"shape": [[0, 0], [1, 0]]}, 1], "keys": ["●"],
   "goal": {"moving": 1}},
  {"id": "parade", "cars": [2], "pieces": [{"shape": [[0, 0], [1, 0], [2, 0]]},
   {"shape": [[0, 0], [0, 1]]}, 2], "keys": ["●", "■"], "goal": {"moving": 2}},
  {"id": "sway", "cars": [], "pieces": [{"shape": [[0, 0], [1, 0]]}], "keys": ["●"],
   "goal": {"moving": 1, "relative": true}}
]}]})";

struct Game {
  FakeClock clock;
  MemoryStorage storage;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;
  std::vector<Body> entries;

  explicit Game(std::string_view mode) {
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.headless = true;
    platform.log = [](std::string_view) {};
    std::ifstream world(std::string(TABRILO_ASSET_DIR) + "/world.json");
    std::string world_text((std::istreambuf_iterator<char>(world)), {});
    LoadedContent loaded = read_content(STATIONS, world_text);
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    toy = std::make_unique<Toy>(platform, loaded.content, caches);
    toy->resize({1300, 800});
    toy->ready();
    toy->session->enter(mode);
    toy->layout();
  }
  Toy& view() { return *toy; }
  Vec2 screen(Vec2 p) const { return toy->screen(p); }
  double u() const { return toy->scale_px; }

  // The drawing record the frame hands to the goals.
  Drawing drawing(Canvas& canvas) {
    entries.clear();
    for (const Value& g : toy->geometry.items()) entries.push_back(body_of(g));
    Drawing d{canvas, toy->model(), toy->materials, *toy->styles, toy->layouts};
    d.geometry = &entries;
    d.clock = &clock;
    d.look.scale_px = toy->scale_px;
    d.look.origin = toy->origin;
    return d;
  }
  template <class Draw>
  RecordingCanvas record(Draw draw) {
    RecordingCanvas c;
    Drawing d = drawing(c);
    draw(*toy, d);
    return c;
  }

  // A closed root worth `q` standing at `pos`.
  void put(std::int64_t q, Vec2 pos) {
    Model& m = toy->session->model;
    Counter ids{m.next_id};
    Value n = value_node(Relation::rational(q), ids);
    m.next_id = ids.next;
    if (is_group(n)) m.folded.set(node_id(n), true);
    m.roots.push(placed_node(n, pos));
    toy->refresh();
  }
  // Moves every root standing within 0.3 of `from` to `to`.
  void move(Vec2 from, Vec2 to) {
    Model& m = toy->session->model;
    Value roots = Value::list();
    for (const Value& r : m.roots.items()) {
      Vec2 p = r.get("pos").as_vec2();
      roots.push(std::hypot(p.x - from.x, p.y - from.y) < 0.3 ? placed_node(r.get("node"), to) : r);
    }
    m.roots = roots;
    toy->refresh();
  }
};

bool same(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) <
         1e-9;
}
Rect square_at(Vec2 c, double side) { return {c.x - side / 2, c.y - side / 2, side, side}; }
Vec2 mid(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
bool near(Rect a, Rect b, double eps = 0.01) {
  return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.w - b.w) < eps &&
         std::abs(a.h - b.h) < eps;
}

std::vector<DrawCall> textures(const RecordingCanvas& c, std::string_view path) {
  std::vector<DrawCall> out;
  for (const DrawCall& k : c.calls_of("draw_texture"))
    if (k.text == path) out.push_back(k);
  return out;
}
std::vector<DrawCall> texts(const RecordingCanvas& c, std::string_view text) {
  std::vector<DrawCall> out;
  for (const DrawCall& k : c.calls_of("draw_text"))
    if (k.text == text) out.push_back(k);
  return out;
}
// The fill of the bay whose square is `r`.
Color bay_fill(const RecordingCanvas& c, Rect r) {
  for (const DrawCall& k : c.calls_of("fill_rounded"))
    if (near(k.rect, r)) return k.color;
  ADD_FAILURE() << "no bay at " << r.x << ", " << r.y;
  return {};
}
bool greenish(Color k) { return k.g > k.r + 0.08 && k.g > k.b + 0.04; }
bool reddish(Color k) { return k.r > k.g + 0.08 && k.r > k.b + 0.08; }

// ---- bays --------------------------------------------------------------------------

// "train": one car wanting 2 at (0.8, −1.4) and the engine's bay at (2.4, −1.4), which the
// engine piece fills from the start.
TEST(GoalsBays, AnOpenBayIsNeutralWithItsWantAndAFaintCarriage) {
  Game g("train");
  RecordingCanvas c = g.record(draw_goals);
  Rect car = square_at(g.screen({0.8, -1.4}), 1.22 * g.u());
  Rect engine = square_at(g.screen({2.4, -1.4}), 1.22 * g.u());
  Color open = bay_fill(c, car);
  EXPECT_FALSE(greenish(open));
  EXPECT_FALSE(reddish(open));
  EXPECT_TRUE(greenish(bay_fill(c, engine)));

  // The want above the open bay, the tick above the filled one, at least 15 px.
  ASSERT_EQ(texts(c, "2").size(), 1u);
  DrawCall want = texts(c, "2")[0];
  EXPECT_LT(want.points[0].y, car.y);
  EXPECT_GT(want.points[0].y, car.y - 0.4 * g.u());
  EXPECT_GE(want.width, 15);
  ASSERT_EQ(texts(c, "\u2713").size(), 1u);
  EXPECT_NEAR(texts(c, "\u2713")[0].points[0].y, want.points[0].y, 1e-9);

  // The open bay's carriage, a quarter opaque in a unit square; the filled engine bay
  // shows no picture of its own.
  std::vector<DrawCall> faint = textures(c, CARRIAGE);
  ASSERT_EQ(faint.size(), 1u);
  EXPECT_TRUE(near(faint[0].rect, square_at(g.screen({0.8, -1.4}), g.u())));
  EXPECT_NEAR(faint[0].color.a, 0.25, 1e-9);
  EXPECT_TRUE(textures(c, ENGINE).empty());
  EXPECT_TRUE(textures(c, CARGO).empty());  // an empty carriage waits

  // The rail: 0.48 below the bays, from 0.65 left of the first to 0.65 right of the last,
  // in segments 0.36 high: round(2.9 / 0.36) = 8 of them.
  std::vector<DrawCall> rail = textures(c, RAIL);
  ASSERT_EQ(rail.size(), 8u);
  EXPECT_NEAR(rail.front().rect.x, g.screen({0.15, 0}).x, 1e-6);
  EXPECT_NEAR(rail.back().rect.x + rail.back().rect.w, g.screen({3.05, 0}).x, 1e-6);
  EXPECT_NEAR(mid(rail[3].rect).y, g.screen({0, -0.92}).y, 1e-6);
  EXPECT_NEAR(rail[3].rect.h, 0.36 * g.u(), 1e-6);
}

TEST(GoalsBays, AWrongQuantityIsReddishAndTheRightOneTicked) {
  Game g("train");
  Rect car = square_at(g.screen({0.8, -1.4}), 1.22 * g.u());
  g.put(3, {0.85, -1.38});
  RecordingCanvas wrong = g.record(draw_goals);
  EXPECT_TRUE(reddish(bay_fill(wrong, car)));
  EXPECT_EQ(texts(wrong, "2").size(), 1u);       // still says what it wants
  EXPECT_EQ(texts(wrong, "\u2713").size(), 1u);  // the engine's only
  EXPECT_EQ(textures(wrong, CARRIAGE).size(), 1u);

  // Beyond 0.26 the stranger no longer counts as standing in the bay.
  g.move({0.85, -1.38}, {0.8, -1.1});
  EXPECT_FALSE(reddish(bay_fill(g.record(draw_goals), car)));

  g.move({0.8, -1.1}, {-3, 2});
  g.put(2, {0.8, -1.4});
  RecordingCanvas filled = g.record(draw_goals);
  EXPECT_TRUE(greenish(bay_fill(filled, car)));
  EXPECT_EQ(texts(filled, "2").size(), 0u);
  EXPECT_EQ(texts(filled, "\u2713").size(), 2u);
  EXPECT_TRUE(textures(filled, CARRIAGE).empty());
}

// "corner": one shaped car of cells (0, 0), (0, 1), (1, 1): 2 wide, its bay at (0.4, −1.4).
TEST(GoalsBays, AShapedBayOutlinesItsCellsAmberThenRedThenTicks) {
  Game g("corner");
  RecordingCanvas open = g.record(draw_goals);
  Rect bay = square_at(g.screen({0.4, -1.4}), 2 * g.u());
  Color fill = bay_fill(open, bay);
  EXPECT_FALSE(reddish(fill));
  EXPECT_FALSE(greenish(fill));
  // Each cell 0.92 wide at the bay's position + the cell − half the largest coordinates.
  std::vector<DrawCall> cells = open.calls_of("stroke_rect");
  ASSERT_EQ(cells.size(), 3u);
  Vec2 centres[] = {{-0.1, -1.9}, {-0.1, -0.9}, {0.9, -0.9}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(near(cells[i].rect, square_at(g.screen(centres[i]), 0.92 * g.u()))) << i;
    EXPECT_GT(cells[i].color.r, cells[i].color.b + 0.3) << "amber";
    EXPECT_GT(cells[i].color.g, cells[i].color.b + 0.2) << "amber";
  }
  EXPECT_EQ(texts(open, "3").size(), 0u);  // a shaped bay shows no number
  EXPECT_TRUE(textures(open, CARRIAGE).empty());
  // The rail reaches half the shaped car's width + 0.1 to its left: 1.1 > 0.65.
  EXPECT_NEAR(textures(open, RAIL).front().rect.x, g.screen({-0.7, 0}).x, 1e-6);

  g.put(3, {0.4, -1.4});
  RecordingCanvas wrong = g.record(draw_goals);
  EXPECT_TRUE(reddish(bay_fill(wrong, bay)));
  for (const DrawCall& k : wrong.calls_of("stroke_rect"))
    EXPECT_GT(k.color.r, k.color.g + 0.3) << "red";

  // The shaped piece itself, 0.5 away: within the 0.6 a shaped bay allows.
  // The piece was laid out at (0, 1.8), its row moved down for a shaped piece.
  g.move({0.4, -1.4}, {-3, 2.5});
  g.move({0, 1.8}, {0.4, -0.9});
  RecordingCanvas filled = g.record(draw_goals);
  EXPECT_TRUE(greenish(bay_fill(filled, bay)));
  EXPECT_EQ(filled.count("stroke_rect"), 0u);
  EXPECT_EQ(texts(filled, "\u2713").size(), 2u);
}

TEST(GoalsBays, AStationWithoutBaysDrawsNoTrainAndNoMachineOrMotionGoalWhereNoneIsAsked) {
  Game sandbox("sandbox");
  EXPECT_TRUE(sandbox.record(draw_goals).calls().empty());
  EXPECT_TRUE(sandbox.record(draw_departure).calls().empty());
  Game train("train");  // no tool, no motion goal
  EXPECT_TRUE(train.record(draw_machine).calls().empty());
  EXPECT_TRUE(train.record(draw_motion_goal).calls().empty());
}

// ---- the departure -----------------------------------------------------------------

TEST(GoalsDeparture, FilledCarsLeaveToTheRightFasterAndFasterUntilOffTheBoard) {
  Game g("train");
  g.put(2, {0.8, -1.4});
  Toy& v = g.view();
  v.departure = 0;
  EXPECT_TRUE(g.record(draw_departure).calls().empty());

  v.departure = DEPARTURE;  // t = 0: each car in a unit square on its bay
  RecordingCanvas start = g.record(draw_departure);
  ASSERT_EQ(textures(start, CARRIAGE).size(), 1u);
  ASSERT_EQ(textures(start, ENGINE).size(), 1u);
  EXPECT_TRUE(near(textures(start, CARRIAGE)[0].rect, square_at(g.screen({0.8, -1.4}), g.u())));
  EXPECT_EQ(textures(start, CARGO).size(), 2u);  // the occupant's quantity

  v.departure = 1.5;  // t = 0.25: a sixteenth of the board's width on
  RecordingCanvas early = g.record(draw_departure);
  ASSERT_EQ(textures(early, CARRIAGE).size(), 1u);
  EXPECT_NEAR(textures(early, CARRIAGE)[0].rect.x - textures(start, CARRIAGE)[0].rect.x,
              v.board.w / 16, 1e-6);

  // Whatever is not wholly inside the board is no longer drawn: the engine first.
  Rect board = v.board;
  auto inside = [&](Vec2 bay, double t) {
    Vec2 p = g.screen(bay);
    return p.x + board.w * t * t + g.u() / 2 <= board.x + board.w;
  };
  bool engine_gone_first = false;
  for (double left = 1.9; left > 0; left -= 0.1) {
    v.departure = left;
    double t = 1 - left / DEPARTURE;
    RecordingCanvas c = g.record(draw_departure);
    EXPECT_EQ(textures(c, CARRIAGE).size(), inside({0.8, -1.4}, t) ? 1u : 0u) << left;
    EXPECT_EQ(textures(c, ENGINE).size(), inside({2.4, -1.4}, t) ? 1u : 0u) << left;
    engine_gone_first |= textures(c, ENGINE).empty() && !textures(c, CARRIAGE).empty();
  }
  EXPECT_TRUE(engine_gone_first);
  v.departure = 0.01;
  EXPECT_TRUE(textures(g.record(draw_departure), CARRIAGE).empty());
}

// A shaped bay's car leaves with the piece that fills it: the piece is drawn on the
// moving car, not left standing where the bay was.
TEST(GoalsDeparture, APieceInAShapedBayLeavesWithItsCar) {
  Game g("corner");
  g.move({0, 1.8}, {0.4, -0.9});
  Toy& v = g.view();
  ASSERT_TRUE(v.goal_occupant(v.train_goal().at(0)).size() != 0);
  std::int64_t piece = node_id(v.goal_occupant(v.train_goal().at(0)).get("node"));
  std::vector<Rect> rest;
  for (const Value& b : v.geometry.items())
    if (b.get("root").as_int() == piece && !b.get("seam").as_bool()) rest.push_back(v.rect(b));
  ASSERT_EQ(rest.size(), 3u);

  v.departure = 1.0;  // t = 0.5: a quarter of the board's width on
  double travel = v.board.w / 4;
  RecordingCanvas frame;
  v.draw(frame);
  std::vector<DrawCall> blocks = textures(frame, BLOCK);
  ASSERT_EQ(blocks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(mid(blocks[i].rect).x, mid(rest[i]).x + travel, 1) << i;
    EXPECT_NEAR(mid(blocks[i].rect).y, mid(rest[i]).y, 1) << i;
  }
  // Gone with its car once that leaves the board.
  v.departure = 0.05;
  RecordingCanvas late;
  v.draw(late);
  EXPECT_TRUE(textures(late, BLOCK).empty());
}

// ---- the station's areas -----------------------------------------------------------

// Every station shipped in the data files, as they stand, laid out at the smallest windows
// the game supports: its bays with their wants, its machine, its motion goal and its
// pieces where they start never cover one another.
TEST(GoalsAreas, NoTwoAreasOfAnyShippedStationMeetOnTheSmallestWindows) {
  FakeClock clock;
  MemoryStorage storage;
  NativeAssets assets{TABRILO_ASSET_DIR};
  Platform platform;
  platform.storage = &storage;
  platform.clock = &clock;
  platform.assets = &assets;
  platform.headless = true;
  platform.log = [](std::string_view) {};
  LoadedContent content = load_content(assets);
  ASSERT_TRUE(content.ok()) << content.error;
  ToyCaches caches;
  Toy toy(platform, content.content, caches);
  toy.ready();
  ASSERT_GT(toy.session->station_order.size(), 0u);
  auto meet = [](Rect a, Rect b) {
    const double eps = 0.01;
    return a.x < b.x + b.w - eps && b.x < a.x + a.w - eps && a.y < b.y + b.h - eps &&
           b.y < a.y + a.h - eps;
  };
  for (Vec2 size : testing_support::smallest_windows()) {
    toy.resize(size);
    for (const Value& id : toy.session->station_order.items()) {
      toy.enter_mode(id.as_string());
      ASSERT_EQ(toy.screen_mode(), id.as_string());
      std::vector<StationArea> areas = station_areas(toy);
      for (std::size_t i = 0; i < areas.size(); ++i)
        for (std::size_t j = i + 1; j < areas.size(); ++j)
          EXPECT_FALSE(meet(areas[i].r, areas[j].r))
              << id.as_string() << " at " << size.x << "x" << size.y << ": " << areas[i].what
              << " meets " << areas[j].what;
    }
  }
}

// ---- the machine -------------------------------------------------------------------

// The dashed lines of one colour: made cells waiting, open slots, hint arrows.
std::size_t dashes(const RecordingCanvas& c, Color k) {
  std::size_t n = 0;
  for (const DrawCall& d : c.calls_of("draw_dashed_line"))
    if (same(d.color, k)) ++n;
  return n;
}
constexpr Color WAITING = hex_color("#9aa3a0");
std::vector<DrawCall> open_slots(const RecordingCanvas& c) {
  std::vector<DrawCall> out;
  for (const DrawCall& d : c.calls_of("fill_rounded"))
    if (same(d.color, with_alpha(SEAM_PENDING, 0.16))) out.push_back(d);
  return out;
}

// "double": a function tool with the examples [2, 4], [3, 6], [5, 10].
TEST(GoalsMachine, RowsShowInputWaitingCellAndWantedJoinedByArrows) {
  Game g("double");
  RecordingCanvas c = g.record(draw_machine);
  Rect area = g.view().machine_area();
  Vec2 top_left = g.screen({area.x, area.y});
  double row = std::min((2.3 - 0.58) / 3, 0.95) * g.u(), cell = 0.78 * row;
  // Three made cells still waiting, four dashes each.
  EXPECT_EQ(dashes(c, WAITING), 12u);
  std::vector<DrawCall> waiting;
  for (const DrawCall& d : c.calls_of("draw_dashed_line"))
    if (same(d.color, WAITING)) waiting.push_back(d);
  EXPECT_NEAR(waiting[0].points[1].x - waiting[0].points[0].x, cell, 1e-6);
  EXPECT_NEAR(waiting[4].points[0].y - waiting[0].points[0].y, row, 1e-6);  // one row down
  EXPECT_NEAR(waiting[0].points[0].x + cell / 2, top_left.x + area.w * g.u() / 2, 1e-6);
  // Two hint arrows a row: their dashes.
  EXPECT_EQ(dashes(c, HINT), 6u);
  // Inputs left of the middle, wanted values right of it.
  double middle = top_left.x + area.w * g.u() / 2;
  for (std::string_view in : {"2", "3", "5"}) {
    ASSERT_FALSE(texts(c, in).empty()) << in;
    EXPECT_LT(texts(c, in)[0].points[0].x, middle - cell);
  }
  for (std::string_view out : {"4", "6", "10"}) {
    ASSERT_FALSE(texts(c, out).empty()) << out;
    EXPECT_GT(texts(c, out)[0].points[0].x, middle + cell);
  }
  // No token yet: the strip is the one open slot, centred on the bottom edge.
  EXPECT_EQ(dashes(c, SLOT_OUTLINE), 4u);
  std::vector<DrawCall> slot = open_slots(c);
  ASSERT_EQ(slot.size(), 1u);
  EXPECT_NEAR(mid(slot[0].rect).x, middle, 1e-6);
  EXPECT_NEAR(mid(slot[0].rect).y, top_left.y + (2.3 - 0.29) * g.u(), 1e-6);
}

TEST(GoalsMachine, VerdictsPerResultAndTheTokenStripWithItsOpenSlot) {
  Game g("double");
  Session& s = *g.view().session;
  Counter ids{500};
  s.tool_tokens = Value::list(
      {value_node(Relation::rational(7), ids), Value::map({{"id", 501}, {"law", "+"}})});
  s.tool_results = Value::list({4, 7, Value()});
  RecordingCanvas c = g.record(draw_machine);
  EXPECT_EQ(texts(c, "\u2713").size(), 1u);  // 4 made for 2, as wanted
  EXPECT_EQ(texts(c, "\u2717").size(), 1u);  // 7 made for 3, not 6
  EXPECT_EQ(dashes(c, WAITING), 4u);         // the third still waits
  EXPECT_FALSE(texts(c, "7").empty());       // the made value, and the first token
  // Two tokens and the open slot, strip-sized and centred along the bottom.
  EXPECT_EQ(dashes(c, SLOT_OUTLINE), 4u);
  double strip = 0.58 * g.u();
  Rect area = g.view().machine_area();
  double middle = g.screen({area.x + area.w / 2, 0}).x;
  std::vector<DrawCall> slot = open_slots(c);
  ASSERT_EQ(slot.size(), 1u);
  EXPECT_NEAR(mid(slot[0].rect).x, middle + strip, 1e-6);

  // Passed: no open slot follows the tokens.
  s.tool_results = Value::list({4, 6, 10});
  s.tool_ok = true;
  RecordingCanvas passed = g.record(draw_machine);
  EXPECT_EQ(texts(passed, "\u2713").size(), 3u);
  EXPECT_EQ(dashes(passed, SLOT_OUTLINE), 0u);
  EXPECT_EQ(dashes(passed, WAITING), 0u);
}

// However long the rule, its strip stays inside the machine: the squares get smaller.
TEST(GoalsMachine, ALongRulesStripFitsTheMachine) {
  Game g("double");
  Session& s = *g.view().session;
  Counter ids{500};
  Value tokens = Value::list();
  for (int i = 0; i < 14; ++i) tokens.push(value_node(Relation::rational(1), ids));
  s.tool_tokens = tokens;
  RecordingCanvas c = g.record(draw_machine);
  Rect area = g.view().machine_area();
  Vec2 corner = g.screen({area.x, area.y});
  Rect box = {corner.x, corner.y, area.w * g.u(), area.h * g.u()};
  std::vector<DrawCall> squares = textures(c, BLOCK);
  for (const DrawCall& k : open_slots(c)) squares.push_back(k);
  ASSERT_EQ(squares.size(), 15u + 6u);  // the tokens, the open slot, the examples' values
  for (const DrawCall& k : squares) {
    EXPECT_GE(k.rect.x, box.x - 1e-6);
    EXPECT_LE(k.rect.x + k.rect.w, box.x + box.w + 1e-6);
  }
}

TEST(GoalsMachine, AToolWithoutExamplesShowsOneRowWithInputZero) {
  Game g("double");
  Session& s = *g.view().session;
  Value station = s.stations.get("double");
  station.set("tool", Value::map({{"kind", "function"}}));
  s.stations.set("double", station);
  RecordingCanvas c = g.record(draw_machine);
  EXPECT_EQ(dashes(c, WAITING), 4u);  // one made cell
  EXPECT_EQ(dashes(c, HINT), 2u);     // one row's two arrows
  EXPECT_FALSE(texts(c, "0").empty());
  // The one row is at its tallest, 0.95, so the cell is 0.741 units.
  for (const DrawCall& d : c.calls_of("draw_dashed_line"))
    if (same(d.color, WAITING)) {
      EXPECT_NEAR(std::hypot(d.points[1].x - d.points[0].x, d.points[1].y - d.points[0].y),
                  0.78 * 0.95 * g.u(), 1e-6);
      break;
    }
}

// ---- example pictures --------------------------------------------------------------

struct Sketch {
  RecordingCanvas canvas;
  Model model;
  Materials materials;
  Styles styles;
  Layouts layouts;
  FakeClock clock;
  Drawing d{canvas, model, materials, styles, layouts};
  Sketch() { d.clock = &clock; }
};

TEST(GoalsExamples, EachKindHasItsPicture) {
  Rect r{100, 100, 60, 60};
  {  // a turn's cells, scaled so the largest coordinate + 1 fits
    Sketch s;
    example_icon(s.d, r, "turn", Value::list({Value::list({0, 0}), Value::list({0, 2})}), false);
    std::vector<DrawCall> blocks = textures(s.canvas, BLOCK);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NEAR(mid(blocks[1].rect).y - mid(blocks[0].rect).y, 40, 1);  // on whole pixels
  }
  {  // a generator's wanted carriages: at most three a row, overlapping
    Sketch s;
    example_icon(s.d, r, "generator", 5, true);
    std::vector<DrawCall> cars = textures(s.canvas, CARRIAGE);
    ASSERT_EQ(cars.size(), 5u);
    EXPECT_LT(cars[1].rect.x - cars[0].rect.x, cars[0].rect.w);
    EXPECT_NEAR(cars[3].rect.x, cars[0].rect.x, 1e-9);
    EXPECT_GT(cars[3].rect.y, cars[0].rect.y);
    for (const DrawCall& k : cars) {
      EXPECT_GE(k.rect.x, r.x - 1e-9);
      EXPECT_LE(k.rect.x + k.rect.w, r.x + r.w + 1e-9);
    }
  }
  {  // its input is a plain value, and so is a function's
    Sketch s;
    example_icon(s.d, r, "generator", 3, false);
    EXPECT_TRUE(textures(s.canvas, CARRIAGE).empty());
    EXPECT_FALSE(texts(s.canvas, "3").empty());
  }
  {  // a file asking for a billion carriages draws no more than a generator can make
    Sketch s;
    example_icon(s.d, r, "generator", 1e9, true);
    EXPECT_EQ(textures(s.canvas, CARRIAGE).size(), 40u);
  }
}

TEST(GoalsExamples, AMotionSlidesAcrossAThirdOfTheCellAndBack) {
  Rect r{100, 100, 60, 60};
  auto block_x = [&](int frames) {
    Sketch s;
    for (int i = 0; i < frames; ++i) s.clock.advance_frame();
    example_icon(s.d, r, "motion", true, true);
    return mid(textures(s.canvas, BLOCK).at(0).rect).x;
  };
  double at0 = block_x(0), at_one_way = block_x(36), back = block_x(72), half = block_x(18);
  // Blocks stand on whole pixels.
  EXPECT_NEAR(at_one_way - at0, 0.3 * r.w, 1);  // 0.6 s
  EXPECT_NEAR(back, at0, 1);                    // 1.2 s
  EXPECT_NEAR(half - at0, 0.15 * r.w, 1);
}

// ---- the motion goal ---------------------------------------------------------------

// The tint alphas of the block textures drawn: one entry per cell.
std::vector<double> cell_alphas(const RecordingCanvas& c) {
  std::vector<double> out;
  for (const DrawCall& k : textures(c, BLOCK)) out.push_back(k.color.a);
  return out;
}

// "hop": {moving 1}, pieces: a two-cell bar and a 1.
TEST(GoalsMotion, OneLaneHopsThePieceWithTwoFadedPosesAndTicksOnceSomethingMoves) {
  Game g("hop");
  for (int i = 0; i < 42; ++i) g.clock.advance_frame();  // 0.7 s: halfway through a hop
  RecordingCanvas c = g.record(draw_motion_goal);
  std::vector<double> alphas = cell_alphas(c);
  ASSERT_EQ(alphas.size(), 6u);  // two cells at t = 0, 0.35 and now
  EXPECT_NEAR(alphas[0], 0.25, 1e-9);
  EXPECT_NEAR(alphas[2], 0.4, 1e-9);
  EXPECT_NEAR(alphas[4], 1.0, 1e-9);
  // The lane: the whole area (left of the train) shrunk by 0.2; the piece's unit is the
  // smaller of half the lane's width over 2 cells and half its height over 1.
  Rect area = g.view().motion_area();
  Vec2 corner = g.screen({area.x + 0.2, area.y + 0.2});
  double w = (area.w - 0.4) * g.u(), h = (area.h - 0.4) * g.u(), unit = std::min(w / 2 / 2, h / 2);
  std::vector<DrawCall> blocks = textures(c, BLOCK);
  Vec2 now = {corner.x + (w - 2 * unit) * 0.5, corner.y + (h - unit) * 0.1};
  EXPECT_NEAR(blocks[4].rect.x + blocks[4].rect.w / 2, now.x + unit / 2, 1);
  EXPECT_NEAR(blocks[4].rect.y + blocks[4].rect.h / 2, now.y + unit / 2, 1);
  // The path: thirteen points, ending with an arrow head.
  ASSERT_EQ(c.calls_of("draw_polyline").size(), 1u);
  EXPECT_EQ(c.calls_of("draw_polyline")[0].points.size(), 13u);
  EXPECT_EQ(c.count("fill_polygon"), 1u);
  EXPECT_TRUE(texts(c, "\u2713").empty());
  // The area, the first thing drawn.
  ASSERT_FALSE(c.calls().empty());
  EXPECT_FALSE(greenish(c.calls()[0].color));

  // A piece set moving (not the engine in its bay) meets the goal: the lane is ticked and
  // the area turns green.
  Model& m = g.view().session->model;
  Value roots = Value::list();
  for (const Value& r : m.roots.items()) {
    Value n = r.get("node");
    if (roots.size() == m.roots.size() - 1)
      n.set("motion",
            Value::map({{"path", Value::list({Vec2{0, 0}, Vec2{0, -0.3}})}, {"period", 0.8}}));
    roots.push(placed_node(n, r.get("pos").as_vec2()));
  }
  m.roots = roots;
  g.view().refresh();
  RecordingCanvas met = g.record(draw_motion_goal);
  EXPECT_EQ(texts(met, "\u2713").size(), 1u);
  EXPECT_TRUE(greenish(met.calls()[0].color));
}

// "parade": {moving 2}, three pieces: two lanes, the second hops the second piece.
TEST(GoalsMotion, EachLaneTakesItsOwnPiece) {
  Game g("parade");
  RecordingCanvas c = g.record(draw_motion_goal);
  EXPECT_EQ(c.count("draw_polyline"), 2u);
  // Three cells of the bar and two of the column, three poses each.
  EXPECT_EQ(textures(c, BLOCK).size(), (3u + 2u) * 3u);

  // A goal (a shared challenge's, say) asking for a million moving pieces still draws in
  // a moment: a dozen lanes at most, the last piece repeated.
  Session& s = *g.view().session;
  Value station = s.stations.get("parade");
  station.set("goal", Value::map({{"moving", 1000000}}));
  s.stations.set("parade", station);
  EXPECT_EQ(g.record(draw_motion_goal).count("draw_polyline"), 12u);
}

// "sway": a relative goal: the hopping piece moves inside itself too.
TEST(GoalsMotion, ARelativeGoalsPieceBobsItsFirstCellTwiceAHop) {
  auto lift = [](int frames) {
    Game g("sway");
    for (int i = 0; i < frames; ++i) g.clock.advance_frame();
    std::vector<DrawCall> blocks = textures(g.record(draw_motion_goal), BLOCK);
    // The opaque pose: the last two cells; its first cell stands above its second by...
    return (blocks.at(5).rect.y - blocks.at(4).rect.y) / blocks.at(5).rect.h;
  };
  EXPECT_NEAR(lift(0), 0, 0.05);
  EXPECT_NEAR(lift(21), 0.5, 0.05);  // a quarter hop: half a cell
  EXPECT_NEAR(lift(42), 0, 0.05);    // half a hop: level again
  EXPECT_NEAR(lift(63), 0.5, 0.05);  // and up once more
}

// ---- pixels ------------------------------------------------------------------------

TEST(GoalsPixels, BaysShowTheirStateInColour) {
  Game g("train");
  g.put(3, {0.8, -1.4});
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas canvas(assets, 1300, 800);
  canvas.clear(TABLE);
  Drawing d = g.drawing(canvas);
  draw_goals(g.view(), d);
  // Just inside each bay's left edge, beside the (faint) picture.
  Vec2 car = g.screen({0.8 - 0.56, -1.4}), engine = g.screen({2.4 - 0.56, -1.4});
  Color wrong = canvas.pixel(int(car.x), int(car.y));
  Color ready = canvas.pixel(int(engine.x), int(engine.y));
  EXPECT_TRUE(reddish(wrong)) << wrong.r << " " << wrong.g << " " << wrong.b;
  EXPECT_TRUE(greenish(ready)) << ready.r << " " << ready.g << " " << ready.b;
  // The rail runs below the bays: across its height, the rails show over the table.
  Vec2 rail = g.screen({1.6, -0.92});
  double seen = 0;
  for (double y = rail.y - 0.18 * g.u(); y < rail.y + 0.18 * g.u(); y += 1) {
    Color k = canvas.pixel(int(rail.x), int(y));
    seen =
        std::max(seen, std::abs(k.r - TABLE.r) + std::abs(k.g - TABLE.g) + std::abs(k.b - TABLE.b));
  }
  EXPECT_GT(seen, 0.3);
}

}  // namespace
}  // namespace tabrilo
