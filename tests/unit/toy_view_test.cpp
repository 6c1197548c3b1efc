// The view's own state over a real session and the shipped data files, with a fake clock:
// the layout and its table growth, the tray grids and the station map, the hit tests and
// buttons, motion offsets and the per-frame update, feedback and music, and the
// driver's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/headless/recording_audio.h"
#include "platform/headless/recording_canvas.h"
#include "platform/native/native_assets.h"
#include "surface/sound/feedback.h"
#include "surface/surface.h"
#include "surface/view/layout.h"
#include "windows.h"

namespace tabrilo {
namespace {

struct Game {
  FakeClock clock;
  MemoryStorage storage;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  RecordingAudio audio;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;

  explicit Game(Vec2 size = {1300, 800}, bool sound = false) {
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.audio = sound ? &audio : nullptr;
    platform.headless = !sound;
    platform.log = [](std::string_view) {};
    ToyStart start = make_toy(platform, caches);
    EXPECT_TRUE(start.ok()) << start.error;
    toy = std::move(start.toy);
    toy->resize(size);
    toy->ready();
  }
  Toy& operator*() { return *toy; }
  Toy* operator->() { return toy.get(); }

  void enter(std::string_view mode) {
    toy->session->enter(mode);
    toy->world_half = {0, 0};
    toy->layout();
  }
  // Runs `seconds` of frames as the platform would, while the view wants them.
  void run(double seconds) {
    for (long i = 0, n = std::lround(seconds * FakeClock::FRAME_RATE); i < n; ++i) {
      clock.advance_frame();
      if (toy->wants_frames()) toy->update();
    }
  }
};

Vec2 middle(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// A board of unit blocks at these places, drawn in place of the session's.
Model board_of(std::initializer_list<Vec2> places, bool world = false) {
  Model m;
  for (Vec2 p : places)
    m.roots.push(Value::map({{"node", m.unit({0.4, 0.7, 0.9, 1})}, {"pos", p}}));
  if (world) m.folded.set(std::int64_t(0), Value(true));
  return m;
}

// ---- start-up ----------------------------------------------------------------------

TEST(ToyStart, BrokenDataFilesStopTheStartWithTheirReason) {
  FakeClock clock;
  MemoryStorage storage;
  NativeAssets nowhere{"/nonexistent-tabrilo-assets"};
  Platform platform;
  platform.storage = &storage;
  platform.clock = &clock;
  platform.assets = &nowhere;
  ToyCaches caches;
  ToyStart start = make_toy(platform, caches);
  EXPECT_FALSE(start.ok());
  EXPECT_NE(start.error.find("stations"), std::string::npos) << start.error;
  EXPECT_TRUE(storage.files().empty());  // nothing was saved
}

TEST(ToyStart, TheFirstStartIsAtHomeWithTheFileWritten) {
  Game g;
  EXPECT_EQ(g->screen_mode(), "home");
  EXPECT_FALSE(g->playable());
  EXPECT_FALSE(g.storage.files().empty());
  EXPECT_FALSE(g->wants_frames());
}

// ---- layout ------------------------------------------------------------------------

TEST(ToyLayout, WideWindowsDockBesideTheTableTallOnesBelow) {
  Game wide({1300, 800});
  EXPECT_TRUE(wide->wide);
  EXPECT_GT(wide->dock.x, wide->board.x + wide->board.w);
  EXPECT_DOUBLE_EQ(wide->dock.y, 76);  // the header is 62 + 14 px
  Game tall({900, 800});
  EXPECT_FALSE(tall->wide);
  EXPECT_GT(tall->dock.y, tall->board.y + tall->board.h);
  EXPECT_DOUBLE_EQ(tall->dock.x, 12);
  // The top bar's buttons, whatever the shape.
  for (Game* g : {&wide, &tall}) {
    Toy& v = **g;
    EXPECT_DOUBLE_EQ(v.home_rect.x, 12);
    EXPECT_DOUBLE_EQ(v.reset_rect.x, 80);
    EXPECT_DOUBLE_EQ(v.redo_rect.x + v.redo_rect.w, v.size.x - 12);
    EXPECT_DOUBLE_EQ(v.undo_rect.x + v.undo_rect.w, v.redo_rect.x - 4);
    EXPECT_DOUBLE_EQ(v.next_rect.x, v.reset_rect.x + v.reset_rect.w + 4);
    EXPECT_DOUBLE_EQ(v.next_rect.x + v.next_rect.w, v.undo_rect.x - 4);
    ASSERT_EQ(v.context.size(), 3u);
    EXPECT_DOUBLE_EQ(v.context[1].x, v.dock.x + v.dock.w / 3);
  }
}

TEST(ToyLayout, ATinyWindowKeepsAFiniteMapping) {
  Game g({40, 30});
  EXPECT_TRUE(std::isfinite(g->scale_px));
  EXPECT_GT(g->scale_px, 0);
  EXPECT_GE(g->next_rect.w, 0);
}

TEST(ToyLayout, TheTableGrowsByAtLeastThirtyPercentAndOnlyInLayout) {
  Game g;
  g.enter("addition");
  // Two blocks at x = ±1.5 need only 2.9 by 1.4: the natural size.
  EXPECT_DOUBLE_EQ(g->world_half.x, 4);
  EXPECT_DOUBLE_EQ(g->world_half.y, 3.25);
  // A board needing an x half extent of 4.2 (2.8 + 0.5 + 0.9) grows both axes by 30 %.
  g->drawn = board_of({{-1.5, 0}, {2.8, 0}});
  g->layout();
  EXPECT_NEAR(g->world_half.x, 5.2, 1e-9);
  EXPECT_NEAR(g->world_half.y, 4.225, 1e-9);
  // It never shrinks back by itself.
  g->drawn = board_of({{0, 0}});
  g->layout();
  EXPECT_NEAR(g->world_half.x, 5.2, 1e-9);
  // The usable area is the table shown, which reaches across the room.
  EXPECT_NEAR(g->world_area().x, -g->table_half.x + 0.14, 1e-9);
  EXPECT_LE(g->table_half.x, 5.4);
  EXPECT_GE(g->table_half.x, 5.2);
}

// The board reaches across the room the window leaves it, whatever its shape, at the
// scale the needed table gives; a block in the stretched part grows nothing.
TEST(ToyLayout, TheTableFillsItsRoomAndUsingThatRoomGrowsNothing) {
  for (Vec2 size : {Vec2{1300, 800}, Vec2{390, 844}, Vec2{844, 390}, Vec2{768, 1024}}) {
    SCOPED_TRACE(size.x);
    Game g(size);
    g.enter("sandbox");
    Toy& v = *g;
    double header = v.target + 14;
    EXPECT_NEAR(v.board.x, 12, 1e-9);
    EXPECT_NEAR(v.board.y, header, 1e-9);
    if (v.wide) {
      EXPECT_NEAR(v.board.x + v.board.w, v.dock.x - 8, 1e-9);
      EXPECT_NEAR(v.board.y + v.board.h, size.y - 12, 1e-9);
    } else {
      EXPECT_NEAR(v.board.x + v.board.w, size.x - 12, 1e-9);
      EXPECT_NEAR(v.board.y + v.board.h, v.dock.y - 8, 1e-9);
    }
    EXPECT_NEAR(v.scale_px, std::min(v.board.w / 8, v.board.h / 6.5), 1e-9);
    // A block just inside the stretched table, beyond what the board needed.
    Vec2 far = {v.table_half.x - 1.45, v.table_half.y - 1.45};
    v.drawn = board_of({far, {-far.x, -far.y}});
    v.layout();
    EXPECT_NEAR(v.world_half.x, 4, 1e-9);
    EXPECT_NEAR(v.world_half.y, 3.25, 1e-9);
  }
}

// A resize fits the table to the new room afresh: a phone turned from portrait to
// landscape does not keep the tall table that filled its height.
TEST(ToyLayout, AResizeFitsTheTableToTheNewRoom) {
  Game g({390, 844});
  g.enter("addition");
  EXPECT_GT(g->table_half.y, 4.5);
  g->resize({844, 390});
  EXPECT_NEAR(g->world_half.y, 3.25, 1e-9);
  EXPECT_NEAR(g->table_half.y, 3.25, 1e-9);
  EXPECT_GE(g->scale_px, 44);  // a block stays finger-sized on a landscape phone
}

// Below a tall window's table the dock takes what its tray needs, the tray's last row
// ending at the dock's foot; the playground's header holds the discovery strip in a row of
// its own when the top bar leaves its tokens too narrow.
TEST(ToyLayout, ATallWindowLeavesNoBandAndItsHeaderHoldsTheDiscoveries) {
  Game g({390, 844});
  g.enter("addition");
  Toy& v = *g;
  EXPECT_FALSE(v.wide);
  EXPECT_NEAR(v.slots[5].y + v.slots[5].h + 4, v.dock.y + v.dock.h, 1e-6);
  EXPECT_NEAR(v.slots[5].w, v.slots[5].h, 1e-6);  // square cells
  EXPECT_NEAR(v.board.y, v.target + 14 + DISCOVERY_ROW, 1e-9);
  // Wide enough, the strip shares the top bar and the header keeps its height.
  Game wide({1300, 800});
  wide.enter("addition");
  EXPECT_NEAR(wide->board.y, wide->target + 14, 1e-9);
  // The sandbox needs more than the Part's dock: it keeps the Part's depth.
  g.enter("sandbox");
  EXPECT_NEAR(v.dock.h, std::min(0.56 * 844, std::max(0.34 * 844, 6 * 66.0 + 16)), 1e-9);
}

// Everything a finger presses, on the supported windows and every screen, is at least
// 44 px either way, inside the window and at least 4 px from everything else pressable.
TEST(ToyLayout, EveryPressableThingIsFingerSizedAndApartOnEveryWindow) {
  auto inside = [](Rect a, Rect b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
  };
  const auto& sizes = testing_support::SUPPORTED_WINDOWS;
  const char* modes[] = {"home", "challenges", "addition", "train", "sandbox", "world"};
  for (Vec2 size : sizes)
    for (const char* mode : modes) {
      SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + " " + mode);
      Game g(size);
      g.enter(mode);
      RecordingCanvas canvas(size);
      g->draw(canvas);  // the music switch is laid out as home is drawn
      Value s = g->state();
      std::vector<std::pair<std::string, Rect>> pressed;
      for (const char* kind : {"buttons", "slots"})
        for (const MapEntry& e : s.get(kind).entries()) {
          const Value& r = e.value;
          std::string key =
              e.key.is_int() ? std::to_string(e.key.as_int()) : std::string(e.key.as_string());
          pressed.push_back({std::string(kind) + ":" + key,
                             {r.at(0).as_number(), r.at(1).as_number(), r.at(2).as_number(),
                              r.at(3).as_number()}});
        }
      ASSERT_FALSE(pressed.empty());
      for (std::size_t i = 0; i < pressed.size(); ++i) {
        const auto& [name, r] = pressed[i];
        EXPECT_GE(r.w, FINGER - 1e-9) << name;
        EXPECT_GE(r.h, FINGER - 1e-9) << name;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= size.x + 1e-9 &&
                    r.y + r.h <= size.y + 1e-9)
            << name;
        for (std::size_t j = i + 1; j < pressed.size(); ++j) {
          const Rect& o = pressed[j].second;
          // The equality button is the right end of the operator panel, a part of it.
          if (inside(o, r) || inside(r, o)) continue;
          double apart = std::max(std::max(o.x - (r.x + r.w), r.x - (o.x + o.w)),
                                  std::max(o.y - (r.y + r.h), r.y - (o.y + o.h)));
          EXPECT_GE(apart, FINGER_GAP - 1e-9) << name << " and " << pressed[j].first;
        }
      }
    }
}

TEST(ToyLayout, TheWorldsTableStopsGrowingAtItsCap) {
  Game g;
  g.enter("world");
  g->drawn = board_of({{40, -60}}, true);
  for (int i = 0; i < 4; ++i) g->layout();
  EXPECT_LE(g->world_half.x, 9.5);
  EXPECT_LE(g->world_half.y, 10.4);
  EXPECT_DOUBLE_EQ(g->world_extent().x, 9.5);
}

TEST(ToyLayout, TheBrowsersCanvasWidthSetsTheButtonSize) {
  struct Page final : Host {
    double width = 0;
    bool capture(Relay) override { return true; }
    void release() override {}
    double canvas_width() const override { return width; }
    void publish_progress(std::string_view, std::string_view) override {}
  } page;
  Game g;
  g.platform.host = &page;
  g.platform.browser = true;
  page.width = 650;  // the view is drawn at twice the page's pixels
  g->layout();
  EXPECT_DOUBLE_EQ(g->target, 88);
  page.width = 0;  // unknown: ignored
  g->layout();
  EXPECT_DOUBLE_EQ(g->target, 62);
}

// ---- tray grids --------------------------------------------------------------------

TEST(TrayGrid, EachModeShowsItsSlots) {
  struct Case {
    TrayKind kind;
    std::int64_t page;
    int tabs, columns, height_rows;
    std::vector<std::int64_t> first_row, last_row;
  };
  const Case cases[] = {
      {TrayKind::sandbox, 0, 3, 4, 4, {7, 8, 9, 13}, {0, ROTATE, DELETE, 10}},
      {TrayKind::sandbox, 1, 3, 4, 4, {15, 16, 17, 18}, {38}},
      {TrayKind::sandbox, 2, 3, 4, 3, {21, 22, 23, 24}, {SHARE, IMPORT}},
      {TrayKind::world, 0, 0, 4, 3, {0, 1, 2, 3}, {8, 9, 10, CHALLENGE_DELETE}},
      {TrayKind::one_page, 0, 0, 5, 2, {0, 1, 2, 3, 4}, {5, 6, 7, 8, CHALLENGE_DELETE}},
      {TrayKind::paged, 0, 2, 5, 2, {0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}},
      {TrayKind::paged, 1, 2, 5, 2, {10, 11, 12, 13, 14}, {15, 16, 17, 18, 19}},
  };
  for (const Case& c : cases) {
    TrayGrid g = tray_grid(c.kind, c.page);
    SCOPED_TRACE(int(c.kind) * 10 + int(c.page));
    EXPECT_EQ(g.tabs, c.tabs);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.height_rows, c.height_rows);
    EXPECT_EQ(g.rows.front(), c.first_row);
    EXPECT_EQ(g.rows.back(), c.last_row);
  }
}

