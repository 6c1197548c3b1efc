// The session: start-up and broken content, modes keeping their boards, station boards
// and bays, what occupies a bay, the motion goal, restart and undo, the addition
// discoveries, earned tools, collections, the guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "admission/slots.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_storage.h"
#include "session/construction_session.h"
#include "session/history.h"
#include "session/keys.h"
#include "value/serialize.h"

namespace tabrilo {
namespace {

namespace fs = std::filesystem;

// Held as a std::string so that the tests can append ".tmp" and ".journal.1" to get the names of
// the files beside it.
const std::string FILE_NAME(SAVE_FILE);

// One world of stations: a plain train, a shaped car, a turn tool, a motion goal.
const char* STATIONS = R"({"worlds": [{"icon": "join", "stations": [
  {"id": "train", "cars": [2, 3], "pieces": [[1, 0], 4]},
  {"id": "shaped", "cars": [{"shape": [[1, 0], [0, 0]]}], "pieces": [2], "keys": ["×"]},
  {"id": "turn", "cars": [], "pieces": [], "keys": ["↻"],
   "tool": {"kind": "turn", "examples": [[[[0, 0], [0, 1], [1, 1]], [[0, 0], [0, 1], [1, 0]]]]}},
  {"id": "hop", "cars": [], "pieces": [{"shape": [[0, 0], [1, 0]]}],
   "goal": {"moving": 1, "relative": true}}
]}]})";

// The palette order decides the first tray slots of the world: "e" is slot 0 and "r" slot 1. The
// row "re" is one thing of two cells. A palette without "e" is refused at start-up.
const char* WORLD = R"({"palette": {"e": "#ffffff", "r": "#ff0000"},
  "things": [{"pos": [0, 0], "rows": ["re"]}]})";

// Takes the caller's counter by reference, so nodes built one after another draw their ids from
// one sequence and can stand on one board together.
Value digit(std::int64_t q, Counter& c) { return value_node(Relation::rational(q), c); }

// A game over a data directory that outlives each session started on it.
class RecordingHost final : public Host {
 public:
  bool capture(Relay) override { return false; }
  void release() override {}
  double canvas_width() const override { return 0; }
  // The arguments are views that need not outlive the call, so they are copied into strings.
  void publish_progress(std::string_view at, std::string_view finished) override {
    last = {std::string(at), std::string(finished)};
  }
  // Holds the latest report; an earlier one is overwritten. It starts as two empty strings, which
  // is also what a player at home with nothing finished looks like.
  std::pair<std::string, std::string> last;
};

// Members are destroyed in reverse order, so the session, declared last, goes first while the
// disk, the clock and the warnings it was given still exist. The warn callback holds `this`, so a
// Game has to stay at the address where it was built.
struct Game {
  MemoryStorage disk;
  FakeClock clock;
  RecordingHost* host = nullptr;  // set: the game runs in a browser
  std::vector<std::string> warnings;
  std::unique_ptr<Session> s;

  // Starting is left to open() because gtest's ASSERT macros return from the function they are in,
  // which a constructor does not allow.
  explicit Game(const char* stations = STATIONS, RecordingHost* page = nullptr) : host(page) {
    open(stations);
  }

  // Closes the running session and starts a new one on the same disk and clock. Warnings pile up
  // across starts, so a test that counts them clears them first. Without an argument it goes back
  // to STATIONS, whatever the game was built with.
  void open(const char* stations = STATIONS) {
    // The old session has to be gone before the new one reads the disk, since closing it folds its
    // journal into the file. Leaving this to the assignment below would close it after the new one
    // had started.
    s.reset();
    SessionSetup setup;
    setup.storage = &disk;
    setup.clock = &clock;
    setup.warn = [this](std::string_view w) { warnings.emplace_back(w); };
    setup.host = host;
    setup.browser = host != nullptr;
    SessionStart start = start_session(stations, WORLD, setup);
    ASSERT_TRUE(start.ok()) << start.error;
    s = std::move(start.session);
  }
  // What the file and its journal hold, as the next start reads them.
  Value file() const {
    // Uses a save book of its own, so that reading the file leaves the session's bookkeeping
    // alone.
    SaveBook fresh;
    return load(disk, FILE_NAME, fresh);
  }

  // The view's part of the context: the board area and its bodies as laid out.
  Value view() const {
    // Laid out anew from the current model on each call, so take a view after the last change to
    // the board and just before prepare().
    Value geometry = Value::list();
    for (const Body& b : project_scene(s->model.roots, s->model.folded))
      geometry.push(body_value(b));
    return Value::map({{"area", Rect{-8, -4, 16, 12}},
                       {"geometry", geometry},
                       {"start", Vec2{}},
                       {"selected", 0},
                       {"recording", 0}});
  }
  // Drags the key in `slot` to a point of the board, or taps it.
  Value drag_key(std::int64_t slot, Vec2 to) {
    // A drag to the board passes -1 as the target slot, with the last two flags true and false; a
    // tap passes the key's own slot with false and true; keep_root() passes a tray slot with both
    // false. In each case prepare() works out the plan and commit() carries it out and returns the
    // outcome that the tests read.
    Value grab = Value::map({{"definition", s->keys.get(slot)}, {"slot", slot}});
    s->prepare(grab, view(), -1, Value::map(), to, true, false);
    return s->commit();
  }
  Value tap_key(std::int64_t slot) {
    // Source slot and target slot are the same, which together with the last flag makes this a tap
    // and not a move within the tray.
    Value grab = Value::map({{"definition", s->keys.get(slot)}, {"slot", slot}});
    s->prepare(grab, view(), slot, Value::map(), Vec2{}, false, true);
    return s->commit();
  }
  // Drags the root `id` from the board into tray slot `slot`.
  Value keep_root(std::int64_t id, std::int64_t slot) {
    Value body;
    // A root can be laid out as several bodies; the check for an empty `body` keeps the first one
    // and passes over the rest.
    for (const Body& b : project_scene(s->model.roots, s->model.folded))
      if (b.root == id && body.is_empty()) body = body_value(b);
    Value grab = Value::map({{"entry", body}, {"pos", s->model.root(id).get("pos")}});
    s->prepare(grab, view(), slot, Value::map(), Vec2{}, false, false);
    return s->commit();
  }
  // Puts a board on the session as if a gesture had made it, and saves it.
  void set_board(std::vector<std::pair<Value, Vec2>> roots, Value folded = Value::map()) {
    // Starts from an empty model, so nothing of the former board, its folds or its id counter
    // carries over. The tray is left as it is.
    s->model = Model{};
    std::int64_t next = 1;
    for (auto& [node, pos] : roots) {
      // Looks through the whole tree of a node, because an id used deep inside would collide just
      // as well as one at the root.
      next = std::max(next, max_id(node) + 1);
      s->model.roots.push(placed_node(node, pos));
    }
    s->model.folded = folded;
    // The counter must stand above the ids in use. The extra 1000 leaves a gap: a board whose
    // highest id is 20 gets next = 21 and next_id = 1021.
    s->model.next_id = next + 1000;
    // The model was filled by hand, so what is observed from it has to be worked out again before
    // anything reads it.
    refresh_observations(s->model);
    // Needed for the change to last: the next operation puts back watched fields that differ from
    // the saved state. Tests that write `keys` or `earned` directly call save() for the same
    // reason.
    s->save();
  }
  // Walks down through the "parts" of a node, each holding its child under "node", and gives the
  // highest id found. A node without parts ends the walk with its own id.
  static std::int64_t max_id(const Value& n) {
    std::int64_t m = node_id(n);
    for (const Value& p : n.get("parts").items()) m = std::max(m, max_id(p.get("node")));
    return m;
  }
};

