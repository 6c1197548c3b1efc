// The curriculum: the idea table (assets/ideas.json) names one idea for every station of
// the map, in map order, and what each station needs; every station can be solved from
// its pieces, keys and tools, and none can be solved with what it needs taken away.
// The search also finds the ways round that the stations once had, which is what it is
// for.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "admission/bays.h"
#include "admission/tools.h"
#include "curriculum_search.h"
#include "model/toy_model.h"
#include "session/content.h"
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

const Content& shipped() {
  static const LoadedContent loaded =
      read_content(asset_text("stations.json"), asset_text("world.json"));
  return loaded.content;
}

const Value& ideas() {
  static const Value table = parse_json(asset_text("ideas.json")).value.get("stations");
  return table;
}

// What a station may need, as the idea table writes it: a law, a power or a key.
const std::set<std::string>& needs_known() {
  static const std::set<std::string> known = {
      "+",        "\u2212", "\u00d7", "\u00f7", "^",  // laws
      "stack",                                        // a key dropped on a seam raises its law
      "cut",                                          // constructions of blocks cut apart
      "=",                                            // equations bind an unknown
      "?",                                            // the variable key of the machine
      "\u21bb",                                       // turning
      "\u25cf",                                       // recording a motion
      "negative",                                     // the negative pieces
      "earned",                                       // tools earned in other stations
  };
  return known;
}

std::vector<std::string> needs_of(const Value& entry) {
  const Value& n = entry.get("needs");
  std::vector<std::string> out;
  if (n.is_string()) out.emplace_back(n.as_string());
  for (const Value& v : n.items()) out.emplace_back(v.as_string());
  return out;
}

Value piece_cells(const Value& piece, std::int64_t turns) {
  Counter counter{1};
  Value built = built_items(laid_out(Value::list({piece}), 0.1), counter);
  return shape_cells(turned(built.at(0).get("node"), turns));
}

// The law value of an operator symbol, as the palette and stacking make it.
Value law_key(const std::string& symbol) {
  Value plus = "+", times = Value::list({"+", "+"});
  if (symbol == "\u00d7") return Value::map({{"id", 1}, {"law", times}});
  if (symbol == "^") return Value::map({{"id", 1}, {"law", Value::list({times, plus})}});
  if (symbol == "\u2212")
    return Value::map({{"id", 1}, {"law", Value::map({{"forward", plus}, {"port", 0}})}});
  if (symbol == "\u00f7")
    return Value::map({{"id", 1}, {"law", Value::map({{"forward", times}, {"port", 0}})}});
  return Value::map({{"id", 1}, {"law", plus}});
}

// Whether a key holds a seam with this symbol, or a variable for "?".
bool holds(const Value& n, const std::string& what) {
  if (what == "?" && is_variable(n)) return true;
  if (is_operator(n) && symbol(n) == what) return true;
  for (const Value& p : n.get("parts").items())
    if (holds(p.get("node"), what)) return true;
  for (const Value& a : n.get("acts").items())
    if (holds(a, what)) return true;
  return false;
}