TEST(ToyTray, AStationOfNineKeysShowsOnePageWithTheDeletionSlotTenth) {
  Game g;
  // A station's few keys fit one page; "1 + 1" always has two.
  g.enter("pairs");
  EXPECT_TRUE(g->one_page);
  EXPECT_TRUE(g->page_tabs.empty());
  ASSERT_EQ(g->slots.size(), 20u);
  Rect tenth = g->slots[CHALLENGE_DELETE];
  EXPECT_DOUBLE_EQ(tenth.x, g->slots[4].x);  // below the fifth cell
  EXPECT_GT(tenth.y, g->slots[4].y);
  EXPECT_FALSE(has_area(g->slots[9]));
  g.enter("addition");
  EXPECT_FALSE(g->one_page);
  EXPECT_EQ(g->page_tabs.size(), 2u);
  // At 1300 × 800 the dock is 364 px wide from x 924; its panels are 121.04 px high, the
  // tab row 66 px, and a cell a fifth of the width.
  auto near = [](Rect a, Rect b) {
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.w - b.w) < 1e-9 &&
           std::abs(a.h - b.h) < 1e-9;
  };
  EXPECT_TRUE(near(g->dock, {924, 76, 364, 712}));
  EXPECT_TRUE(near(g->page_tabs[1], {924 + 182, 203.04, 178, 64}));
  EXPECT_TRUE(near(g->slots[0], {924, 273.04, 68.8, 68.8}));
  EXPECT_TRUE(near(g->slots[9], {924 + 4 * 72.8, 273.04 + 72.8, 68.8, 68.8}));
  EXPECT_TRUE(has_area(g->slots[9]));
  EXPECT_FALSE(has_area(g->slots[10]));  // on the second page
  g.enter("sandbox");
  EXPECT_EQ(g->slots.size(), std::size_t(KEY_COUNT));
  EXPECT_EQ(g->page_tabs.size(), 3u);
  EXPECT_EQ(g->key_at(middle(g->slots[DELETE])), DELETE);
  EXPECT_EQ(g->key_at(middle(g->slots[21])), -1);  // page 2 is not shown
}