// ---- start-up ----------------------------------------------------------------------

TEST(SessionStart, FirstStartEndsAtHomeWithAFreshFile) {
  Game g;
  EXPECT_EQ(g.s->mode, "home");
  EXPECT_EQ(g.s->store, g.disk.path_of(FILE_NAME));
  // The order is that of the stations in the content file.
  EXPECT_EQ(g.s->station_order, Value::list({"train", "shaped", "turn", "hop"}));
  Value file = g.file();
  EXPECT_EQ(file.get("version").as_int(), SAVE_VERSION);
  EXPECT_EQ(file.get("mode").as_string(), "home");
  EXPECT_EQ(file.get("sessions"), Value::map());
  EXPECT_FALSE(g.s->save_failed);
  EXPECT_TRUE(g.warnings.empty());
}

TEST(SessionStart, ADamagedFileIsKeptAndToldAndTheGameStartsAfresh) {
  Game g;
  g.s->enter("sandbox");
  g.s->set_music(false);
  // Closed before the file is touched, because closing writes to the disk and would replace the
  // damaged bytes.
  g.s.reset();  // the game closed, and its file was damaged since
  const std::string cut = g.disk.files().at(FILE_NAME).substr(0, 100);
  g.disk.write(FILE_NAME, cut);
  g.disk.write(FILE_NAME + ".tmp", "left by a save that never finished");
  // Drops what the first session may have warned about, so that the count of one below belongs to
  // the start on the damaged file.
  g.warnings.clear();
  g.open();
  const std::string rescue = rescue_name(FILE_NAME, 1);
  EXPECT_TRUE(g.s->progress_damaged);
  EXPECT_EQ(g.s->rescue_copy, g.disk.path_of(rescue));
  EXPECT_EQ(g.s->mode, "home");
  // The music had been switched off, so finding it on shows that the settings are the defaults and
  // not something read from the cut file.
  EXPECT_TRUE(g.s->music_on);
  // The copy holds the damaged bytes exactly as they were found, not a repaired form of them.
  EXPECT_EQ(g.disk.read(rescue).value_or(""), cut);
  EXPECT_FALSE(g.disk.exists(FILE_NAME + ".tmp"));
  EXPECT_TRUE(usable_progress(g.file()));
  ASSERT_EQ(g.warnings.size(), 1u);
  EXPECT_NE(g.warnings[0].find(g.disk.path_of(FILE_NAME)), std::string::npos) << g.warnings[0];
  EXPECT_NE(g.warnings[0].find(g.disk.path_of(rescue)), std::string::npos) << g.warnings[0];

  // The first start has already written a usable file, so the damage is reported once and not at
  // each later start.
  g.open();
  EXPECT_FALSE(g.s->progress_damaged);
  EXPECT_EQ(g.s->rescue_copy, "");
}

TEST(SessionStart, ABrokenContentFileStopsTheStartUpNamingFileAndKey) {
  // Set up without Game, because Game::open() asserts that the start succeeds.
  MemoryStorage disk;
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  // "%" is not a key a station can offer. The error has to name both the file and the place in it,
  // so that whoever edits the content can find the entry.
  SessionStart bad = start_session(
      R"({"worlds": [{"icon": "join", "stations": [{"id": "a", "cars": [1], "pieces": [1],
         "keys": ["%"]}]}]})",
      WORLD, setup);
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.error.find("stations.json"), std::string::npos) << bad.error;
  EXPECT_NE(bad.error.find("keys"), std::string::npos) << bad.error;
  EXPECT_TRUE(disk.files().empty());  // nothing is saved

  // The palette has no "e". The list of things is empty, so the refusal comes from the palette
  // itself and not from a row that uses the missing paint.
  SessionStart no_eye =
      start_session(STATIONS, R"({"palette": {"r": "#ff0000"}, "things": []})", setup);
  EXPECT_FALSE(no_eye.ok());
  EXPECT_NE(no_eye.error.find("world.json"), std::string::npos) << no_eye.error;
}

TEST(SessionStart, AStationGoneFromTheFileGivesHomeAndItsRecordIsDropped) {
  Game g;
  g.s->enter("hop");
  ASSERT_EQ(g.s->mode, "hop");
  // Leaving a playable mode is what writes its record. Going to the addition and back leaves a
  // record for both, with "hop" as the mode the game closes in.
  g.s->enter("addition");
  g.s->enter("hop");
  ASSERT_NE(find_record(g.s->sessions, "addition"), nullptr);

  g.open(R"({"worlds": [{"icon": "join", "stations": [{"id": "train", "cars": [1],
             "pieces": [1]}]}]})");
  EXPECT_EQ(g.s->mode, "home");
  EXPECT_EQ(find_record(g.s->sessions, "hop"), nullptr);
  // The addition playground does not come from the station file, so its record outlives a change
  // of that file while the one for "hop" is dropped.
  EXPECT_NE(find_record(g.s->sessions, "addition"), nullptr);
  // The start writes the cleaned-up records at once, so the file agrees with the session without a
  // further change.
  EXPECT_FALSE(g.file().get("sessions").has("hop"));
  EXPECT_TRUE(g.file().get("sessions").has("addition"));
}

// A progress file whose id counter ran away: the record is damaged and dropped, so the
// sandbox starts afresh and takes drops again, instead of refusing every one.
TEST(SessionStart, ARunawayIdCounterInTheFileGivesAFreshBoardThatTakesDrops) {
  Game g;
  g.s->enter("sandbox");
  g.drag_key(3, Vec2{0, 3});
  g.s->enter("addition");
  g.drag_key(1, Vec2{0, 3});  // kept: its record is sound
  // Taken as the measure for the end of the test: the damage to one record must not cost the other
  // its board.
  const Value addition = g.s->model.roots;
  // Makes the sandbox the mode that the file remembers, so that the next start opens straight into
  // the damaged record.
  g.s->enter("sandbox");
  g.s.reset();  // the game closed, and its file was changed since
  Value file = g.file();
  Value sessions = file.get("sessions");
  // A counter two short of the largest 64-bit value has no room for the ids a drop needs. with()
  // gives a changed copy, which set() then puts back into the records.
  sessions.set("sandbox", sessions.get("sandbox").with("next_id", INT64_MAX - 2));
  g.disk.write(FILE_NAME, serialize(file.with("sessions", sessions)));

  g.open();
  EXPECT_EQ(g.s->mode, "sandbox");
  EXPECT_EQ(g.s->model.roots.size(), 0u);
  EXPECT_LT(g.s->model.next_id, std::int64_t{1} << 53);
  // The op "contact" is what an accepted drop on the sandbox board gives.
  EXPECT_EQ(g.drag_key(3, Vec2{0, 3}).get("plan").get("op").as_string(), "contact");
  EXPECT_EQ(g.s->model.roots.size(), 1u);
  g.s->enter("addition");
  EXPECT_EQ(g.s->model.roots, addition);
}