// Whether the station can be solved from what it gives, with `without` taken away ("" for
// nothing); `earned` holds the tools earned in the stations before it.
Found solve(const Value& station, const std::string& id, const Value& earned,
            const std::string& without) {
  Value tray = station_keys(station, id, earned);
  std::vector<Value> operators, operands;
  bool equality = false, variable = false, turn = false, record = false;
  std::vector<ValueTool> tools;
  Model scratch;
  for (const MapEntry& e : tray.entries()) {
    const Value& k = e.value;
    bool earned_key = false;
    for (const MapEntry& t : earned.entries()) earned_key = earned_key || t.value == k;
    // An earned key is taken away with what it holds: "× in disguise" is still ×.
    if (earned_key && (without == "earned" || holds(k, without))) continue;
    if (is_operator(k)) {
      if (is_equality(k))
        equality = true;
      else
        operators.push_back(k);
    } else if (is_variable(k) && !k.has("acts")) {
      variable = true;
      if (without != "?") operands.push_back(k);
    } else if (is_transform(k)) {
      turn = true;
      if (without != "\u21bb") operands.push_back(k);
    } else if (k.has("record")) {
      record = true;
    } else if (tool_kind(k) == "function") {
      operands.push_back(k);
      Value key = k;
      tools.push_back([key](Rational q) -> std::optional<Rational> {
        if (q.d != 1) return {};
        Model m;
        Value tool = Value::map({{"kind", "function"}});
        Value out = tool_output(m, tool, key, Value::list({q.n, 0}));
        if (!out.is_int()) return {};
        return Relation::rational(out.as_int());
      });
    } else if (!tool_kind(k).empty()) {
      operands.push_back(k);
    }
  }

  Powers powers;
  powers.laws = board_laws(operators, true, without != "stack", without);
  powers.cut = without != "cut";
  powers.unknown = equality && variable && without != "=" && without != "?";
  powers.tools = tools;

  // Shaped cars take shaped pieces, turned when the station turns and that is not taken.
  std::vector<bool> used(station.get("pieces").size(), false);
  bool turning = turn && without != "\u21bb";
  for (const Value& car : station.get("cars").items()) {
    if (car.is_number()) continue;
    Value wanted = piece_cells(Value::map({{"shape", car.get("shape")}}), 0);
    bool fitted = false;
    for (std::size_t i = 0; i < used.size() && !fitted; ++i) {
      const Value& p = station.get("pieces").at(i);
      if (used[i] || !p.is_map() || !p.has("shape")) continue;
      for (std::int64_t k = 0; k < (turning ? 4 : 1) && !fitted; ++k)
        fitted = piece_cells(p, k) == wanted;
      used[i] = fitted;
    }
    if (!fitted) return {false, {"no piece takes the shape of a shaped car"}, {}};
  }

  std::vector<Item> items;
  std::vector<Rational> wants;
  for (std::size_t i = 0; i < used.size(); ++i) {
    const Value& p = station.get("pieces").at(i);
    std::int64_t q = 0;
    if (p.is_number()) q = static_cast<std::int64_t>(p.as_number());
    if (p.is_list()) q = static_cast<std::int64_t>(p.at(0).as_number());
    if (p.is_map())
      q = p.has("shape") ? std::int64_t(p.get("shape").size())
                         : static_cast<std::int64_t>(p.get("q").as_number());
    if (used[i] || (q < 0 && without == "negative")) continue;
    items.push_back(piece_item(q));
  }
  for (const Value& car : station.get("cars").items())
    if (car.is_number()) wants.push_back(Relation::rational(std::int64_t(car.as_number())));

  Found way;
  if (!wants.empty()) {
    way = fill(items, wants, powers, 6);
    if (!way.found) return way;
  }

  bool recording = record && without != "\u25cf";
  if (station.get("goal").get("moving").as_number() >= 1 && !recording)
    return {false, {"nothing sets a piece moving"}, {}};
  const Value& tool = station.get("tool");
  if (tool.is_map() && tool.size() > 0) {
    std::string kind(tool.get("kind").as_string());
    if (kind == "motion") {
      if (!recording) return {false, {"no motion to test"}, {}};
      way.steps.push_back("a recorded motion into the machine");
    } else {
      std::vector<Value> machine_operators;
      for (const std::string& law : powers.laws)
        if (law != "+") machine_operators.push_back(law_key(law));
      std::vector<Value> machine_operands = operands;
      Counter counter{1};
      Value built = built_items(laid_out(station.get("pieces"), 0.1), counter);
      std::set<std::int64_t> cuts;
      for (std::size_t i = 0; i < built.size(); ++i) {
        const Value& p = station.get("pieces").at(i);
        if (p.is_map() && p.has("shape")) continue;
        machine_operands.push_back(built.at(i).get("node"));
        if (powers.cut && p.is_number())
          for (std::int64_t k = 1; k < std::int64_t(p.as_number()); ++k) cuts.insert(k);
      }
      for (std::int64_t k : cuts)
        machine_operands.push_back(value_node(Relation::rational(k), counter));
      int most = machine_operands.size() * (machine_operators.size() + 1) <= 12 ? 4 : 3;
      Found passed = pass(tool, machine_operands, machine_operators, most);
      if (!passed.found) return passed;
      for (const std::string& s : passed.steps) way.steps.push_back(s);
      way.rule = passed.rule;
    }
  }
  way.found = true;
  return way;
}

std::string lines(const std::vector<std::string>& steps) {
  std::string out;
  for (const std::string& s : steps) out += "\n    " + s;
  return out;
}

// ---- the table ---------------------------------------------------------------------

TEST(CurriculumTest, TheIdeaTableNamesEveryStationInMapOrderWithOneIdeaEach) {
  const Value& order = shipped().station_order;
  ASSERT_EQ(ideas().size(), order.size());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Value& entry = ideas().at(i);
    EXPECT_EQ(entry.get("id"), order.at(i)) << "entry " << i;
    std::string idea(entry.get("idea").as_string());
    EXPECT_FALSE(idea.empty()) << order.at(i).as_string();
    EXPECT_TRUE(seen.insert(idea).second) << "\"" << idea << "\" is taught twice";
    for (const std::string& n : needs_of(entry))
      EXPECT_TRUE(needs_known().count(n)) << order.at(i).as_string() << " needs \"" << n << "\"";
  }
}