// ---- the station map ---------------------------------------------------------------

TEST(StationMap, OneWorldOfSixStopsInOneCentredColumn) {
  StationMapLayout map = station_map({6}, 1300, 800, 200);
  EXPECT_EQ(map.columns, 1);
  EXPECT_DOUBLE_EQ(map.row_height, 96);
  EXPECT_DOUBLE_EQ(map.icon, 64);
  EXPECT_DOUBLE_EQ(map.stop, 86);
  // wide = 64 + 4 + 6 × 94 = 632; left = 650 − 0.5 × 672 + 20.
  EXPECT_DOUBLE_EQ(map.icons[0].x, 334);
  EXPECT_DOUBLE_EQ(map.icons[0].y, 216);
  EXPECT_DOUBLE_EQ(map.stops[0][0].x, 410);
  EXPECT_DOUBLE_EQ(map.stops[0][0].y, 205);
  EXPECT_DOUBLE_EQ(map.stops[0][5].x, 410 + 5 * 94);
}

TEST(StationMap, ShortWindowsSpreadWorldsOverColumnsAndRowsWrapAfterSix) {
  StationMapLayout map = station_map({7, 6, 6, 6}, 1300, 420, 150);
  EXPECT_GT(map.columns, 1);
  ASSERT_EQ(map.stops[0].size(), 7u);
  EXPECT_DOUBLE_EQ(map.stops[0][6].x, map.stops[0][0].x);  // the seventh starts a row
  EXPECT_DOUBLE_EQ(map.stops[0][6].y, map.stops[0][0].y + map.row_height);
  // A world of two rows has its icon level with the first row's stops.
  EXPECT_DOUBLE_EQ(map.icons[0].y + map.icons[0].h / 2, map.stops[0][0].y + map.stops[0][0].h / 2);
  for (std::size_t w = 0; w < 4; ++w)
    for (const Rect& r : map.stops[w]) {
      EXPECT_GE(r.x, 0);
      EXPECT_LE(r.x + r.w, 1300);
      EXPECT_LE(r.y + r.h, 420);
    }
}