// ---- modes -------------------------------------------------------------------------

TEST(SessionModes, UnknownIdsAreIgnoredAndOnlyPlayableModesAreRemembered) {
  Game g;
  EXPECT_TRUE(g.s->known("challenges"));
  EXPECT_TRUE(g.s->known("turn"));
  EXPECT_FALSE(g.s->known("custom"));  // only while a challenge is stored
  // The id is a Value, so one that is not a string has to be answered with false as well.
  EXPECT_FALSE(g.s->known(Value(3)));
  g.s->enter("nowhere");
  EXPECT_EQ(g.s->mode, "home");
  g.s->enter("challenges");
  EXPECT_FALSE(g.s->playable());
  g.s->enter("home");
  // Neither "challenges" nor "home" is playable, so passing through them leaves no record behind.
  EXPECT_TRUE(g.s->sessions.empty());
}

TEST(SessionModes, LeavingAndComingBackKeepsBoardTrayPageAndHistory) {
  Game g;
  g.s->enter("sandbox");
  ASSERT_EQ(g.s->keys, palette());
  Value done = g.drag_key(3, Vec2{0, 3});
  ASSERT_EQ(done.get("plan").get("op").as_string(), "contact");
  EXPECT_TRUE(done.get("changed").as_bool());
  ASSERT_EQ(g.s->model.roots.size(), 1u);
  ASSERT_EQ(g.s->past.size(), 1u);
  g.s->turn_page(2);

  // Copies, taken after the page turn, so that they stay as they are while the session moves on;
  // `same` compares against them after a change of mode and after a restart of the game.
  const Value roots = g.s->model.roots, keys = g.s->keys, past = g.s->past;
  auto same = [&](const char* when) {
    EXPECT_EQ(g.s->mode, "sandbox") << when;
    EXPECT_EQ(g.s->model.roots, roots) << when;
    EXPECT_EQ(g.s->keys, keys) << when;
    EXPECT_EQ(g.s->page, 2) << when;
    EXPECT_EQ(g.s->past, past) << when;
  };
  g.s->enter("challenges");
  // A mode without a board shows an empty page and history, which proves that the values found
  // later come from the record and were not simply left standing.
  EXPECT_EQ(g.s->page, 0);
  EXPECT_EQ(g.s->past.size(), 0u);
  g.s->enter("sandbox");
  same("entering again");
  g.open();
  same("starting the game again");
  // Undo still works after the restart, so the history came back with usable contents and not
  // merely with the right length.
  EXPECT_TRUE(g.s->step(true));
  EXPECT_EQ(g.s->model.roots.size(), 0u);
}

TEST(SessionModes, AStoredPageIsClampedOnEntry) {
  Game g;
  g.s->enter("train");
  g.s->turn_page(2);
  g.s->enter("home");
  g.s->enter("train");
  // The page was turned to 2 and comes back as 1, while the sandbox keeps page 2 in the test
  // above: the limit belongs to the mode being entered.
  EXPECT_EQ(g.s->page, 1);
}

TEST(SessionModes, RestartIsUndoable) {
  Game g;
  g.s->enter("sandbox");
  g.drag_key(3, Vec2{0, 3});
  const std::string before = serialize(g.s->construction_state());
  g.s->restart();
  EXPECT_EQ(g.s->model.roots.size(), 0u);
  // One entry for the drop and one for the restart.
  EXPECT_EQ(g.s->past.size(), 2u);
  EXPECT_TRUE(g.s->step(true));
  // Compared as bytes, so the order of entries in the restored state has to match too, not just
  // their contents.
  EXPECT_EQ(serialize(g.s->construction_state()), before);
  EXPECT_TRUE(g.s->step(false));
  EXPECT_EQ(g.s->model.roots.size(), 0u);
  // The redo above used up the one undone step, so there is nothing further to redo.
  EXPECT_FALSE(g.s->step(false));
  // A restart that changes nothing leaves no entry.
  std::size_t entries = g.s->past.size();
  g.s->restart();
  EXPECT_EQ(g.s->past.size(), entries);
}

TEST(SessionModes, TheWorldStartsAsALivingWorldWithItsTray) {
  Game g;
  g.s->enter("world");
  EXPECT_TRUE(g.s->model.folded.has(std::int64_t{0}));
  // Two paints from the palette, the mirror image key, the quarter-turn image key and the
  // recording key make five.
  EXPECT_EQ(g.s->given(), 5);
  // The one thing of the world file stands at its place, built of the palette's paints.
  ASSERT_EQ(g.s->model.roots.size(), 1u);
  EXPECT_EQ(shape_cells(g.s->model.roots.at(0).get("node")).size(), 2u);
  // The world's things are built with ids of their own; a counter at or below the highest of them
  // would hand out one that is in use.
  EXPECT_GT(g.s->model.next_id, Game::max_id(g.s->model.roots.at(0).get("node")));
  EXPECT_EQ(g.s->keys.get(std::int64_t{0}).get("color").as_color().r,
            1.0);  // "e", white, with the eye
  EXPECT_EQ(g.s->keys.get(std::int64_t{0}).get("surface").get("asset").as_string(), "eye");
  EXPECT_FALSE(g.s->keys.get(1).has("surface"));
  EXPECT_NE(g.s->keys.get(2).size(), 0u);  // the mirror image key
  EXPECT_NE(g.s->keys.get(3).size(), 0u);  // the quarter-turn image key
  EXPECT_TRUE(g.s->keys.get(4).get("record").as_bool());
  // The recording key carries its own slot number as its id.
  EXPECT_EQ(node_id(g.s->keys.get(4)), 4);
}

// ---- stations and bays -------------------------------------------------------------

