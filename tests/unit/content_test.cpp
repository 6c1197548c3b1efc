// Tests of the data files: the shipped stations and world load, every station passes the
// checks and can be solved, and a broken file is refused naming the file and the key.
#include "session/content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "admission/bays.h"
#include "admission/sharing.h"
#include "admission/tools.h"
#include "model/toy_model.h"
#include "platform/headless/fake_clock.h"
#include "session/keys.h"
#include "value/json.h"

namespace tabrilo {
namespace {

std::string asset_text(std::string_view name) {
  std::ifstream in(std::string(TABRILO_ASSET_DIR) + "/" + std::string(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped files, read once for the whole suite.
const LoadedContent& shipped() {
  // The first test to call this does the reading; later calls get the same object. It lives until
  // the program ends, so references into it stay valid throughout a test.
  static const LoadedContent loaded =
      read_content(asset_text("stations.json"), asset_text("world.json"));
  return loaded;
}

class FileAssets final : public Assets {
 public:
  // std::less<> lets find take the string_view as it is, without building a std::string for the
  // lookup.
  std::map<std::string, std::string, std::less<>> files;
  std::optional<std::string> read(std::string_view path) const override {
    auto it = files.find(path);
    // An empty optional stands for a file that cannot be read, which AMissingFileIsNamed relies
    // on.
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
};

// ---- the shipped files -------------------------------------------------------------

TEST(ShippedContentTest, LoadsWorldsInOrder) {
  const LoadedContent& loaded = shipped();
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  const Content& c = loaded.content;
  EXPECT_GE(c.worlds.size(), 6u);
  EXPECT_GE(c.station_order.size(), 40u);
  for (const Value& world : c.worlds.items())
    EXPECT_GE(world.get("stations").size(), 5u) << world.get("icon").as_string();
  // Stations are a map by id and the order is a list, so equal sizes show that no id was listed
  // twice and lost in the map.
  EXPECT_EQ(c.stations.size(), c.station_order.size());

  // i runs on across the worlds: the station order has to be the worlds' lists laid end to end.
  std::size_t i = 0;
  for (const Value& world : c.worlds.items())
    for (const Value& station : world.get("stations").items())
      EXPECT_EQ(c.station_order.at(i++), station.get("id"));
  EXPECT_EQ(c.station_order.at(0), "train");
  std::vector<std::string> icons;
  for (const Value& world : c.worlds.items()) icons.emplace_back(world.get("icon").as_string());
  std::sort(icons.begin(), icons.end());
  // In the sorted list equal icons stand side by side, so unique finds nothing to drop exactly
  // when no icon repeats.
  EXPECT_EQ(std::unique(icons.begin(), icons.end()), icons.end()) << "one idea to a world";

  // The same two texts go through the Assets interface under the names load_content asks for, and
  // the stations must come out equal to those of read_content.
  FileAssets assets;
  assets.files["assets/stations.json"] = asset_text("stations.json");
  assets.files["assets/world.json"] = asset_text("world.json");
  LoadedContent through_assets = load_content(assets);
  ASSERT_TRUE(through_assets.ok()) << through_assets.error;
  EXPECT_EQ(through_assets.content.stations, c.stations);
}

// Looks at the plain numbers among the cars, the pieces and the tool's examples. Shapes and other
// entries that are not numbers are passed over.
bool asks_for_a_negative(const Value& station) {
  for (const char* list : {"cars", "pieces"})
    for (const Value& v : station.get(list).items())
      if (v.is_number() && v.as_number() < 0) return true;
  for (const Value& example : station.get("tool").get("examples").items())
    for (const Value& v : example.items())
      if (v.is_number() && v.as_number() < 0) return true;
  return false;
}

TEST(ShippedContentTest, EveryStationPassesTheChallengeCheck) {
  for (const MapEntry& e : shipped().content.stations.entries()) {
    // A copy, because the missing lists are filled in below and the shared content must stay as it
    // was loaded.
    Value station = e.value;
    for (const char* list : {"keys", "tools"})
      if (!station.has(list)) station.set(list, Value::list());
    // A challenge shared from outside may not ask for negatives; a station may.
    if (!asks_for_a_negative(station)) {
      EXPECT_TRUE(sound_challenge(station)) << e.key.as_string();
    }
    // station_fault gets the station as it was loaded, without the added lists, and an empty text
    // means it found nothing wrong.
    EXPECT_EQ(station_fault(e.value), "") << e.key.as_string();
  }
}

TEST(ShippedContentTest, NoTwoStationsShareTheirCarsPiecesAndKeys) {
  std::vector<std::pair<std::string, Value>> seen;
  for (const MapEntry& e : shipped().content.stations.entries()) {
    const Value& s = e.value;
    // Only these three make up what the player is offered; two stations that differ just in id,
    // goal or tool count as repeats.
    Value offer = Value::list({s.get("cars"), s.get("pieces"), s.get("keys")});
    // Each station is compared with all those before it, so each pair is compared once and the
    // message names both ids.
    for (const auto& [id, other] : seen)
      EXPECT_NE(offer, other) << e.key.as_string() << " repeats " << id;
    seen.emplace_back(std::string(e.key.as_string()), offer);
  }
}

bool has_symbol(const Value& station, std::string_view symbol) {
  for (const Value& k : station.get("keys").items())
    if (k.as_string() == symbol) return true;
  return false;
}

TEST(ShippedContentTest, ExercisesEveryKindOfStation) {
  bool numeric = false, shaped = false, carried = false, carry = false, payoff = false;
  std::map<std::string, int> tool_kinds;
  bool times = false, minus = false, divide = false, motion_goal = false;
  for (const MapEntry& e : shipped().content.stations.entries()) {
    const Value& s = e.value;
    // The conditional picks one of the two flags and sets it: a number marks a numeric car,
    // anything else a shaped one.
    for (const Value& car : s.get("cars").items()) (car.is_number() ? numeric : shaped) = true;
    // A piece written as a list refers to a car of a train instead of giving a value or a shape.
    for (const Value& p : s.get("pieces").items()) carried = carried || p.is_list();
    times = times || has_symbol(s, "\u00d7");
    minus = minus || has_symbol(s, "\u2212");
    divide = divide || has_symbol(s, "\u00f7");
    // A kind met for the first time starts from 0 in the map, so the count needs no setup. The
    // same holds for a kind that never occurs, which then fails the check below with 0.
    if (s.has("tool")) ++tool_kinds[std::string(s.get("tool").get("kind").as_string())];
    carry = carry || s.get("carry").as_bool(false);
    payoff = payoff || s.get("payoff").as_bool(false);
    motion_goal = motion_goal || s.get("goal").get("moving").as_number() >= 1;
  }
  EXPECT_TRUE(numeric && shaped && carried);
  EXPECT_TRUE(times && minus && divide);
  for (const char* kind : {"function", "generator", "turn", "motion"})
    EXPECT_GE(tool_kinds[kind], 2) << kind;
  EXPECT_TRUE(carry && payoff);
  EXPECT_TRUE(motion_goal);
}

TEST(ShippedContentTest, TheWorldHasAnEyePaintAndThingsWithLimbsAndMotions) {
  const Content& c = shipped().content;
  ASSERT_TRUE(c.palette.has("e"));
  EXPECT_TRUE(c.palette.get("e").is_color());
  EXPECT_GE(c.things.size(), 3u);
  std::size_t limbs = 0, motions = 0;
  // Limbs and motions are counted over all things together, so no single thing has to have them.
  for (const Value& thing : c.things.items()) {
    limbs += thing.get("limbs").size();
    // has gives a bool, which adds 1 for a motion on the thing itself; the motions of its limbs
    // are added after it.
    motions += thing.has("motion");
    for (const Value& limb : thing.get("limbs").items()) motions += limb.has("motion");
  }
  EXPECT_GE(limbs, 3u);
  EXPECT_GE(motions, 2u);
}

// ---- the shipped stations can be solved --------------------------------------------
// Whether the numbers of the cars can be made is curriculum_test's search; here the shapes,
// the moving pieces and the tool stations' definitions.

// The cells of a shaped piece as built on the board, after `turns` quarter turns.
Value piece_cells(const Value& piece, std::int64_t turns) {
  // The node is used only to read its cells and then dropped, so its ids can start at 1 without
  // regard to any model.
  Counter counter{1};
  // The piece goes through the same layout and building as on the board, so the cells are those
  // the player would get and not the ones written in the file.
  Value built = built_items(laid_out(Value::list({piece}), 0.1), counter);
  return shape_cells(turned(built.at(0).get("node"), turns));
}

// Sends a car's shape through piece_cells unturned. Cars and pieces then have their cells in the
// same form and can be compared with ==, whatever order the file lists them in.
Value sorted_cells(const Value& cells) { return piece_cells(Value::map({{"shape", cells}}), 0); }

TEST(ShippedStationsTest, EveryShapedCarAndMovingGoalHasItsPieces) {
  for (const MapEntry& e : shipped().content.stations.entries()) {
    const Value& s = e.value;
    std::string id(e.key.as_string());
    std::vector<Value> shaped_pieces;
    for (const Value& p : s.get("pieces").items())
      if (p.is_map() && p.has("shape")) shaped_pieces.push_back(p);

    // A shaped car takes a shaped piece as it is, or turned when the station gives "↻".
    std::int64_t turns = has_symbol(s, "\u21bb") ? 4 : 1;
    std::size_t shaped_cars = 0;
    for (const Value& car : s.get("cars").items()) {
      if (car.is_number()) continue;
      ++shaped_cars;
      // Numeric cars were skipped above, so the car here is an object with a shape.
      Value wanted = sorted_cells(car.get("shape"));
      bool found = false;
      for (const Value& p : shaped_pieces)
        for (std::int64_t k = 0; k < turns; ++k) found = found || piece_cells(p, k) == wanted;
      EXPECT_TRUE(found) << id;
    }

    // Moving constructions are the shaped pieces no car needs, set moving by the record key.
    double moving = s.get("goal").get("moving").as_number(0);
    if (moving >= 1) {
      EXPECT_TRUE(has_symbol(s, "\u25cf")) << id;
      // Each shaped car uses up one shaped piece, and what is left has to cover the moving goal:
      // with three shaped pieces and one shaped car, moving can be at most 2.
      EXPECT_GE(static_cast<double>(shaped_pieces.size() - shaped_cars), moving) << id;
    }
  }
}

// The tokens that solve each tool station, as the player drops them in the machine: "x"
// the variable key, a symbol its palette key, a number a piece of that value, "carriage"
// the piece painted as a carriage, "moving" a piece set moving by the record key, "motion"
// the motion key that recording leaves in the tray.
const std::map<std::string, std::vector<Value>>& solutions() {
  // The rows are found by station id and list the tokens in the order they are dropped. A new
  // station with a tool needs a row here, or the test below stops at it.
  static const std::map<std::string, std::vector<Value>> table = {
      {"double", {"x", "\u00d7", "x"}},
      {"more", {"x", "+", 3}},
      {"under", {"x", "\u2212", 5}},
      {"copies", {"carriage", "\u00d7", "x"}},
      {"fleet", {"carriage", "\u00d7", "x", "+", "carriage"}},
      {"quarter", {"\u21bb"}},
      {"flip", {"\u21bb", "\u21bb"}},
      {"wiggle", {"moving"}},
      {"sway", {"motion"}},
  };
  return table;
}

TEST(ShippedStationsTest, EveryToolStationHasADefinitionThatPassesItsTest) {
  FakeClock clock;
  for (const MapEntry& e : shipped().content.stations.entries()) {
    const Value& s = e.value;
    if (!s.has("tool")) continue;
    std::string id(e.key.as_string());
    auto solution = solutions().find(id);
    // Stops the whole test, since the lines below read the tokens through this iterator.
    ASSERT_NE(solution, solutions().end()) << id << " wants a solution in the table";

    // Model, counter and tray are new for each station, so a definition cannot lean on nodes left
    // by the one before.
    Model model;
    Counter counter{500};
    Value tray = station_keys(s, id, Value::map());
    Value tokens = Value::list();
    for (const Value& t : solution->second) {
      if (t.is_number()) {
        // A number may be used only if the station offers a piece of that value; otherwise the
        // table could solve a station with something the player does not have.
        bool piece = false;
        for (const Value& p : s.get("pieces").items()) piece = piece || p == t;
        EXPECT_TRUE(piece) << id << ": no piece of " << t.as_int();
        tokens.push(value_node(Relation::rational(t.as_int()), counter));
        continue;
      }
      if (t == "carriage") {
        bool piece = false;
        // Takes the first piece painted as a carriage and builds it as the board does, so the
        // token carries the painted surface and not just a value.
        for (const Value& p : s.get("pieces").items())
          if (p.is_map() && p.get("paint") == "carriage") {
            tokens.push(built_items(laid_out(Value::list({p}), 0.1), counter).at(0).get("node"));
            piece = true;
            break;
          }
        EXPECT_TRUE(piece) << id << ": no carriage piece";
        continue;
      }
      if (t == "motion") {
        // The tray has no motion key at the start, so the check is for the record key that makes
        // one. The token is then built by hand.
        EXPECT_TRUE(has_symbol(s, "\u25cf")) << id;
        Value path = Value::list({Value::list({0.0, 0.0}), Value::list({0.8, 0.0})});
        // The key is a node with an id and a motion and nothing to show or count. Its path goes
        // 0.8 to the right with a period of 1.
        tokens.push(Value::map(
            {{"id", counter.next++}, {"motion", Value::map({{"path", path}, {"period", 1.0}})}}));
        continue;
      }
      if (t == "moving") {
        // The first piece as the station builds it, given a recorded two-point path.
        EXPECT_TRUE(has_symbol(s, "\u25cf")) << id;
        // All the pieces are built, as at the start of the station, and the first of them gets the
        // motion.
        Value built = built_items(laid_out(s.get("pieces"), 0.1), counter);
        Value path = Value::list({Value::list({0.0, 0.0}), Value::list({1.0, 0.0})});
        tokens.push(
            built.at(0).get("node").with("motion", Value::map({{"path", path}, {"period", 1.0}})));
        continue;
      }
      // "x" stands for the variable key, whose id and variable number are both STATION_VARIABLE;
      // other texts are looked up as palette symbols.
      Value wanted = t == "x"
                         ? Value::map({{"id", STATION_VARIABLE}, {"variable", STATION_VARIABLE}})
                         : symbol_key(t.as_string());
      bool in_tray = false;
      // The whole key is compared, id included, so the token is the very key the station puts in
      // the tray.
      for (const MapEntry& k : tray.entries()) in_tray = in_tray || k.value == wanted;
      EXPECT_TRUE(in_tray) << id << ": the tray lacks " << t.as_string();
      tokens.push(wanted);
    }
    // rule joins the tokens into one definition, and evaluate_tool then runs it against the
    // station's own tool description. On a failure the whole result is printed as JSON.
    Value definition = rule(model, tokens, counter, clock);
    Value result = evaluate_tool(model, s.get("tool"), definition);
    EXPECT_TRUE(result.get("passed").as_bool()) << id << ": " << to_json(result).dump();
  }
}

// ---- broken files ------------------------------------------------------------------

const char* const SOUND_WORLD = R"({"palette": {"e": "#ffffff", "b": "#3366cc"},
  "things": [{"pos": [0, 0], "rows": ["be"]}]})";

// The text goes between the brackets of the station list, so it may hold two stations with a comma
// between them. With empty text the world has no stations and still loads, which lets a case get
// as far as the world file.
std::string one_station(const std::string& station) {
  return R"({"worlds": [{"icon": "join", "stations": [)" + station + "]}]}";
}

TEST(BrokenContentTest, IsRefusedNamingTheFileAndTheKey) {
  // Each case breaks one thing and keeps the other file sound, so the error can only come from
  // that one. In the first case the ASCII hyphen is refused because the station key for minus is
  // the sign U+2212.
  struct Case {
    std::string stations;
    std::string world;
    std::string message;
  } cases[] = {
      {one_station(R"({"id": "a", "cars": [2], "pieces": [1], "keys": ["+", "-"]})"), SOUND_WORLD,
       "assets/stations.json: worlds[0].stations[0].keys[1]: \"-\" is no station key"},
      {one_station(R"({"id": "a", "pieces": [1]})"), SOUND_WORLD,
       "assets/stations.json: worlds[0].stations[0].cars: wants a list"},
      {one_station(R"({"cars": [2], "pieces": [1]})"), SOUND_WORLD,
       "assets/stations.json: worlds[0].stations[0].id: wants a string"},
      {one_station(R"({"id": "sandbox", "cars": [2], "pieces": [1]})"), SOUND_WORLD,
       "worlds[0].stations[0].id: \"sandbox\" is a mode of its own"},
      {one_station(
           R"({"id": "a", "cars": [2], "pieces": [1]}, {"id": "a", "cars": [], "pieces": []})"),
       SOUND_WORLD, "worlds[0].stations[1].id: \"a\" repeats a station id"},
      {one_station(R"({"id": "a", "cars": [2], "pieces": [[1, 1]]})"), SOUND_WORLD,
       "worlds[0].stations[0].pieces[0][1]: car 1 is not in a train of 1"},
      {one_station(R"({"id": "a", "cars": [{"shape": [[1, 0], [2, 0]]}], "pieces": []})"),
       SOUND_WORLD, "worlds[0].stations[0].cars[0].shape: wants its smallest x"},
      {one_station(R"({"id": "a", "cars": [], "pieces": [], "tool": {"kind": "spin"}})"),
       SOUND_WORLD, "worlds[0].stations[0].tool.kind: \"spin\" is no tool kind"},
      {one_station(R"({"id": "a", "cars": [], "pieces": [1], "goal": {"moving": 1}})"), SOUND_WORLD,
       "worlds[0].stations[0].goal.moving: wants pieces[0] to be an object"},
      {R"({"worlds": [{"stations": []}]})", SOUND_WORLD, "worlds[0].icon: wants a string"},
      {R"({"worlds": [)", SOUND_WORLD, "assets/stations.json: not a JSON document"},
      {one_station(""), R"({"palette": {"b": "#3366cc"}, "things": []})",
       "assets/world.json: palette.e: the palette wants the letter \"e\""},
      {one_station(""), R"({"palette": {"e": "white"}, "things": []})",
       "assets/world.json: palette.e: \"white\" is no colour"},
      {one_station(""),
       R"({"palette": {"e": "#ffffff"}, "things": [{"pos": [0, 0], "rows": ["xx"]}]})",
       "assets/world.json: things[0].rows: no palette letter fills a cell"},
      {one_station(""),
       R"({"palette": {"e": "#ffffff"}, "things": [{"pos": [0, 0], "rows": ["e"],
           "limbs": [{"rows": ["e"]}]}]})",
       "assets/world.json: things[0].limbs[0].at: wants [x, y] numbers"},
      {one_station(""), R"({"palette": {"e": "#ffffff"}})",
       "assets/world.json: things: wants a list"},
      {one_station(""),
       R"({"palette": {"e": "#ffffff", "a": "#ffffff", "b": "#ffffff", "c": "#ffffff",
           "d": "#ffffff", "f": "#ffffff", "g": "#ffffff", "h": "#ffffff"}, "things": []})",
       "assets/world.json: palette: more than 7 paints leave no tray slot for the player's keys"},
  };
  for (const Case& c : cases) {
    LoadedContent loaded = read_content(c.stations, c.world);
    EXPECT_FALSE(loaded.ok()) << c.message;
    // The message is searched for within the error, so a case can leave out the file name or the
    // end of the sentence.
    EXPECT_NE(loaded.error.find(c.message), std::string::npos) << loaded.error;
    // A refused load leaves nothing half filled: stations and palette are both empty, even when
    // only one of the files was broken.
    EXPECT_EQ(loaded.content.stations.size(), 0u) << c.message;
    EXPECT_EQ(loaded.content.palette.size(), 0u) << c.message;
  }
}