// Where the Part's spacing gives stops under a finger, the tight one gives six of
// FINGER px a row in a phone's width; a landscape phone's map also moves its card into the
// header to give the rows their height.
TEST(StationMap, NarrowAndLowWindowsKeepTheStopsFingerSized) {
  EXPECT_LT(station_map({6, 6, 5, 6, 5, 5, 8}, 360, 740, 233).stop, FINGER);
  StationMapLayout tight = station_map({6, 6, 5, 6, 5, 5, 8}, 360, 740, 233, true);
  EXPECT_GE(tight.stop, FINGER);
  for (const Rect& r : tight.stops[6]) EXPECT_LE(r.x + r.w, 360 - 12 + 1e-9);
  EXPECT_DOUBLE_EQ(tight.stops[0][1].x - tight.stops[0][0].x, tight.stop + 4);
  Game low({844, 390});
  low.enter("challenges");
  EXPECT_TRUE(low->map_in_header);
  Rect card = low->menu_button("addition");
  EXPECT_DOUBLE_EQ(card.y, 6);
  EXPECT_GE(card.x, low->home_rect.x + low->home_rect.w + 12);
  // A roomy window keeps the Part's map.
  Game roomy;
  roomy.enter("challenges");
  EXPECT_FALSE(roomy->map_in_header);
  std::vector<std::int64_t> counts;
  for (const Value& w : roomy->worlds.items()) counts.push_back(w.get("stations").size());
  Rect at = roomy->menu_button("addition");
  EXPECT_DOUBLE_EQ(roomy->menu_button("train").w,
                   station_map(counts, 1300, 800, at.y + at.h + 16).stop);
}