TEST(SessionStations, TrainAndPiecesAreLaidOnTheBoard) {
  Game g;
  g.s->enter("train");
  const Value& goals = g.s->train_goal;
  ASSERT_EQ(goals.size(), 3u);
  const Vec2 bays[] = {{-0.8, -1.4}, {0.8, -1.4}, {2.4, -1.4}};
  // The train runs right to left. The cars [2, 3] become the wants 3, 2 and then 1 for the engine,
  // which stands rightmost at 2.4; the bays are 1.6 apart, so the first car is at 0.8 and the
  // second at -0.8.
  const std::int64_t wants[] = {3, 2, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(goals.at(i).get("pos").as_vec2().x, bays[i].x, 1e-9) << i;
    EXPECT_NEAR(goals.at(i).get("pos").as_vec2().y, bays[i].y, 1e-9) << i;
    EXPECT_EQ(goals.at(i).get("quantity").as_int(), wants[i]) << i;
  }
  EXPECT_EQ(goals.at(2).get("asset").as_string(), "engine");

  // The engine, the carriage of 1 in the first car's bay, the loose 4 below the train.
  const Value& roots = g.s->model.roots;
  // The pieces [[1, 0], 4] give three roots with the engine: a load of 1 for the first car,
  // nothing for the 0 of the second, and the loose 4.
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_NEAR(roots.at(0).get("pos").as_vec2().x, 2.4, 1e-9);
  EXPECT_NEAR(roots.at(1).get("pos").as_vec2().x, 0.8, 1e-9);
  EXPECT_NEAR(roots.at(1).get("pos").as_vec2().y, -1.4, 1e-9);
  // y grows downwards here: the bays are at -1.4, so a positive y lies below the train.
  EXPECT_GT(roots.at(2).get("pos").as_vec2().y, 0.0);
  EXPECT_EQ(measure(g.s->model, roots.at(2).get("node")), Relation::rational(4));
  // The built 4 is a closed group; the engine occupies its own bay.
  EXPECT_TRUE(g.s->model.folded.get(node_id(roots.at(2).get("node"))).as_bool());
  EXPECT_EQ(g.s->goal_occupant(goals.at(2)), roots.at(0));
  // An empty map is the answer for a bay that nobody occupies. The carriage stands exactly in
  // place, but its load has the wrong value.
  EXPECT_EQ(g.s->goal_occupant(goals.at(1)), Value::map());  // holds 1, wants 2
  EXPECT_FALSE(g.s->goal_ready);
  EXPECT_GT(g.s->model.next_id, 1);
}

TEST(SessionStations, AShapedCarIsAsWideAsItsShape) {
  Game g;
  g.s->enter("shaped");
  const Value& goals = g.s->train_goal;
  ASSERT_EQ(goals.size(), 2u);
  // A numeric car beside the engine has its bay at 0.8. This car is two cells wide, and its centre
  // moves left to 0.4.
  EXPECT_NEAR(goals.at(0).get("pos").as_vec2().x, 0.4, 1e-9);
  EXPECT_EQ(goals.at(0).get("quantity").as_int(), 2);
  // The content file lists the cells as [1, 0], [0, 0]; the goal holds them in sorted order, so
  // the order in which a shape was written does not matter when cells are compared.
  EXPECT_EQ(goals.at(0).get("shape"), Value::list({Value::list({0, 0}), Value::list({1, 0})}));
  // "×" lays the loose pieces out two to a row.
  EXPECT_EQ(g.s->keys.get(std::int64_t{0}).get("law"), Value::list({"+", "+"}));
  EXPECT_EQ(g.s->given(), 1);
}

TEST(SessionStations, WhatOccupiesABay) {
  // The station is entered for its shaped goal. The numeric goal is made by hand, and each case
  // passes a model of its own, so the board of the session plays no part.
  Game g;
  g.s->enter("shaped");
  Counter c{1};
  Value numeric = Value::map({{"pos", Vec2{0, 0}}, {"quantity", 3}, {"asset", "carriage"}});
  Value shaped = g.s->train_goal.at(0);
  Vec2 bay = shaped.get("pos").as_vec2();
  Value three = digit(3, c);
  Value pair = digit(2, c);  // two blocks side by side, the cells of the shaped car
  struct Case {
    const char* what;
    const Value& goal;
    Value node;
    Vec2 at;
    bool closed;
    bool occupies;
  };
  // A numeric bay asks for a closed group of the right value, with the limit of distance between
  // 0.25 and 0.27. A shaped bay asks for the same cells, open or closed, and reaches further, to
  // somewhere between 0.59 and 0.7.
  const Case cases[] = {
      {"0.25 away, closed, worth 3", numeric, three, {0.25, 0}, true, true},
      {"0.27 away", numeric, three, {0.27, 0}, true, false},
      {"open group worth 3", numeric, three, {0, 0}, false, false},
      {"worth 2", numeric, pair, {0, 0}, true, false},
      {"same cells 0.59 away", shaped, pair, {bay.x, bay.y + 0.59}, false, true},
      {"same cells 0.7 away", shaped, pair, {bay.x + 0.7, bay.y}, false, false},
      {"other cells", shaped, three, bay, false, false},
  };
  for (const Case& k : cases) {
    Model m;
    m.roots.push(placed_node(k.node, k.at));
    if (k.closed) m.folded.set(node_id(k.node), true);
    m.next_id = 100;
    // Needed after building a model by hand, before goal_occupant() looks at it.
    refresh_observations(m);
    EXPECT_EQ(g.s->goal_occupant(k.goal, m).size() != 0, k.occupies) << k.what;
  }
}

TEST(SessionStations, TheMotionGoalWantsMovingConstructionsOffTheTrain) {
  Game g;
  g.s->enter("hop");
  ASSERT_FALSE(g.s->motion_goal_met());
  Counter c{1};
  Value hop = Value::map(
      {{"path", Value::list({Value::list({0, 0}), Value::list({0, -1})})}, {"period", 1.0}});
  // The motion sits on the root alone, so the parts move along with the whole but not against each
  // other.
  Value whole = digit(2, c).with("motion", hop);
  Value inner = whole;
  // `inner` is a copy, and the edit reaches through it to the node of its first part. `whole`
  // stays without an inner motion, which the first case depends on.
  inner.edit("parts")->edit_at(0)->edit("node")->set("motion", hop);
  // Replaces the motion of the root by a paused one and leaves the motion of the part running.
  Value paused = inner.with("motion", hop.with("paused", true));
  struct Case {
    const char* what;
    Value node;
    bool met;
  };
  const Case cases[] = {
      {"moves as a whole only", whole, false},
      {"moves and within", inner, true},
      {"paused, a part still moving", paused, false},
  };
  for (const Case& k : cases) {
    // The point (0, 3) is well below the train, whose bays lie at a negative y, so the
    // construction does not count as standing on it.
    g.set_board({{k.node, Vec2{0, 3}}});
    EXPECT_EQ(g.s->motion_goal_met(), k.met) << k.what;
  }
  // moving_in() is content with motion anywhere inside a node. The goal of this station is
  // stricter, being relative: the paused construction passes here but fails it above.
  EXPECT_TRUE(Session::moving_in(paused));  // its part moves
  EXPECT_FALSE(Session::moving_in(digit(2, c)));
}

// ---- the machine and earned tools --------------------------------------------------

