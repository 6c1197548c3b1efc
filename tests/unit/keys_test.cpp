// Tests of the key tray: the sandbox palette, station trays and `given`, tray pages, and
// collections opened, nested, merged back and closed.
#include "session/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/evaluation.h"
#include "model/nodes.h"
#include "surface/view/material.h"
#include "value/json.h"
#include "value/serialize.h"

namespace tabrilo {

// Failures show records as JSON (shared with content_test.cpp).
void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

// The colour is the same for each key built here, so two of them differ by id alone and an
// equality check shows which key landed in a slot.
Value key(std::int64_t id) { return Value::map({{"id", id}, {"color", Color{1, 0, 0, 1}}}); }

// The "tool" record is what sets this apart from the plain station maps below: with a function or
// generator kind, it brings the variable key into the tray.
Value tool_station(std::string_view kind, Value keys, Value tools = Value::list()) {
  return Value::map({{"cars", Value::list()},
                     {"pieces", Value::list()},
                     {"keys", std::move(keys)},
                     {"tools", std::move(tools)},
                     {"tool", Value::map({{"kind", kind}})}});
}

// ---- palette -----------------------------------------------------------------------

TEST(PaletteTest, FillsEverySlotButTheDeleteAndSavedSlotsWithItsKey) {
  Value p = palette();
  // One slot off for delete and eight for the saved slots, 21 to 28, which start empty for the
  // player.
  EXPECT_EQ(p.size(), static_cast<std::size_t>(KEY_COUNT - 1 - 8));
  EXPECT_FALSE(p.has(DELETE));
  EXPECT_EQ(free_slots(p).size(), 8u);

  // The zero is typed because a bare 0 is also a null pointer constant and could match a
  // string-key overload too; 1 and up have no such second reading.
  EXPECT_EQ(p.get(std::int64_t{0}).get("measure"), Relation::to_value(Relation::rational(0)));
  EXPECT_TRUE(is_unit_block(p.get(1)));
  // From 2 on a digit is a group of blocks, so its worth is measured from its material; 0 and 1
  // are checked apart because they are no groups.
  for (std::int64_t i = 2; i <= 9; ++i) {
    EXPECT_TRUE(is_group(p.get(i))) << i;
    EXPECT_EQ(material_quantity(p.get(i)), i);
  }

  // These are the typographic minus, times and division signs, not ASCII look-alikes; a key's
  // symbol has to match them exactly.
  const char* symbols[] = {"+", "\u2212", "\u00d7", "\u00f7"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(symbol(p.get(10 + i)), symbols[i]);

  Value one = Relation::to_value(Relation::rational(1));
  Value zero = Relation::to_value(Relation::rational(0));
  EXPECT_EQ(p.get(15).get("rgb"), Value::list({one, zero, zero}));
  EXPECT_EQ(p.get(16).get("rgb"), Value::list({zero, one, zero}));
  EXPECT_EQ(p.get(17).get("rgb"), Value::list({zero, zero, one}));
  EXPECT_EQ(p.get(18).get("asset"), "engine");
  EXPECT_EQ(p.get(20).get("asset"), "coupler");

  EXPECT_EQ(p.get(ROTATE).get("rotate"), 1);
  EXPECT_TRUE(p.get(RECORD).get("record").as_bool());
  EXPECT_TRUE(p.get(IMPORT).get("import").as_bool());
  EXPECT_EQ(p.get(SHAPES).get("shape"), "rect");
  EXPECT_EQ(p.get(SHAPES + 3).get("shape"), "path");
}

TEST(PaletteTest, NumbersItsKeysFromOneCounterInTheOrderItBuildsThem) {
  Value p = palette();
  // Operators, materials and marks follow the digits' blocks, one id each.
  std::int64_t first = p.get(10).get("id").as_int();
  // Listed in building order, with gaps where the palette has no key: slot 15 stands at index 4,
  // so its id is first + 4, and slot 29 at index 10 has first + 10.
  const std::int64_t after_digits[] = {10, 11, 12, 13, 15, 16, 17, 18, 19, 20,
                                       29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
  for (std::size_t i = 0; i < std::size(after_digits); ++i)
    EXPECT_EQ(p.get(after_digits[i]).get("id").as_int(), first + static_cast<std::int64_t>(i));
  // The digits drew every id below: 0 and 1 one each, n > 1 its blocks, seams and group.
  EXPECT_EQ(p.get(std::int64_t{0}).get("id").as_int(), 1);
  // The group of 9 is numbered after its own blocks and seams, so it holds the last id before the
  // "+" key.
  EXPECT_EQ(p.get(9).get("id").as_int(), first - 1);
  // A second call must start its counter afresh; ids that ran on from call to call would make two
  // palettes unequal, and the tests below compare against new palettes.
  EXPECT_EQ(palette(), p);
}

TEST(PaletteTest, PictureIdsMirrorTheMaterialCatalog) {
  // The comparison goes index by index, so adding or reordering a material means changing
  // PICTURE_IDS in the same way.
  std::vector<std::string_view> catalog = Materials().keys();
  ASSERT_EQ(catalog.size(), PICTURE_IDS.size());
  for (std::size_t i = 0; i < catalog.size(); ++i) EXPECT_EQ(catalog[i], PICTURE_IDS[i]);
}

// ---- station keys and given --------------------------------------------------------

TEST(StationKeysTest, SymbolsThenTheVariableThenTheStationsTools) {
  Value tool = key(700);
  Value station = tool_station("function", Value::list({"+", "\u00f7"}), Value::list({tool}));
  Value keys = station_keys(station, "s1", Value::map());
  Value p = palette();

  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys.get(std::int64_t{0}), p.get(10));
  EXPECT_EQ(keys.get(1), p.get(13));
  // The variable key carries the same number as its id and as the variable it stands for.
  EXPECT_EQ(keys.get(2), Value::map({{"id", 900001}, {"variable", 900001}}));
  EXPECT_EQ(keys.get(3), tool);
  // The count covers the station's whole own tray: two symbols, the variable and one tool make 4.
  EXPECT_EQ(given("s1", station, 0), 4);
}

TEST(StationKeysTest, KeysGivenByStationKinds) {
  // The same symbol the turn station lists, looked up once so the expected map holds the very key
  // the tray should show.
  Value rotate = symbol_key("\u21bb");
  struct Case {
    const char* name;
    Value station;
    Value keys;
    std::int64_t given;
  } cases[] = {
      {"no keys, no tool", Value::map({{"cars", Value::list({2})}, {"pieces", Value::list({2})}}),
       Value::map(), 0},
      {"generator", tool_station("generator", Value::list()),
       Value::map({{0, Value::map({{"id", 900001}, {"variable", 900001}})}}), 1},
      {"turn: no variable", tool_station("turn", Value::list({"\u21bb"})),
       Value::map({{0, rotate}}), 1},
      {"tools only",
       Value::map({{"cars", Value::list()}, {"tools", Value::list({key(5), key(6)})}}),
       Value::map({{0, key(5)}, {1, key(6)}}), 2},
  };
  // No tools are earned here, so in each case the given count equals the number of keys in the
  // expected tray.
  for (const Case& c : cases) {
    EXPECT_EQ(station_keys(c.station, "s", Value::map()), c.keys) << c.name;
    EXPECT_EQ(given("s", c.station, 0), c.given) << c.name;
  }
}

TEST(StationKeysTest, EarnedToolsOfOtherStationsFillTheTrayUpToEighteenKeys) {
  Value earned = Value::map();
  // Put in first, so that a tray which forgot to skip the station's own entry would show it in
  // slot 3.
  earned.set("here", key(1000));
  for (int i = 0; i < 17; ++i) earned.set("s" + std::to_string(i), key(100 + i));

  // Three keys of its own: "+", "×" and the variable; room for 15 earned tools.
  Value station = tool_station("function", Value::list({"+", "\u00d7"}));
  Value keys = station_keys(station, "here", earned);
  // Three own keys leave 15 places, filled in the order the tools were earned: ids 100 to 114 take
  // slots 3 to 17, and 115 and 116 find no room.
  ASSERT_EQ(keys.size(), 18u);
  EXPECT_EQ(keys.get(3), key(100));
  EXPECT_EQ(keys.get(17), key(114));
  for (const MapEntry& e : keys.entries()) EXPECT_NE(e.value, key(1000)) << "its own tool";

  // This station has no tool, so "carry" alone lets the earned tools in: one key of its own and
  // the 17 from elsewhere make exactly 18. Without the flag just "+" remains.
  Value carrying = Value::map({{"cars", Value::list()},
                               {"pieces", Value::list()},
                               {"keys", Value::list({"+"})},
                               {"carry", true}});
  EXPECT_EQ(station_keys(carrying, "here", earned).size(), 18u);
  Value plain = carrying.without("carry");
  EXPECT_EQ(station_keys(plain, "here", earned).size(), 1u);
}

TEST(GivenTest, TheWorldGivesItsPaintsImageKeysAndRecordKeyAndOtherModesNone) {
  // The last argument is the number of paints: 7 of them, two image keys and the record key make
  // 10. The other modes ignore it.
  EXPECT_EQ(given("world", Value::map(), 7), 10);
  EXPECT_EQ(given("sandbox", Value::map(), 7), 0);
  EXPECT_EQ(given("addition", Value::map(), 7), 0);
}

TEST(SymbolKeyTest, GivesThePaletteKeyOfEachStationSymbol) {
  Value p = palette();
  // Ties the station table to the palette: if a palette slot moves without its STATION_KEYS entry,
  // stations would hand out the wrong key.
  for (const StationKey& k : STATION_KEYS) EXPECT_EQ(symbol_key(k.symbol), p.get(k.slot));
  EXPECT_TRUE(symbol_key("-").is_empty());  // the ASCII hyphen is no minus sign
}

// ---- pages -------------------------------------------------------------------------

TEST(PagesTest, SlotsEachPageShows) {
  using Slots = std::vector<std::int64_t>;
  // Slot 8 is the last that still fits the single view and slot 9 the first that does not, so
  // these two trays sit on either side of the boundary.
  Value low = Value::map({{0, key(1)}, {8, key(2)}});
  Value high = low.with(9, key(3));
  // Read in fours, the order is that of a calculator pad: 7 8 9 with the division key in slot 13,
  // then 4 5 6 with times in slot 12, and so on down.
  EXPECT_EQ(page_slots("sandbox", false, palette(), 0),
            (Slots{7, 8, 9, 13, 4, 5, 6, 12, 1, 2, 3, 11, 0, 29, 14, 10}));
  EXPECT_EQ(page_slots("sandbox", false, palette(), 1),
            (Slots{15, 16, 17, 18, 19, 20, 30, 31, 32, 35, 36, 37, 38}));
  EXPECT_EQ(page_slots("sandbox", false, palette(), 2),
            (Slots{21, 22, 23, 24, 25, 26, 27, 28, 33, 34}));
  EXPECT_EQ(page_slots("world", false, Value::map(), 0),
            (Slots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 19}));

  // A station whose keys sit below slot 9 has one view with the delete slot.
  EXPECT_TRUE(fits_one_page(low));
  // Page 1 is asked for on purpose: a tray that fits one view gives that view, not the second
  // page's slots.
  EXPECT_EQ(page_slots("s", true, low, 1), (Slots{0, 1, 2, 3, 4, 5, 6, 7, 8, 19}));
  // A key in slot 9 brings back the two pages.
  EXPECT_FALSE(fits_one_page(high));
  EXPECT_EQ(page_slots("s", true, high, 0), (Slots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(page_slots("s", true, high, 1), (Slots{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(page_slots("addition", false, Value::map(), 0).size(), 10u);
}

TEST(PagesTest, StoredPagesAreClampedToTheModesPages) {
  // The upper bound depends on the mode: 7 falls back to 2 in the sandbox, while 2 falls back to 1
  // at a station. Negative pages go to 0.
  EXPECT_EQ(clamped_page("sandbox", 2), 2);
  EXPECT_EQ(clamped_page("sandbox", 7), 2);
  EXPECT_EQ(clamped_page("s", 2), 1);
  EXPECT_EQ(clamped_page("world", -3), 0);
}

// ---- collections -------------------------------------------------------------------

Value folder(Value collection) {
  // The id is fixed at 0, so two folders are equal exactly when their contents are.
  return Value::map({{"id", 0}, {"collection", std::move(collection)}});
}

// A sandbox tray with a key in saved slot 21 and a folder {0: a, 2: c} in slot 23.
class CollectionsTest : public ::testing::Test {
 protected:
  Value a = key(101), b = key(102), c = key(103), d = key(104), own = key(200);
  // Entry i of a folder shows in slot 21 + i. The folder leaves entry 1 out to test a gap, and
  // "own" sits in slot 21 so that opening has to hide it and closing has to bring it back.
  Value tray = palette().with(21, own).with(23, folder(Value::map({{0, a}, {2, c}})));
};

TEST_F(CollectionsTest, OpeningShowsTheFoldersEntriesInTheSavedSlots) {
  KeyTray open = open_collection(KeyTray{tray, Value::list()}, 23);
  EXPECT_EQ(open.keys.get(21), a);
  EXPECT_FALSE(open.keys.has(22));
  // Entry 2 lands in slot 23, covering the folder it came from; the folder is then reachable only
  // through the stored outer tray.
  EXPECT_EQ(open.keys.get(23), c);
  // Everything outside the saved slots stays usable.
  EXPECT_EQ(open.keys.get(10), tray.get(10));
  EXPECT_EQ(open.keys.get(SHARE), tray.get(SHARE));
  ASSERT_EQ(open.collections.size(), 1u);
  // Each open level remembers the slot it came from and the whole tray around it, which is what
  // closing folds the changes into.
  EXPECT_EQ(open.collections.at(0), Value::map({{"slot", 23}, {"outer", tray}}));
  EXPECT_EQ(merged_keys(open), tray);
}

TEST_F(CollectionsTest, ClosingFoldsChangesBackIntoTheFolder) {
  KeyTray open = open_collection(KeyTray{tray, Value::list()}, 23);
  open.keys.set(24, d);  // retained into slot 24: entry 3
  // Takes out entry 0 of the folder, not the outer tray's own key in the same slot, which must
  // still be there after closing.
  open.keys.erase(21);

  Value expected = tray.with(23, folder(Value::map({{2, c}, {3, d}})));
  EXPECT_EQ(merged_keys(open), expected);
  KeyTray closed = close_collection(open);
  EXPECT_EQ(closed.keys, expected);
  EXPECT_EQ(closed.collections.size(), 0u);
  // The tray keeps its slot order, so an unchanged round trip gives the same bytes.
  EXPECT_EQ(serialize(close_collection(open_collection(KeyTray{tray, Value::list()}, 23)).keys),
            serialize(tray));
}

TEST_F(CollectionsTest, EmptiedCollectionLeavesAnEmptyFolder) {
  KeyTray open = open_collection(KeyTray{tray, Value::list()}, 23);
  // Clears the eight saved slots, 21 to 28, slot 23 included.
  for (std::int64_t s = 21; s < 29; ++s) open.keys.erase(s);
  Value closed = close_collection(open).keys;
  // The folder key itself stays with an empty map; dropping it would lose the player's slot.
  EXPECT_EQ(closed.get(23), folder(Value::map()));
  EXPECT_EQ(closed.get(21), own);
}

TEST_F(CollectionsTest, NestedCollectionsMergeInnermostFirst) {
  Value nested = tray.with(23, folder(Value::map({{0, a}, {1, folder(Value::map({{0, b}}))}})));
  KeyTray outer = open_collection(KeyTray{nested, Value::list()}, 23);
  // Slot 22 belongs to the outer collection's view, where entry 1, the inner folder, is showing.
  KeyTray inner = open_collection(outer, 22);
  ASSERT_EQ(inner.collections.size(), 2u);
  EXPECT_EQ(inner.keys.get(21), b);
  EXPECT_FALSE(inner.keys.has(22));
  // Slot 25 is index 4, so d must turn up as entry 4 of the inner folder, two levels down.
  inner.keys.set(25, d);

  Value expected =
      nested.with(23, folder(Value::map({{0, a}, {1, folder(Value::map({{0, b}, {4, d}}))}})));
  // The inner view has to be folded into slot 22 of the outer one first; only then does the outer
  // folder hold the change when it goes back into slot 23.
  EXPECT_EQ(merged_keys(inner), expected);
  KeyTray all = close_all_collections(inner);
  EXPECT_EQ(all.keys, expected);
  EXPECT_EQ(all.collections.size(), 0u);

  // Closing one level returns to the outer collection's view, the change folded in.
  KeyTray one = close_collection(inner);
  EXPECT_EQ(one.collections.size(), 1u);
  EXPECT_EQ(one.keys.get(22), folder(Value::map({{0, b}, {4, d}})));
  EXPECT_EQ(merged_keys(one), expected);
}

// The palette, marks and shapes are the same keys inside a collection as outside it: a
// key painted, joined or deleted there stays so when the collection closes, at every level.
TEST_F(CollectionsTest, EditsOutsideTheSavedSlotsAreKeptAtEveryLevel) {
  Value nested = tray.with(23, folder(Value::map({{0, a}, {1, folder(Value::map({{0, b}}))}})));
  KeyTray outer = open_collection(KeyTray{nested, Value::list()}, 23);
  // Edited before the inner folder opens, so the change has to travel into the inner view and out
  // again.
  outer.keys.set(3, d);  // painted in the outer collection
  KeyTray inner = open_collection(outer, 22);
  inner.keys.erase(5);  // deleted in the inner one
  inner.keys.set(SHARE, own);

  // A deletion must be carried out as well as the changed keys; laying the view's keys over the
  // outer tray would bring slot 5 back.
  Value expected = nested.with(3, d).with(SHARE, own).without(5);
  EXPECT_EQ(merged_keys(inner), expected);
  EXPECT_EQ(close_all_collections(inner).keys, expected);
  KeyTray one = close_collection(inner);
  EXPECT_EQ(one.keys.get(3), d);
  EXPECT_FALSE(one.keys.has(5));
  // Closing level by level must end in the same tray as closing all at once.
  EXPECT_EQ(close_collection(one).keys, expected);
  // Slot order is kept, so what was not changed gives the same bytes.
  EXPECT_EQ(serialize(close_collection(open_collection(KeyTray{nested, Value::list()}, 23)).keys),
            serialize(nested));
}

TEST_F(CollectionsTest, NothingToOpenOrCloseLeavesTheTrayAsItIs) {
  KeyTray plain{tray, Value::list()};
  // Slot 21 holds a key without a collection and slot 22 holds nothing; neither may add an open
  // level.
  EXPECT_EQ(open_collection(plain, 21).keys, tray);  // a plain key, no folder
  EXPECT_EQ(open_collection(plain, 22).collections.size(), 0u);
  EXPECT_EQ(close_collection(plain).keys, tray);
  EXPECT_EQ(close_all_collections(plain).keys, tray);
}

TEST(ContentsOfTest, MapsTheSavedSlotsToIndices) {
  // Slots 3 and 29 lie outside the saved range and are left out; the ends of the range, 21 and 28,
  // become indices 0 and 7.
  Value view = Value::map({{3, key(1)}, {21, key(2)}, {28, key(3)}, {29, key(4)}});
  EXPECT_EQ(contents_of(view), Value::map({{0, key(2)}, {7, key(3)}}));
}

}  // namespace
}  // namespace tabrilo