// A window too low for the home screen's stack puts the title beside the buttons.
TEST(ToyLayout, ALowHomeScreenStandsTitleAndButtonsSideBySide) {
  Game low({844, 390});
  Rect world = low->menu_button("world"), last = low->menu_button("challenges");
  EXPECT_GT(world.x, 844 / 2.0);
  EXPECT_LT(low->home_title.x + low->home_title.w, world.x);
  EXPECT_LE(last.y + last.h, 390 - 12);
  Game tall({390, 844});
  EXPECT_DOUBLE_EQ(tall->menu_button("world").y, 844 / 2.0 + 10);
  EXPECT_DOUBLE_EQ(tall->home_title.y, 844 / 2.0 - 2.75 * 84);
}

TEST(StationMap, NoStationAnywhereLaysOutNothing) {
  StationMapLayout map = station_map({0, 0}, 1300, 800, 200);
  EXPECT_EQ(map.columns, 0);
  ASSERT_EQ(map.icons.size(), 2u);
  EXPECT_FALSE(has_area(map.icons[0]));
  EXPECT_TRUE(map.stops[1].empty());
  EXPECT_EQ(station_map({}, 1300, 800, 200).columns, 0);
}

// ---- hit tests and buttons ---------------------------------------------------------

TEST(ToyHit, SeamsWinNearTheirTokenAndTheTopBodyWinsOverlaps) {
  Game g;
  g.enter("addition");
  auto body = [](std::int64_t id, Vec2 c, double size, bool seam) {
    return Value::map({{"node", Value::map({{"id", Value(id)}})},
                       {"root", Value(id)},
                       {"center", Value(c)},
                       {"size", Value(Vec2{size, size})},
                       {"seam", Value(seam)}});
  };
  g->geometry = Value::list(
      {body(1, {0, 0}, 1, false), body(2, {0.4, 0}, 1, false), body(3, {-0.5, 0}, 0.3, true)});
  double s = g->scale_px;
  Vec2 seam = g->screen({-0.5, 0});
  // Just outside the drawn circle (radius 0.15) the seam still answers.
  EXPECT_EQ(g->hit({seam.x + 0.17 * s, seam.y}).get("node").get("id").as_int(), 3);
  EXPECT_EQ(g->hit({seam.x + 0.2 * s, seam.y}).get("node").get("id").as_int(), 1);
  EXPECT_EQ(g->hit(g->screen({0.2, 0})).get("node").get("id").as_int(), 2);  // drawn last
  EXPECT_EQ(g->hit(g->screen({3, 3})).size(), 0u);
}

TEST(ToyButtons, EachScreenTestsOnlyItsOwnButtons) {
  Game g;
  // Home: the "1 + 1" card's area is nothing here.
  EXPECT_EQ(g->button_at(middle(g->menu_button("addition"))), "");
  EXPECT_EQ(g->button_at(middle(g->menu_button("sandbox"))), "sandbox");
  EXPECT_EQ(g->button_at(middle(g->speaker_rect)), "music");
  EXPECT_EQ(g->button_at(middle(g->home_rect)), "");
  g.enter("challenges");
  EXPECT_EQ(g->button_at(middle(g->menu_button("world"))), "");
  EXPECT_EQ(g->button_at(middle(g->menu_button("addition"))), "addition");
  EXPECT_EQ(g->button_at(middle(g->menu_button("pairs"))), "pairs");
  EXPECT_EQ(g->button_at(middle(g->home_rect)), "home");
  g.enter("pairs");
  EXPECT_EQ(g->button_at(middle(g->home_rect)), "challenges");
  EXPECT_EQ(g->button_at(middle(g->reset_rect)), "reset");
  EXPECT_EQ(g->button_at(middle(g->next_rect)), "");  // the goal is not met
  g.enter("addition");
  EXPECT_EQ(g->button_at(middle(g->page_tabs[1])), "page:1");
  g.enter("world");
  EXPECT_EQ(g->button_at(middle(g->home_rect)), "home");
  g.enter("sandbox");
  EXPECT_EQ(g->button_at(middle(g->reset_rect)), "");
  EXPECT_EQ(g->button_at(middle(g->undo_rect)), "undo");
}