TEST(SessionTools, APassingToolIsEarnedOnceAndGrantedToTheSandbox) {
  Game g;
  g.s->enter("sandbox");
  // Takes the first saved slot, so that the lowest free one is the slot after it and the test can
  // tell where the tool went.
  g.s->keys.set(FIRST_RETAINED, palette().get(3));
  g.s->save();
  g.s->enter("turn");
  EXPECT_EQ(g.s->machine_area().w, 5.0);
  // The point lies inside the machine's area, so the key is tested as a tool instead of being put
  // on the board. The op "machine" below confirms that.
  Value done = g.drag_key(0, Vec2{-1, -1.5});
  ASSERT_EQ(done.get("plan").get("op").as_string(), "machine");
  EXPECT_TRUE(g.s->tool_ok);
  // The station has no cars, so passing the test of the tool is enough for the goal.
  EXPECT_TRUE(g.s->goal_ready);
  EXPECT_TRUE(done.get("completed").as_bool());
  EXPECT_TRUE(g.s->solved.has("turn"));
  ASSERT_TRUE(g.s->earned.has("turn"));
  const Value tool = g.s->earned.get("turn");
  EXPECT_EQ(tool, g.s->tested_tool);
  // Granted at once into the sandbox's lowest free saved slot.
  EXPECT_TRUE(g.s->granted.has("turn"));
  // The mode is still "turn", so the tray of the sandbox is found in its record and not in `keys`.
  EXPECT_EQ(find_record(g.s->sessions, "sandbox")->keys.get(FIRST_RETAINED + 1), tool);

  // Passing again stores and grants nothing more, and never replaces the first tool.
  const Value first = Value::map({{"id", 77}, {"rotate", 3}});
  g.s->earned.set("turn", first);
  g.s->save();
  g.drag_key(0, Vec2{-1, -1.5});
  EXPECT_TRUE(g.s->tool_ok);
  EXPECT_EQ(g.s->earned.get("turn"), first);
  // Puts the real tool back, since the checks further down compare the sandbox's slots against it.
  g.s->earned.set("turn", tool);
  g.s->save();
  EXPECT_EQ(g.s->earned.size(), 1u);
  EXPECT_EQ(g.s->granted.size(), 1u);
  EXPECT_EQ(find_record(g.s->sessions, "sandbox")->keys.get(FIRST_RETAINED + 2), Value());

  // Coming back re-tests the tested definition; the tokens are not kept.
  g.s->clear_rule();
  g.drag_key(0, Vec2{-1, -1.5});
  g.s->enter("challenges");
  EXPECT_FALSE(g.s->tool_ok);
  g.s->enter("turn");
  EXPECT_TRUE(g.s->tool_ok);
  // The tokens start again as just the tested definition. The station has one example, so the
  // repeated test gives one result.
  EXPECT_EQ(g.s->tool_tokens, Value::list({g.s->tested_tool}));
  EXPECT_EQ(g.s->tool_results.size(), 1u);

  // Entering the sandbox grants nothing twice.
  g.s->enter("sandbox");
  // Looks through the eight saved slots and counts how often the tool turns up; a grant repeated
  // on entry would give two.
  std::size_t copies = 0;
  for (std::int64_t i = FIRST_RETAINED; i < FIRST_RETAINED + 8; ++i)
    copies += g.s->keys.get(i) == tool ? 1 : 0;
  EXPECT_EQ(copies, 1u);
}

TEST(SessionTools, ThePreparedContextTakesTheSessionsOwnKeys) {
  Game g;
  g.s->enter("turn");
  Value view = g.view();
  // If the emptied "mode" or "machine" from the view won, the drop below could not be planned as a
  // machine test.
  for (const char* key : {"mode", "machine", "tool", "tokens", "given", "goals"})
    view.set(key, Value());  // what the view says under these keys is overridden
  Value grab = Value::map({{"definition", g.s->keys.get(std::int64_t{0})}, {"slot", 0}});
  // Not committed: the preview alone shows which context the plan was made from.
  Preview shown = g.s->prepare(grab, view, -1, Value::map(), Vec2{-1, -1.5}, true, false);
  EXPECT_EQ(shown.plan.get("op").as_string(), "machine");
  EXPECT_EQ(g.s->admission.screen_mode(), "turn");
}

TEST(SessionTools, EarnedToolsWaitForAFreeSavedSlot) {
  Game g;
  g.s->enter("sandbox");
  // With the eight saved slots taken, the tool is earned but has nowhere to go, and it is not
  // marked as granted.
  for (std::int64_t i = FIRST_RETAINED; i < FIRST_RETAINED + 8; ++i)
    g.s->keys.set(i, palette().get(2));
  g.s->save();
  g.s->enter("turn");
  g.drag_key(0, Vec2{-1, -1.5});
  ASSERT_TRUE(g.s->earned.has("turn"));
  EXPECT_FALSE(g.s->granted.has("turn"));

  g.s->enter("sandbox");
  g.s->keys.erase(FIRST_RETAINED + 5);
  g.s->save();
  // A waiting tool is handed out on entering the sandbox, so freeing a slot while inside takes
  // effect after leaving and coming back.
  g.s->enter("home");
  g.s->enter("sandbox");
  EXPECT_EQ(g.s->keys.get(FIRST_RETAINED + 5), g.s->earned.get("turn"));
  EXPECT_TRUE(g.s->granted.has("turn"));
}

TEST(SessionTools, APlayedChallengeIsTheCustomStationAndEarnsNothing) {
  Game g;
  g.s->enter("sandbox");
  auto cells = [](std::vector<std::pair<int, int>> list) {
    Value out = Value::list();
    for (auto [x, y] : list) out.push(Value::list({x, y}));
    return out;
  };
  // One quarter turn of an L, as the "turn" station asks.
  const Value turn_examples = Value::list(
      {Value::list({cells({{0, 0}, {0, 1}, {1, 1}}), cells({{0, 0}, {0, 1}, {1, 0}})})});
  // The carriage is loaded with exactly what its car wants, so the train is complete from the
  // start and the tool test alone decides. Two challenges with different `want` are otherwise
  // alike.
  auto challenge = [&](std::int64_t want) {
    return Value::map({{"cars", Value::list({want})},
                       {"pieces", Value::list({Value::list({want, 0})})},
                       {"keys", Value::list({"\u21bb"})},
                       {"tool", Value::map({{"kind", "turn"}, {"examples", turn_examples}})}});
  };
  g.s->keys.set(FIRST_RETAINED, Value::map({{"id", 0}, {"challenge", challenge(2)}}));
  g.s->keys.set(FIRST_RETAINED + 1, Value::map({{"id", 0}, {"challenge", challenge(3)}}));
  g.s->save();
  // Playing a challenge makes "custom" known but does not change the mode; the test enters it
  // itself.
  ASSERT_EQ(g.tap_key(FIRST_RETAINED).get("plan").get("op").as_string(), "play");
  ASSERT_TRUE(g.s->known("custom"));
  g.s->enter("custom");
  EXPECT_EQ(g.s->train_goal.at(0).get("quantity").as_int(), 2);
  g.drag_key(0, Vec2{-1, -1.5});  // the turn key passes the test
  EXPECT_TRUE(g.s->tool_ok);
  EXPECT_TRUE(g.s->goal_ready);  // the carriage stands loaded in its bay
  // The pass counts for the goal, yet nothing is recorded as earned or solved under "custom",
  // whose content changes with the challenge being played.
  EXPECT_FALSE(g.s->earned.has("custom"));
  EXPECT_FALSE(g.s->solved.has("custom"));

  // The same challenge played again keeps its board; another one starts fresh.
  g.s->enter("sandbox");
  // Leaving "custom" gave it a record. Playing the same challenge leaves that record alone, while
  // the one with want 3 differs from the stored challenge and clears it.
  g.tap_key(FIRST_RETAINED);
  EXPECT_NE(find_record(g.s->sessions, "custom"), nullptr);
  g.tap_key(FIRST_RETAINED + 1);
  EXPECT_EQ(find_record(g.s->sessions, "custom"), nullptr);
  EXPECT_EQ(g.file().get("custom"), challenge(3));
  // The challenge is kept in the file, so the start puts it back among the stations although the
  // content file does not list it.
  g.open();
  EXPECT_EQ(g.s->stations.get("custom"), challenge(3));
}