TEST(CurriculumTest, TheMapHasNineWorldsOfFiveStationsAndSixtyInAll) {
  EXPECT_GE(shipped().worlds.size(), 9u);
  EXPECT_GE(shipped().station_order.size(), 60u);
  for (const Value& w : shipped().worlds.items())
    EXPECT_GE(w.get("stations").size(), 5u) << w.get("icon").as_string();
}

// ---- every station needs what the table says -----------------------------------------

TEST(CurriculumTest, EveryStationIsSolvedAndNotWithoutWhatItNeeds) {
  Value earned = Value::map();
  std::map<std::string, Value> entries;
  for (const Value& e : ideas().items()) entries[std::string(e.get("id").as_string())] = e;
  for (const Value& id_value : shipped().station_order.items()) {
    std::string id(id_value.as_string());
    const Value& station = shipped().stations.get(std::string_view(id));
    bool takes_earned = station.has("tool") || station.get("carry").as_bool();
    Value offered = takes_earned ? earned : Value::map();
    Found way = solve(station, id, offered, "");
    EXPECT_TRUE(way.found) << id << " cannot be solved:" << lines(way.steps);
    for (const std::string& need : needs_of(entries[id])) {
      Found round = solve(station, id, offered, need);
      EXPECT_FALSE(round.found) << id << " is solved without " << need << ":" << lines(round.steps);
    }
    if (way.found && way.rule.size() > 0 && !earned.has(std::string_view(id)))
      earned.set(id, way.rule);
  }
}

// ---- the search finds the ways round -------------------------------------------------

Value station_text(const char* json) { return parse_json(json).value; }

TEST(CurriculumTest, TheSearchFindsWaysRoundThatStationsOnceHad) {
  struct Case {
    const char* station;
    const char* without;
  } cases[] = {
      // 5 from 4, 3, 2 with + and −: 3 + 2.
      {R"({"id": "both", "cars": [5], "pieces": [4, 3, 2], "keys": ["+", "−"]})", "\u2212"},
      // 6 and 2 from 3, 2, 4, 2 with × and −: 4 + 2 and a loose 2.
      {R"({"id": "mixed", "cars": [6, 2], "pieces": [3, 2, 4, 2], "keys": ["×", "−"]})", "\u00d7"},
      // Doubling in the machine: ? + ?.
      {R"({"id": "double", "cars": [], "pieces": [2], "keys": ["×"],
           "tool": {"kind": "function", "examples": [[2, 4], [3, 6], [5, 10]]}})",
       "\u00d7"},
      // 6 and 4 from 3, 3, 2, 2: 3 + 3 and 2 + 2.
      {R"({"id": "reuse", "cars": [6, 4], "pieces": [3, 3, 2, 2], "keys": ["+"], "carry": true})",
       "earned"},
      // 4 from 7 and 3: 7 cut into 4 and 3.
      {R"({"id": "minus", "cars": [4], "pieces": [7, 3], "keys": ["−"]})", "\u2212"},
      // 4, 4, 4 from 12 and 3: cut by hand rather than dealt.
      {R"({"id": "share", "cars": [4, 4, 4], "pieces": [12, 3], "keys": ["÷"]})", "\u00f7"},
      // × without its key: a "+" key dropped on a "+" seam.
      {R"({"id": "step", "cars": [], "pieces": [2, 1], "keys": ["+", "×"],
           "tool": {"kind": "function", "examples": [[2, 5], [3, 7]]}})",
       "\u00d7"},
  };
  for (const Case& c : cases) {
    Value station = station_text(c.station);
    std::string id(station.get("id").as_string());
    EXPECT_TRUE(solve(station, id, Value::map(), "").found) << id;
    Found round = solve(station, id, Value::map(), c.without);
    EXPECT_TRUE(round.found) << id << " without " << c.without;
  }
}

TEST(CurriculumTest, RaisedLawsComeFromKeysDroppedOnSeams) {
  auto laws = [](std::vector<std::string> symbols, bool stack, const std::string& without) {
    std::vector<Value> keys;
    for (const std::string& s : symbols) keys.push_back(law_key(s));
    std::vector<std::string> out = board_laws(keys, true, stack, without);
    std::sort(out.begin(), out.end());
    return out;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(laws({"+"}, true, ""), (L{"+", "^", "\u00d7"}));
  EXPECT_EQ(laws({"+"}, false, ""), (L{"+"}));
  EXPECT_EQ(laws({"\u00d7"}, true, "^"), (L{"+", "\u00d7"}));
  EXPECT_EQ(laws({"+"}, true, "\u00d7"), (L{"+"}));  // ^ rises only through a × seam
  EXPECT_EQ(laws({"\u2212"}, true, ""), (L{"+", "\u00f7", "\u2212"}));
  EXPECT_EQ(laws({"\u00f7"}, true, ""), (L{"+", "\u00f7"}));
}

}  // namespace
}  // namespace tabrilo