// ---- motion and the per-frame update -----------------------------------------------

TEST(ToyMotion, ABodyRunsAlongItsPathAndBack) {
  Game g;
  g.enter("sandbox");
  Model m = board_of({{0, 0}});
  Value node = m.roots.at(0).get("node").with(
      "motion",
      Value::map({{"path", Value::list({Value::list({0.0, 0.0}), Value::list({0.0, -0.3})})},
                  {"period", Value(0.8)},
                  {"epoch", Value(g.clock.wall_seconds())},
                  {"phase", Value(0.0)}}));
  m.roots.set_at(0, Value::map({{"node", node}, {"pos", Value(Vec2{0, 0})}}));
  g->drawn = m;
  g->refresh();
  const double s = g->scale_px;
  const double expected[] = {-0.15, -0.3, -0.15, 0};
  for (double y : expected) {
    g.run(0.4);
    EXPECT_NEAR(g->animated(g->geometry.at(0)).y, y * s, 1e-6);
  }
  EXPECT_TRUE(g->anything_moving());
  // A path of one point never moves the body.
  Value still =
      node.with("motion", node.get("motion").with("path", Value::list({Value::list({1.0, 1.0})})));
  EXPECT_DOUBLE_EQ(g->motion_offset(still).x, 0);
}

TEST(ToyMotion, APartMovesWithEveryGroupHoldingItAndIsHitWhereItStandsNow) {
  // An open pair inside an open root, each group moving its own way: a block of the pair
  // moves by both motions, the lone block by the root's alone, as the clock runs and
  // until the board changes.
  Game g;
  g.enter("sandbox");
  Counter c{1};
  auto motion = [&](double dx, double dy) {
    return Value::map({{"path", Value::list({Value::list({0.0, 0.0}), Value::list({dx, dy})})},
                       {"period", Value(0.8)},
                       {"epoch", Value(g.clock.wall_seconds())},
                       {"phase", Value(0.0)}});
  };
  Value a = value_node(Relation::rational(1), c), b = value_node(Relation::rational(1), c);
  Value lone = value_node(Relation::rational(1), c);
  Value pair = chained({a, b}, c).with("motion", motion(0, 0.2));
  Value root = chained({pair, lone}, c, {{0, 0}, {1.5, 0}}).with("motion", motion(0.4, 0));
  Model m;
  m.roots.push(placed_node(root, Vec2{0, 0}));
  m.folded.set(node_id(pair), false);
  m.next_id = c.next;
  g->drawn = m;
  g->refresh();
  auto entry = [&](const Value& n) {
    for (const Value& e : g->geometry.items())
      if (node_id(e.get("node")) == node_id(n)) return e;
    return Value();
  };
  ASSERT_TRUE(entry(a).is_map() && entry(lone).is_map());
  const Rect a0 = g->rect(entry(a)), lone0 = g->rect(entry(lone));
  const double s = g->scale_px;
  for (double k : {0.5, 1.0}) {
    g.run(0.4);
    Rect ra = g->rect(entry(a)), rl = g->rect(entry(lone));
    EXPECT_NEAR(ra.x - a0.x, 0.4 * k * s, 1e-6);
    EXPECT_NEAR(ra.y - a0.y, 0.2 * k * s, 1e-6);
    EXPECT_NEAR(rl.x - lone0.x, 0.4 * k * s, 1e-6);
    EXPECT_NEAR(rl.y - lone0.y, 0, 1e-6);
    EXPECT_EQ(node_id(g->hit(middle(ra)).get("node")), node_id(a));
    EXPECT_EQ(node_id(g->hit(middle(rl)).get("node")), node_id(lone));
  }
  // The same board without its motions stands where it was laid out.
  m.roots.set_at(0, placed_node(root.with("motion", Value()), Vec2{0, 0}));
  g->drawn = m;
  g->refresh();
  EXPECT_NEAR(g->rect(entry(lone)).x, lone0.x, 1e-6);
  EXPECT_NEAR(g->rect(entry(a)).y, a0.y + 0.2 * s, 1e-6);  // the pair still moves
}