// ---- the addition playground -------------------------------------------------------

TEST(SessionAddition, KeepingAKeyDiscoversItsDigitOnce) {
  Game g;
  g.s->enter("addition");
  ASSERT_EQ(g.s->model.roots.size(), 2u);
  EXPECT_EQ(g.s->keys, Value::map());
  // The two starting roots are each worth 1. Their ids are noted before the first gesture, since
  // keep_root() finds a root by id.
  std::int64_t left = node_id(g.s->model.roots.at(0).get("node"));
  std::int64_t right = node_id(g.s->model.roots.at(1).get("node"));

  Value first = g.keep_root(left, 0);
  ASSERT_EQ(first.get("plan").get("op").as_string(), "keys");
  EXPECT_EQ(first.get("discovered").as_string(), "1");
  EXPECT_TRUE(first.get("fresh").as_bool());
  Value second = g.keep_root(right, 1);
  // The second 1 still names its digit, but it is already in the tray and so not fresh.
  EXPECT_EQ(second.get("discovered").as_string(), "1");
  EXPECT_FALSE(second.get("fresh").as_bool());

  // Starts at 50, clear of the ids that the first board and its two keys used.
  Counter c{50};
  g.set_board({{digit(7, c), Vec2{0, 2}}, {digit(12, c), Vec2{0, 5}}});
  Value seven = g.keep_root(node_id(g.s->model.roots.at(0).get("node")), 2);
  EXPECT_EQ(seven.get("discovered").as_string(), "7");
  EXPECT_TRUE(seven.get("fresh").as_bool());
  // The 12 is still root 1 after the 7 went into the tray: keeping a key leaves the construction
  // on the board.
  Value twelve = g.keep_root(node_id(g.s->model.roots.at(1).get("node")), 3);
  EXPECT_EQ(twelve.get("plan").get("op").as_string(), "keys");
  EXPECT_EQ(twelve.get("discovered").as_string(), "");
  // 12 is no single digit. The outcome then has an empty name and no "fresh" entry at all, as
  // opposed to one that is false.
  EXPECT_FALSE(twelve.has("fresh"));
}

TEST(SessionAddition, TheTenDiscoveriesSolveItAndRestartKeepsThat) {
  Game g;
  g.s->enter("addition");
  Value full = palette();
  // Palette slot n holds the digit n, so slots 1 to 8 receive the digits 2 to 9. With "+" in slot
  // 9, the 1 is the last of the ten still missing.
  for (std::int64_t slot = 1; slot <= 8; ++slot) g.s->keys.set(slot, full.get(slot + 1));
  g.s->keys.set(9, full.get(10));  // "+"
  g.s->save();
  // Nine discoveries are not enough, and save() on its own does not mark the playground as solved.
  ASSERT_FALSE(g.s->solved.has("addition"));
  Value done = g.keep_root(node_id(g.s->model.roots.at(0).get("node")), 0);  // the "1"
  EXPECT_TRUE(done.get("completed").as_bool());
  EXPECT_TRUE(g.s->solved.has("addition"));

  g.s->restart();
  // Restart empties the tray, the very keys that solved the playground, but the mark itself lives
  // outside the board and stays.
  EXPECT_EQ(g.s->keys, Value::map());
  EXPECT_TRUE(g.s->solved.has("addition"));
}

TEST(SessionAddition, WhatAKeyShows) {
  Game g;
  Counter c{1};
  Value full = palette();
  struct Case {
    const char* what;
    Value key;
    std::string shows;
  };
  // Of the numbers shown here 1 and 9 have a name, while 0 and 12 do not. Minus is the sign U+2212
  // and not a hyphen, so comparing with "-" would fail.
  const Case cases[] = {
      {"a block", digit(1, c), "1"},
      {"nine", digit(9, c), "9"},
      {"twelve", digit(12, c), ""},
      {"zero", digit(0, c), ""},
      {"plus", full.get(10), "+"},
      {"minus", full.get(11), "\u2212"},
      {"times", full.get(12), "\u00d7"},
      {"divided", full.get(13), "\u00f7"},
      {"equals", Value::map({{"id", 5}, {"law", "="}}), ""},
      {"a variable", Value::map({{"id", 6}, {"variable", 6}}), ""},
      {"a colour", full.get(FIRST_MATERIAL), ""},
      {"nothing", Value::map(), ""},
  };
  for (const Case& k : cases) EXPECT_EQ(g.s->discovery(k.key), k.shows) << k.what;
}

// ---- collections, the guard, failed saves ------------------------------------------

TEST(SessionTray, ACollectionOpensClosesAndUndoClosesItFirst) {
  Game g;
  g.s->enter("sandbox");
  Counter c{500};
  const Value five = digit(5, c);
  // The collection holds its one key at index 0, which lands in the first saved slot once it is
  // opened.
  g.s->keys.set(FIRST_RETAINED + 2,
                Value::map({{"id", 0}, {"collection", Value::map({{0, five}})}}));
  g.s->save();
  g.drag_key(3, Vec2{0, 3});  // something to undo

  Value opened = g.tap_key(FIRST_RETAINED + 2);
  ASSERT_EQ(opened.get("plan").get("op").as_string(), "open");
  // Opening only changes what the tray shows, so it does not count as a change.
  EXPECT_FALSE(opened.get("changed").as_bool());
  ASSERT_EQ(g.s->collections.size(), 1u);
  EXPECT_EQ(g.s->keys.get(FIRST_RETAINED), five);
  // While a collection is open its contents stand in for the saved slots, so the key that was
  // tapped is out of sight until it closes.
  EXPECT_FALSE(g.s->keys.has(FIRST_RETAINED + 2));
  g.s->close_collection();
  EXPECT_EQ(g.s->collections.size(), 0u);
  EXPECT_TRUE(g.s->keys.get(FIRST_RETAINED + 2).has("collection"));

  g.tap_key(FIRST_RETAINED + 2);
  ASSERT_EQ(g.s->collections.size(), 1u);
  // One step does both: it closes the collection, which brings the ordinary tray back, and takes
  // back the drop made before it.
  ASSERT_TRUE(g.s->step(true));
  EXPECT_EQ(g.s->collections.size(), 0u);
  EXPECT_TRUE(g.s->keys.get(FIRST_RETAINED + 2).has("collection"));
  EXPECT_EQ(g.s->model.roots.size(), 0u);
}

