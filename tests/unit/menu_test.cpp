// The home screen and the station map over a real view: the music switch, the "1 + 1"
// card's law cells and count, the one next stop, the engine on payoff stops, and the
// rails of a world's rows of six.
#include "surface/drawing/menu.h"

#include <gtest/gtest.h>

#include <set>

#include "frame_fixture.h"
#include "session/save.h"
#include "surface/drawing/render.h"
#include "surface/view/layout.h"

namespace tabrilo {
namespace {

using namespace frame_fixture;

// The fill colour by which the map test picks out the disc behind the next stop.
constexpr Color AMBER = hex_color("#f2b84b");

// Keeps these keys in the stored record of "addition", as a finished visit leaves them.
void played_addition(Game& g, const Value& keys) {
  // Just `keys` is filled in; the record's other fields keep their defaults.
  ModeRecord record;
  record.keys = keys;
  remember(g->session->sessions, "addition", record);
}

TEST(HomeScreen, DrawsTheTitleTaglineButtonsAndSetsTheMusicSwitch) {
  Game g;
  // Emptied first, so the position checked below has to come from the draw itself.
  g->speaker_rect = {};
  const auto& calls = g.draw();
  for (std::string_view t : {"Tabrilo", "Build. Discover. Play.", "World", "Sandbox", "Challenges"})
    EXPECT_EQ(count(calls, text_is(t)), 1) << t;
  // The left edge is 70 short of 1300, at x = 1230.
  EXPECT_EQ(g->speaker_rect.x, 1300 - 70);
  // Ties the drawn place to the press look-up: the middle of the rectangle has to resolve to the
  // switch.
  EXPECT_EQ(g->button_at(middle(g->speaker_rect)), "music");
  // The emblem: two unit blocks reading 1, with a seam between.
  EXPECT_EQ(count(calls, text_is("1")), 2);
  // Music off slashes the waves in red.
  long slashes_on = count(calls, [](const DrawCall& c) {
    // Operation and colour must both match, so lines of other colours on the screen are not
    // counted.
    return c.op == "draw_line" && same_color(c.color, hex_color("#b55a50"));
  });
  // With music on the count is zero, so the one found after the change comes from the switch.
  EXPECT_EQ(slashes_on, 0);
  g->session->set_music(false);
  // Drawn again, because `calls` was taken before the music was turned off.
  EXPECT_EQ(count(g.draw(),
                  [](const DrawCall& c) {
                    return c.op == "draw_line" && same_color(c.color, hex_color("#b55a50"));
                  }),
            1);
}

// The texts drawn inside r, joined with spaces in drawing order.
std::string text_inside(const std::vector<DrawCall>& calls, Rect r) {
  // Stays empty when no text lies inside r; the check on a closed note relies on that.
  std::string out;
  for (const DrawCall& c : inside(calls, r))
    if (c.op == "draw_text") out += (out.empty() ? "" : " ") + c.text;
  return out;
}

bool overlaps(Rect a, Rect b) {
  // The comparisons are strict, so rectangles that merely share an edge do not overlap: x = 0, w =
  // 10 beside x = 10 gives 10 < 10, which is false.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every case starts a game on an unreadable progress file and takes the note through its whole
// life: shown and spoken, clear of its neighbours, pressed, and still gone after a trip to another
// screen.
TEST(HomeScreen, ADamagedProgressFileShowsTheGrownUpANoteUntilItIsClosed) {
  const std::string unread = "Your child's saved progress could not be read.";
  struct Case {
    const char* name;
    Vec2 size;
    const char* file;
    std::string second;  // the note's second sentence
  };
  // The escape "\x0b" ends at the "n" because that is no hex digit; a text going on with a digit
  // or a letter from a to f would be swallowed into the escape.
  const Case cases[] = {
      {"damaged",
       {1300, 800},
       "\x0bnot a progress file",
       "A copy of it was kept, and the game started afresh."},
      {"empty: nothing to keep", {1300, 800}, "", "The game started afresh."},
      {"a phone", {360, 640}, "\x0b", "A copy of it was kept, and the game started afresh."},
      {"a low window", {700, 400}, "\x0b", "A copy of it was kept, and the game started afresh."},
  };
  for (const Case& k : cases) {
    // The second argument is the content of the progress file; the game built without it, after
    // the loop, has no damage to report.
    Game g(k.size, std::string_view(k.file));
    const auto& calls = g.draw();
    // A copy, since closing the note empties `notice_rect` and the later checks still need the old
    // place.
    Rect note = g->notice_rect;
    // Stops here on failure, as the presses below aim at the middle of this rectangle.
    ASSERT_TRUE(has_area(note)) << k.name;
    // The sentences may be drawn as several lines; joined with single spaces they must read as the
    // full text again, so a line may break only between words.
    EXPECT_EQ(text_inside(calls, note), unread + " " + k.second) << k.name;
    for (const DrawCall& c : inside(calls, note))
      if (c.op == "draw_text") {
        // Reckons each character as 0.6 of `c.width`: 20 characters at width 10 reach 120 past the
        // start of the line, and that end must stay within the note.
        EXPECT_LE(spot(c).x + c.width * 0.6 * c.text.size(), note.x + note.w);
      }
    // Checked at each size, because the narrow and low windows leave the least room between these.
    for (Rect other : {g->speaker_rect, g->menu_button("world"), g->home_title})
      EXPECT_FALSE(overlaps(note, other)) << k.name;
    EXPECT_TRUE(g->state().get("buttons").has("notice")) << k.name;
    EXPECT_NE(g->spoken.find(unread), std::string::npos) << k.name;

    // A press anywhere on it closes it for good; the session still knows.
    g->pointing(PointerPhase::down, MOUSE_ID, middle(note));
    g->pointing(PointerPhase::up, MOUSE_ID, middle(note));
    // Still at home, so the press was spent on the note and opened no other screen.
    EXPECT_EQ(g->screen_mode(), "home") << k.name;
    EXPECT_FALSE(has_area(g->notice_rect)) << k.name;
    EXPECT_EQ(text_inside(g.draw(), note), "") << k.name;
    // Leaving and coming back must not bring the closed note up again.
    g.enter("sandbox");
    g.enter("home");
    EXPECT_FALSE(has_area(g->notice_rect)) << k.name;
    EXPECT_TRUE(g->session->progress_damaged) << k.name;
  }
  // A sound file, or none, shows no note.
  Game fresh;
  EXPECT_FALSE(has_area(fresh->notice_rect));
  EXPECT_EQ(count(fresh.draw(), text_is(unread)), 0);
}

TEST(AdditionCard, CountsTheLawsAndDigitsFoundInTheStoredRecord) {
  Game g;
  g.enter("challenges");
  AdditionProgress none = addition_progress(*g);
  EXPECT_EQ(none.found, 0);
  // Nothing found gives an empty text, not "0/10".
  EXPECT_EQ(progress_text(none), "");
  for (bool law : none.laws) EXPECT_FALSE(law);

  Counter c{100};
  // Three entries make the 3 of "3/10", but just the last one has a law, "+", so a single law
  // cell, the first, is lit.
  Value keys = Value::map({{std::int64_t(10), Value::map({{"id", _next(c)}})},
                           {std::int64_t(11), value_node(Relation::rational(2), c)},
                           {std::int64_t(12), Value::map({{"id", _next(c)}, {"law", "+"}})}});
  played_addition(g, keys);
  AdditionProgress some = addition_progress(*g);
  EXPECT_TRUE(some.laws[0]);
  EXPECT_FALSE(some.laws[1] || some.laws[2] || some.laws[3]);
  EXPECT_EQ(progress_text(some), "3/10");
  EXPECT_EQ(count(g.draw(), text_is("3/10")), 1);

  // Solved shows the tick even when the keys were later taken away.
  played_addition(g, Value::map());
  // The solved mark is kept apart from the keys and goes before the count, which would be empty
  // here.
  g->session->solved.set("addition", Value(true));
  EXPECT_EQ(progress_text(addition_progress(*g)), "\u2713");
  EXPECT_EQ(count(inside(g.draw(), g->menu_button("addition")), text_is("\u2713")), 1);
}

TEST(StationMap, OnlyTheFirstUnsolvedStationIsTheNextStop) {
  const Value order = Value::list({"a", "b", "c"});
  // Stations are tried in the given order and the first one not solved wins; "c" being solved
  // ahead of "b" changes nothing.
  EXPECT_EQ(next_stop(order, Value::map({{"a", true}, {"c", true}})), "b");
  EXPECT_EQ(next_stop(order, Value::map()), "a");
  // With all of them solved the id is empty, so there is no next stop.
  EXPECT_EQ(next_stop(order, Value::map({{"a", true}, {"b", true}, {"c", true}})), "");

  Game g;
  g.enter("challenges");
  const std::string first_id(g->station_order().at(0).as_string());
  const std::string second_id(g->station_order().at(1).as_string());
  g->session->solved.set(first_id, Value(true));
  const auto& calls = g.draw();
  std::vector<DrawCall> amber;
  for (const DrawCall& c : calls)
    if (c.op == "fill_disc" && same_color(c.color, AMBER)) amber.push_back(c);
  // One disc exactly: an amber disc on a second station fails, and `amber[0]` is read below.
  ASSERT_EQ(amber.size(), 1u);
  Rect stop = g->menu_button(second_id);
  EXPECT_NEAR(spot(amber[0]).x, middle(stop).x, 1e-6);
  // The disc is larger than the stop: for a stop 100 wide the radius is 62, which reaches 12 past
  // each side.
  EXPECT_NEAR(amber[0].radius, 0.62 * stop.w, 1e-6);
}

TEST(StationMap, APayoffStopShowsTheEngineSolvedOrNotAndItsTint) {
  Game g;
  g.enter("challenges");
  Rect train = g->menu_button("train");
  ASSERT_TRUE(has_area(train));
  // Draws anew on each call, so the same check serves before and after the station is solved.
  auto engine_in = [&] { return count(inside(g.draw(), train), texture_is("engine.svg")); };
  EXPECT_EQ(engine_in(), 1);
  EXPECT_EQ(count(inside(g.draw(), train), text_is("1")), 0);  // no number
  g->session->solved.set("train", Value(true));
  EXPECT_EQ(engine_in(), 1);
  long tinted = count(inside(g.draw(), train), [](const DrawCall& c) {
    return c.op == "draw_texture" && same_color(c.color, hex_color("#a9d8c4"));
  });
  EXPECT_EQ(tinted, 1);
}

TEST(StationMap, EightStationsMakeTwoRowsOnTheirOwnRailsNumberedOneToEight) {
  Game g;
  g.enter("challenges");
  // The ids come from the real order, so each one names a station the game knows.
  Value stations = Value::list();
  for (int i = 0; i < 8; ++i)
    stations.push(
        Value::map({{"id", std::string(g->station_order().at(std::size_t(i)).as_string())}}));
  g->worlds = Value::list({Value::map({{"icon", "join"}, {"stations", stations}})});
  // The worlds were replaced directly, so the buttons must be laid out again before they are drawn
  // or looked up.
  g->layout();
  const auto& calls = g.draw();
  std::set<long> rails;
  // Pieces of one rail share a height. Rounding it folds them into one entry, so the size of the
  // set is the number of rows: 8 stations in rows of six make 6 + 2.
  for (const DrawCall& c : calls)
    if (texture_is("track.png")(c)) rails.insert(std::lround(middle(c.rect).y));
  EXPECT_EQ(rails.size(), 2u);
  // Numbered within the world (a payoff station shows its engine instead).
  long numbered = 0;
  // Adds one for each number that appears at all, however many times it is drawn.
  for (int n = 1; n <= 8; ++n) numbered += count(calls, text_is(std::to_string(n))) > 0 ? 1 : 0;
  // Leaves room for two of the eight to be payoff stops without a number.
  EXPECT_GE(numbered, 6);
  EXPECT_EQ(count(calls, text_is("9")), 0);
  // Index 6 opens the second row (6 / 6 = 1, 6 % 6 = 0), so it shares its x with index 0 and lies
  // at a greater y.
  Rect seventh = g->menu_button(stations.at(6).get("id").as_string());
  Rect first_stop = g->menu_button(stations.at(0).get("id").as_string());
  EXPECT_DOUBLE_EQ(seventh.x, first_stop.x);
  EXPECT_GT(seventh.y, first_stop.y);
}

}  // namespace
}  // namespace tabrilo