TEST(ToyMotion, WorldThingsHoldStillWhileAnythingIsGrasped) {
  Game g;
  Value moving =
      Value::map({{"path", Value::list({Value::list({0.0, 0.0}), Value::list({1.0, 0.0})})},
                  {"period", Value(1.0)},
                  {"epoch", Value(g.clock.wall_seconds() - 0.5)},
                  {"phase", Value(0.0)}});
  Value entry = Value::map({{"node", Value::map({{"id", 5}, {"motion", moving}})},
                            {"root", 1},
                            {"center", Value(Vec2{0, 0})},
                            {"size", Value(Vec2{1, 1})},
                            {"within", Value::list()}});
  EXPECT_NEAR(g->animated(entry).x, 0.5 * g->scale_px, 1e-6);
  g->grab = Value::map({{"start", Value(Vec2{1, 1})}});
  EXPECT_DOUBLE_EQ(g->animated(entry).x, 0);
}

TEST(ToyFrames, TheUpdateRunsWhileSomethingAnimatesThenStops) {
  Game g;
  g.enter("addition");
  EXPECT_FALSE(g->wants_frames());
  g->feedback(JOIN_TONE);
  EXPECT_TRUE(g->wants_frames());
  g.run(0.4);
  EXPECT_TRUE(g->wants_frames());
  g.run(0.05);
  EXPECT_FALSE(g->wants_frames());
  EXPECT_DOUBLE_EQ(g->flash, 0);
  g->departure = DEPARTURE;
  g->start_frames();
  g.run(1.9);
  EXPECT_TRUE(g->wants_frames());
  g.run(0.15);
  EXPECT_FALSE(g->wants_frames());
}

TEST(ToyFrames, HoveringOverAPageTabTurnsItAfterTheHoldEvenWhenFramesStall) {
  Game g;
  g.enter("addition");
  auto hover = [&] {
    g->grab = Value::map({{"start", Value(middle(g->slots[0]))},
                          {"moving", Value(true)},
                          {"definition", Value::map({{"id", 1}})},
                          {"over", Value(1)},
                          {"held_for", Value(0.0)}});
    g->start_frames();
  };
  hover();
  g.run(0.3);
  EXPECT_EQ(g->page(), 0);
  g.run(0.1);
  EXPECT_EQ(g->page(), 1);
  EXPECT_FALSE(g->grab.has("over"));
  EXPECT_TRUE(g->grab.get("moving").as_bool());  // the drag goes on over the new page
  // One stalled frame of a whole second counts as 0.05 s.
  hover();
  g->grab.set("over", Value(0));
  for (int i = 0; i < 60; ++i) g.clock.advance_frame();
  g->update();
  EXPECT_EQ(g->page(), 1);
  EXPECT_NEAR(g->grab.get("held_for").as_number(), 0.05, 1e-9);
}

// ---- feedback and melodies ---------------------------------------------------------

TEST(ToyFeedback, EachKindPlaysOnItsPlayerAndVibrates) {
  Game g({1300, 800}, true);
  g.audio.take_events();
  g->feedback(DISCOVERY_TONE);
  g->feedback(REFUSE_TONE, 1.5);
  std::vector<SoundEvent> e = g.audio.take_events();
  auto played = [&](std::string_view player, std::string_view clip) {
    return std::find_if(e.begin(), e.end(), [&](const SoundEvent& x) {
             return x.player == player && x.action == "clip" && x.clip == clip;
           }) != e.end();
  };
  EXPECT_TRUE(played("celebration", "audio/discovery.ogg"));
  EXPECT_TRUE(played("sound", "audio/refuse.ogg"));
  std::vector<std::size_t> buzz;
  for (const SoundEvent& x : e)
    if (x.action == "vibrate") buzz.push_back(x.samples);
  EXPECT_EQ(buzz, (std::vector<std::size_t>{28, 28}));
  g->feedback(JOIN_TONE);
  for (const SoundEvent& x : g.audio.take_events())
    if (x.action == "vibrate") {
      EXPECT_EQ(x.samples, 16u);
    }
  EXPECT_DOUBLE_EQ(g->flash, FLASH);
}