// A key painted while a collection is open is a change like any other: counted, recorded,
// kept when the collection closes, saved, and undone.
TEST(SessionTray, ATrayEditInsideACollectionIsKeptCountedSavedAndUndone) {
  Game g;
  g.s->enter("sandbox");
  Counter c{500};
  g.s->keys.set(FIRST_RETAINED,
                Value::map({{"id", 0}, {"collection", Value::map({{0, digit(5, c)}})}}));
  g.s->save();
  const Value three = g.s->keys.get(3);
  g.tap_key(FIRST_RETAINED);
  ASSERT_EQ(g.s->collections.size(), 1u);
  // Taken after opening, so that the single entry added below belongs to the painting.
  const std::size_t past = g.s->past.size();

  // The grab carries the material along, which turns the tap on the key in slot 3 into painting
  // that key instead of using it.
  Value grab = Value::map({{"definition", three},
                           {"slot", 3},
                           {"paint_key_on_tap", 3},
                           {"tap_material", g.s->keys.get(FIRST_MATERIAL)}});
  g.s->prepare(grab, g.view(), 3, Value::map(), Vec2{}, false, true);
  Value outcome = g.s->commit();
  ASSERT_EQ(outcome.get("plan").get("op").as_string(), "keys");
  const Value red_three = g.s->keys.get(3);
  ASSERT_NE(red_three, three);
  EXPECT_TRUE(outcome.get("changed").as_bool());
  EXPECT_EQ(g.s->past.size(), past + 1);
  // Read from the disk while the collection is still open: the change does not wait for it to
  // close.
  EXPECT_EQ(g.file().get("sessions").get("sandbox").get("keys").get(3), red_three);

  g.s->close_collection();
  EXPECT_EQ(g.s->keys.get(3), red_three);
  g.open();
  g.s->enter("sandbox");
  EXPECT_EQ(g.s->keys.get(3), red_three);
  ASSERT_TRUE(g.s->step(true));
  EXPECT_EQ(g.s->keys.get(3), three);
  // The undone state is the ordinary tray with the collection in its own slot, not the contents
  // that were showing when the key was painted.
  EXPECT_TRUE(g.s->keys.get(FIRST_RETAINED).has("collection"));
}

TEST(SessionGuard, AnyOperationPutsBackATrayChangedFromOutside) {
  Game g;
  g.s->enter("sandbox");
  const Value saved = g.s->keys;
  // Changed without save(), so to the session these edits come from outside.
  g.s->keys.erase(3);
  g.s->model.next_id += 7;
  g.s->set_music(false);
  EXPECT_EQ(g.s->keys, saved);
  // A fresh sandbox counts from 1, so both the tray and the counter are back at their saved
  // values, while the music switch itself still takes effect.
  EXPECT_EQ(g.s->model.next_id, 1);
  EXPECT_FALSE(g.s->music_on);
  EXPECT_EQ(g.s->mode, "sandbox");
  // A tray changed between prepare and commit is put back first, and the commit then
  // builds on the state the gesture was prepared from.
  Value grab = Value::map({{"definition", g.s->keys.get(3)}, {"slot", 3}});
  g.s->prepare(grab, g.view(), -1, Value::map(), Vec2{0, 3}, true, false);
  // Slot 4 is not part of the gesture. The commit has to go through all the same and must not save
  // the tray without it.
  g.s->keys.erase(4);
  EXPECT_EQ(g.s->commit().get("plan").get("op").as_string(), "contact");
  EXPECT_EQ(g.s->keys, saved);
  EXPECT_EQ(g.s->model.roots.size(), 1u);
}

TEST(SessionGuard, EveryWatchedFieldChangedFromOutsideIsPutBack) {
  // Each field the guard watches, changed alone from outside after a save, and the next
  // operation (a page turn, which touches none of them) finding it.
  struct Case {
    const char* field;
    std::function<void(Session&)> change;
  };
  const Case cases[] = {
      {"mode", [](Session& s) { s.mode = "addition"; }},
      {"roots", [](Session& s) { s.model.roots.push(s.model.roots.at(0)); }},
      {"folded", [](Session& s) { s.model.folded.set(std::int64_t{99}, true); }},
      {"next_id", [](Session& s) { s.model.next_id += 1; }},
      {"keys", [](Session& s) { s.keys.erase(3); }},
      {"collections",
       [](Session& s) {
         s.collections.push(Value::map({{"slot", 5}}));
       }},
      {"past", [](Session& s) { s.past.push(s.past.at(0)); }},
      {"future", [](Session& s) { s.future.push(s.past.at(0)); }},
      {"solved", [](Session& s) { s.solved.set("turn", true); }},
      {"earned",
       [](Session& s) {
         s.earned.set("turn", Value::map({{"kind", "turn"}}));
       }},
      {"granted", [](Session& s) { s.granted.set("turn", true); }},
      {"tested_tool",
       [](Session& s) {
         s.tested_tool = Value::map({{"kind", "turn"}});
       }},
  };
  for (const Case& k : cases) {
    Game g;
    g.s->enter("sandbox");
    // Several cases copy the first root or the first undo entry, so there has to be one of each.
    g.drag_key(3, Vec2{0, 3});  // a root and an undo entry to change
    // Copies taken before the change; the later checks run for each case, so a guard that restored
    // one field at the cost of another would be noticed.
    const Value state = g.s->construction_state();
    const Value solved = g.s->solved, earned = g.s->earned, granted = g.s->granted;
    const std::size_t past = g.s->past.size(), future = g.s->future.size();
    k.change(*g.s);
    g.s->turn_page(1);
    EXPECT_EQ(g.s->mode, "sandbox") << k.field;
    EXPECT_EQ(g.s->construction_state(), state) << k.field;
    EXPECT_EQ(g.s->collections.size(), 0u) << k.field;
    EXPECT_EQ(g.s->past.size(), past) << k.field;
    EXPECT_EQ(g.s->future.size(), future) << k.field;
    EXPECT_EQ(g.s->solved, solved) << k.field;
    EXPECT_EQ(g.s->earned, earned) << k.field;
    EXPECT_EQ(g.s->granted, granted) << k.field;
    EXPECT_EQ(g.s->tested_tool, Value::map()) << k.field;
    // Putting the state back must not swallow the operation that found it.
    EXPECT_EQ(g.s->page, 1) << k.field;
  }
}