TEST(BrokenContentTest, AMissingFileIsNamed) {
  FileAssets assets;
  // The stations file is present and sound, so the error has to name the world file.
  assets.files["assets/stations.json"] = one_station("");
  LoadedContent loaded = load_content(assets);
  EXPECT_EQ(loaded.error, "assets/world.json: cannot be read");
}

TEST(BrokenContentTest, TheSmallestSoundFilesLoad) {
  LoadedContent loaded =
      read_content(one_station(R"({"id": "a", "cars": [2], "pieces": [1, 1]})"), SOUND_WORLD);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(loaded.content.station_order, Value::list({"a"}));
  // "e" comes before "b" as in the file; sorted by letter, "b" would come first.
  EXPECT_EQ(loaded.content.palette.entries()[0].key.as_string(), "e");
  // The channel is the hex pair over 255: cc is 204, and 204 / 255 = 0.8.
  EXPECT_EQ(loaded.content.palette.get("b").as_color().b, 0xcc / 255.0);
}

// ---- colour text -------------------------------------------------------------------

TEST(ColorTextTest, ReadsHexColoursAndRefusesAnythingElse) {
  std::optional<Color> c = color_text("#65c9df");
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->r, 0x65 / 255.0);
  EXPECT_DOUBLE_EQ(c->g, 0xc9 / 255.0);
  EXPECT_DOUBLE_EQ(c->b, 0xdf / 255.0);
  // Six digits carry no alpha, and the colour is then fully opaque.
  EXPECT_EQ(c->a, 1.0);
  // With eight digits the last pair is the alpha: 80 is 128, and 128 / 255 is about 0.502.
  // Upper-case digits are read as well.
  EXPECT_DOUBLE_EQ(color_text("#FFBD6280")->a, 0x80 / 255.0);
  // Refused are a missing #, five or seven digits, a letter beyond f and a colour name.
  for (const char* bad : {"", "65c9df", "#65c9d", "#65c9dg", "#65c9df0", "red"})
    EXPECT_FALSE(color_text(bad)) << bad;
}

}  // namespace
}  // namespace tabrilo