// A join with a new result plays the result's tone and then its melody: the melody must
// not stop the tone, so the tone is heard with it.
TEST(ToyFeedback, ANewResultsToneIsHeardUnderItsMelody) {
  Game g({1300, 800}, true);
  g.enter("addition");
  Rect left = g->rect(g->geometry.at(0)), right = g->rect(g->geometry.at(1));
  Vec2 from = middle(left), to{middle(right).x - g->scale_px, middle(right).y};
  g.audio.take_events();
  g->pointing(PointerPhase::down, MOUSE_ID, from);
  for (int i = 1; i <= 8; ++i) {
    g.clock.advance_frame();
    g->pointing(PointerPhase::move, MOUSE_ID,
                {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  }
  g->pointing(PointerPhase::up, MOUSE_ID, to);
  ASSERT_EQ(g->session->model.roots.size(), 1u) << "the blocks joined";

  std::vector<SoundEvent> e = g.audio.take_events();
  auto tone = std::find_if(e.begin(), e.end(), [](const SoundEvent& x) {
    return x.action == "clip" && x.clip == TONE_CLIPS[RETAIN_TONE];
  });
  ASSERT_NE(tone, e.end()) << "the new result's tone";
  auto melody =
      std::find_if(tone, e.end(), [](const SoundEvent& x) { return x.action == "samples"; });
  ASSERT_NE(melody, e.end()) << "the melody after it";
  for (auto x = tone + 1; x != e.end(); ++x)
    EXPECT_NE(x->player, tone->player) << x->action << " on the tone's player";
}

TEST(ToyFeedback, WithoutAudioThereAreNoPlayersButTheFlashShows) {
  Game g;
  EXPECT_EQ(g->sound, nullptr);
  g->feedback(RETAIN_TONE);
  g->play_construction(Value::map({{"id", 1}}), Value::map({{"id", 2}}));
  EXPECT_DOUBLE_EQ(g->flash, FLASH);
  EXPECT_EQ(g->state().get("sounds").size(), 0u);
}

TEST(ToyFeedback, TheMusicFollowsTheFlag) {
  Game g({1300, 800}, true);
  EXPECT_TRUE(g->music->playing());
  g->session->set_music(false);
  g->apply_music();
  EXPECT_FALSE(g->music->playing());
  g->leave();
  EXPECT_EQ(g->sound, nullptr);
}

TEST(ToyFeedback, BellsAreKeptForTheLifeOfTheProgram) {
  Game g({1300, 800}, true);
  const std::vector<double>& first = g->rung(4);
  EXPECT_EQ(&g->rung(4), &first);
  EXPECT_FALSE(first.empty());
}

// ---- the driver's record -----------------------------------------------------------

TEST(ToyState, ListsWhatIsShownAndLocatesTargets) {
  Game g;
  Value home = g->state();
  EXPECT_EQ(home.get("mode").as_string(), "home");
  EXPECT_EQ(home.get("slots").size(), 0u);  // no tray on the menus
  EXPECT_TRUE(home.get("buttons").has("music"));
  EXPECT_FALSE(g->locate(Value::map({{"slot", 0}})).ok);
  g.enter("addition");
  Value s = g->state();
  ASSERT_EQ(s.get("roots").size(), 2u);
  EXPECT_EQ(s.get("roots").at(0).get("label").as_string(), "1");
  EXPECT_TRUE(s.get("buttons").has("challenges"));  // the home button by where it leads
  EXPECT_FALSE(s.get("buttons").has("home"));
  EXPECT_TRUE(s.get("slots").has("0"));
  Located body = g->locate(Value::map({{"body", 1}}));
  ASSERT_TRUE(body.ok);
  EXPECT_EQ(g->hit(body.point).get("node").get("id").as_int(), 1);
  Located table = g->locate(Value::map({{"table", Value::list({1.0, 0.0})}}));
  EXPECT_DOUBLE_EQ(table.point.x, g->screen({1, 0}).x);
  EXPECT_EQ(g->locate(Value::map({{"button", "nowhere"}})).error, "no such button");
  EXPECT_FALSE(g->locate(Value::map({{"result", 1}})).ok);
}

TEST(ToyDraw, ThePlaceholderFrameDrawsEveryScreen) {
  Game g;
  RecordingCanvas canvas({1300, 800});
  for (std::string_view mode : {"home", "challenges", "addition", "sandbox", "pairs", "world"}) {
    g.enter(mode);
    g->draw(canvas);
    EXPECT_FALSE(g->wants_redraw()) << mode;
  }
}

}  // namespace
}  // namespace tabrilo

namespace tabrilo {
namespace {

// A clipboard whose reads wait, like the browser's.
struct SlowClipboard final : Clipboard {
  std::function<void(std::string)> pending;
  void write(std::string_view) override {}
  void read(std::function<void(std::string)> done) override { pending = std::move(done); }
  void cancel_reads() override { pending = nullptr; }
};

TEST(ToyLeave, APendingClipboardReadDiesWithTheView) {
  Game g;
  SlowClipboard slow;
  g.platform.clipboard = &slow;
  ToyStart start = make_toy(g.platform, g.caches);
  ASSERT_TRUE(start.ok()) << start.error;
  slow.read([](std::string) {});
  start.toy->leave();
  EXPECT_FALSE(slow.pending) << "no callback may outlive the view";
}

}  // namespace
}  // namespace tabrilo