// On a board of thirty constructions with a full history, a commit adds to the journal
// about its new state (its undo entry refers to the state before, which the files hold)
// and leaves the file alone; a clean exit folds
// the journal into the file, and the next start finds board and history as they were.
TEST(SessionSave, ACommitWritesItsChangeAndAReopenFindsIt) {
  Game g;
  g.s->enter("sandbox");
  Counter c{1};
  std::vector<std::pair<Value, Vec2>> roots;
  for (int i = 0; i < 30; ++i)
    roots.push_back({value_node(Relation::rational(1 + i % 9), c),
                     Vec2{-6.0 + 3.0 * (i % 5), 1.0 + 2.5 * (i / 5)}});
  g.set_board(roots);
  Value past = Value::list();
  // Fills the history to its limit with states that differ in their id counter, so no two entries
  // have the same bytes.
  for (std::size_t i = 0; i < HISTORY_LIMIT; ++i) {
    Model m = g.s->model;
    m.next_id += static_cast<std::int64_t>(i);
    past.push(Value::bytes(serialize(construction_state(m, g.s->merged_keys()))));
  }
  g.s->past = past;
  g.s->save();
  g.open();  // a clean exit folds the journal into the file
  const std::string journal = FILE_NAME + ".journal.1";
  const std::string file = g.disk.files().at(FILE_NAME);
  // Nothing is waiting in the journal, so the single entry read further down belongs to the commit
  // under test.
  ASSERT_TRUE(read_journal(g.disk, FILE_NAME, file).entries.empty());
  const std::size_t state = serialize(g.s->construction_state()).size();
  // The journal file takes up room even when it has no entries, and the commit should write inside
  // that room.
  const std::size_t laid_out = g.disk.files().at(journal).size();

  Value outcome = g.drag_key(1, Vec2{6, -3});
  ASSERT_TRUE(outcome.get("changed").as_bool());
  EXPECT_EQ(g.disk.files().at(FILE_NAME), file);
  // The history makes the file over forty times the size of one state. That gives the next bound
  // its meaning: a commit that wrote the history again could not stay within one state and 2000
  // bytes.
  EXPECT_GT(file.size(), 40 * state);
  JournalRead read = read_journal(g.disk, FILE_NAME, file);
  EXPECT_EQ(read.entries.size(), 1u);
  EXPECT_LT(read.journal.bytes, state + 2000);
  EXPECT_EQ(g.disk.files().at(journal).size(), laid_out) << "written into the room laid out";

  const Value now = g.s->construction_state();
  g.open();
  EXPECT_EQ(g.s->construction_state(), now);
  // The history was full before the drag, so the new entry must have pushed an old one out for the
  // length to stay at the limit.
  EXPECT_EQ(g.s->past.size(), HISTORY_LIMIT);
  EXPECT_TRUE(read_journal(g.disk, FILE_NAME, g.disk.files().at(FILE_NAME)).entries.empty());
  // Decoding the file alone gives the same value as loading it with its journal, so nothing is
  // left that lives in the journal only.
  EXPECT_EQ(g.file(), deserialize(g.disk.files().at(FILE_NAME)).value);
}

TEST(SessionSave, NothingAcceptedSavesNothingAndAFailedWriteIsMarked) {
  Game g;
  g.s->enter("sandbox");
  const std::string bytes = g.disk.files().at(FILE_NAME);
  // Without a prepared gesture commit() returns an empty map, where an accepted one would hold a
  // "plan".
  EXPECT_EQ(g.s->commit(), Value::map());  // nothing prepared
  EXPECT_EQ(g.disk.files().at(FILE_NAME), bytes);

  g.disk.set_fail_writes(true);
  g.s->set_music(false);
  EXPECT_TRUE(g.s->save_failed);
  ASSERT_FALSE(g.warnings.empty());
  // The failed save leaves the old bytes whole instead of a partly written file.
  EXPECT_EQ(g.disk.files().at(FILE_NAME), bytes);
  g.disk.set_fail_writes(false);
  // The next operation saves again and takes the earlier music change with it; the flag is cleared
  // by that success.
  g.s->turn_page(1);
  EXPECT_FALSE(g.s->save_failed);
  EXPECT_FALSE(g.file().get("music").as_bool());
}

// The music switch over a real data directory whose disk fails at one step of a save:
// once the disk works again the file follows the state, and a restart finds it.
TEST(SessionSave, AFailureAtAnyStepOfASaveIsCaughtUpOnTheDisk) {
  for (DiskStep failing :
       {DiskStep::write, DiskStep::flush, DiskStep::fsync, DiskStep::rename, DiskStep::sync}) {
    // mkdtemp() writes the chosen name over the X characters, so it needs the string's own buffer,
    // and `pattern` is the real path from then on.
    std::string pattern = (fs::temp_directory_path() / "tabrilo-session-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    bool broken = false;
    // The hook is asked at each step and fails the chosen one while `broken` is set. It reads the
    // flag by reference, so the disk can be broken and mended in the middle of a session.
    NativeStorage disk(pattern, [&](DiskStep step) { return broken && step == failing; });
    FakeClock clock;
    std::vector<std::string> warnings;
    SessionSetup setup;
    setup.storage = &disk;
    setup.clock = &clock;
    setup.warn = [&](std::string_view w) { warnings.emplace_back(w); };
    // Checks with EXPECT because an ASSERT cannot be used in a function that returns a value.
    auto start = [&] {
      SessionStart st = start_session(STATIONS, WORLD, setup);
      EXPECT_TRUE(st.ok()) << st.error;
      return std::move(st.session);
    };
    auto on_disk = [&] {
      SaveBook fresh;
      return load(disk, FILE_NAME, fresh);
    };
    int step = static_cast<int>(failing);

    // A first start writes the whole file through the temporary one, taking every step.
    broken = true;
    std::unique_ptr<Session> s = start();
    // The start still succeeds on a failing disk: the game can be played, with the failure marked,
    // one warning given and no temporary file left.
    EXPECT_TRUE(s->save_failed) << step;
    EXPECT_EQ(warnings.size(), 1u) << step;
    EXPECT_FALSE(disk.exists(FILE_NAME + ".tmp")) << step;
    broken = false;
    s->set_music(false);
    EXPECT_FALSE(s->save_failed) << step;
    EXPECT_EQ(on_disk().get("music"), Value(false)) << step;

    // A change then goes into the journal, appended: nothing is renamed or synced.
    broken = true;
    s->set_music(true);
    // Appending to the journal goes through write, flush and fsync, so a disk failing at one of
    // these fails the save. One that fails at rename or sync does not affect it, and the save
    // succeeds.
    EXPECT_EQ(s->save_failed, failing != DiskStep::rename && failing != DiskStep::sync) << step;
    broken = false;
    // The page stays as it was, but the operation still retries what could not be written before.
    s->turn_page(0);  // nothing changed since the failed save
    EXPECT_FALSE(s->save_failed) << step;
    EXPECT_EQ(on_disk().get("music"), Value(true)) << step;
    // Closed before the next start, so that two sessions do not work on one directory.
    s.reset();
    EXPECT_TRUE(start()->music_on) << step;

    std::error_code ec;
    // The overload with an error code does not throw, so trouble in clearing up cannot end the
    // test.
    fs::remove_all(pattern, ec);
  }
}

TEST(SessionSave, TheBrowserPageHearsWhereThePlayerIsAndWhatIsSolved) {
  RecordingHost page;
  Game g(STATIONS, &page);
  EXPECT_EQ(page.last, std::make_pair(std::string(), std::string()));
  g.s->enter("addition");
  Value full = palette();
  // The same tray as in the test of the ten discoveries, lacking just the 1 that keep_root() adds.
  for (std::int64_t slot = 1; slot <= 8; ++slot) g.s->keys.set(slot, full.get(slot + 1));
  g.s->keys.set(9, full.get(10));
  g.s->save();
  g.keep_root(node_id(g.s->model.roots.at(0).get("node")), 0);
  g.s->enter("turn");
  g.drag_key(0, Vec2{-1, -1.5});
  // The first string is the mode being played, the second the solved ids joined by commas.
  EXPECT_EQ(page.last, std::make_pair(std::string("turn"), std::string("addition,turn")));
  g.s->enter("home");
  // Home is reported as an empty place, not by its name.
  EXPECT_EQ(page.last.first, "");
  EXPECT_GT(g.disk.persisted(), 0);
}

}  // namespace
}  // namespace tabrilo
