// The hint engine: the arithmetic search and its memo, the estimate of a station's table,
// the candidate gestures tried through the real admission, when a hint shows, the undo
// hand after a dead end, and the machine's next token.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "living/living.h"
#include "model/evaluation.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/drawing/primitives.h"
#include "surface/hints/hint.h"
#include "surface/hints/search.h"
#include "surface/hints/unknown.h"
#include "surface/surface.h"
#include "surface/view/layout.h"
#include "value/json.h"
#include "value/serialize.h"

namespace tabrilo {

void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

bool same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
bool same(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

Value q(std::int64_t n) { return Value::list({Value(n)}); }
Value qs(std::initializer_list<std::int64_t> ns) {
  Value out = Value::list();
  for (std::int64_t n : ns) out.push(q(n));
  return out;
}
Value step(std::string_view law, const Value& a, const Value& b) {
  return Value::list({Value(law), a, b});
}
const Value DONE = Value::list({Value("done")});
const std::string TIMES = "\u00d7", MINUS = "\u2212", DIVIDE = "\u00f7";

// ---- the search --------------------------------------------------------------------

TEST(WorkedOut, EachLawAndTheRefusedDivisions) {
  EXPECT_EQ(worked_out("+", 2, 3), 5);
  EXPECT_EQ(worked_out(TIMES, 4, 3), 12);
  EXPECT_EQ(worked_out(MINUS, 3, 7), -4);
  EXPECT_EQ(worked_out(DIVIDE, 12, 3), 4);
  EXPECT_EQ(worked_out(DIVIDE, 7, 2), 0);
  EXPECT_EQ(worked_out(DIVIDE, 6, 0), 0);
  EXPECT_EQ(worked_out("^", 2, 3), 8);
  EXPECT_EQ(worked_out("^", 0, 3), 0);
  EXPECT_EQ(worked_out("^", 10, 9), SEARCH_VALUES + 1);
}

TEST(LookAhead, AddsTwoAndThree) {
  EXPECT_EQ(look_ahead(qs({2, 3}), qs({5}), Value::list(), Value::list(), Value::list()),
            Value::list({step("+", q(2), q(3)), DONE}));
}

TEST(LookAhead, SplitsFiveWhenNoLawIsOffered) {
  EXPECT_EQ(look_ahead(qs({5}), qs({3}), Value::list(), Value::list(), Value::list()),
            Value::list({Value::list({Value("split"), q(5), q(2)}), DONE}));
  // With a law offered there are no splits, and 5 alone makes no 3.
  EXPECT_EQ(look_ahead(qs({5}), qs({3}), Value::list({Value(TIMES)}), Value::list(), Value::list()),
            Value::list());
}

TEST(LookAhead, MakesZeroAndBelowOnlyWhereWantedOrAtHand) {
  Value minus = Value::list({Value(MINUS)});
  // 3 − 3 = 0 and 2 − 3 = −1, wanted; 2 + −3 = −1 and −2 + 2 = 0 from a piece below zero.
  EXPECT_EQ(look_ahead(qs({3, 3}), qs({0}), minus, Value::list(), Value::list()),
            Value::list({step(MINUS, q(3), q(3)), DONE}));
  EXPECT_EQ(look_ahead(qs({2, 3}), qs({-1}), minus, Value::list(), Value::list()),
            Value::list({step(MINUS, q(2), q(3)), DONE}));
  EXPECT_EQ(look_ahead(qs({2, -3}), qs({-1}), Value::list(), Value::list(), Value::list()),
            Value::list({step("+", q(2), q(-3)), DONE}));
  EXPECT_EQ(look_ahead(qs({-2, 2}), qs({0}), Value::list(), Value::list(), Value::list()),
            Value::list({step("+", q(-2), q(2)), DONE}));
  // A division with a remainder makes no 0 even where 0 is allowed.
  EXPECT_EQ(
      look_ahead(qs({3, 2}), qs({0}), Value::list({Value(DIVIDE)}), Value::list(), Value::list()),
      Value::list());
}

TEST(LookAhead, SharesSixIntoTwoBaysInOneStep) {
  Value laws = Value::list({Value(DIVIDE)});
  EXPECT_EQ(look_ahead(qs({6, 2}), qs({3, 3}), laws, Value::list(), Value::list()),
            Value::list({step(DIVIDE, q(6), q(2)), DONE}));
  EXPECT_EQ(look_ahead(qs({6}), qs({3, 3}), laws, Value::list(), Value::list()), Value::list());
  // 5 ÷ 2 deals 2 and 2 and leaves 1, for a third bay.
  EXPECT_EQ(look_ahead(qs({5, 2}), qs({1, 2, 2}), laws, Value::list(), Value::list()),
            Value::list({step(DIVIDE, q(5), q(2)), DONE}));
}

TEST(LookAhead, AHeldValueTakesItsSecondOperandFirst) {
  // 4 waits at a "−" seam; the 1 on the table completes 4 − 1 = 3.
  Value held = Value::list({q(4), Value(MINUS)});
  EXPECT_EQ(look_ahead(qs({1}), qs({3}), Value::list({Value(MINUS)}), held, Value::list()),
            Value::list({step(MINUS, q(4), q(1)), DONE}));
}

TEST(LookAhead, StartsFromASupplyAndReusesIt) {
  // Vectors per example: x = [2, 3], the piece 2 = [2, 2]; wanted 2x + 1 = [5, 7].
  Value x = Value::list({Value(2), Value(3)}), two = Value::list({Value(2), Value(2)});
  Value one = Value::list({Value(1), Value(1)});
  Value wants = Value::list({Value::list({Value(5), Value(7)})});
  Value way = look_ahead(Value::list(), wants, Value::list({Value(TIMES)}), Value::list(),
                         Value::list({x, two, one}));
  ASSERT_EQ(way.size(), 4u);
  EXPECT_EQ(way.at(0), Value::list({Value(""), x}));
  // x + x is met before x × 2, which makes the same quantities.
  EXPECT_EQ(way.at(1), step("+", x, x));
  EXPECT_EQ(way.at(2), step("+", Value::list({Value(4), Value(6)}), one));
  EXPECT_EQ(way.at(3), DONE);
}

TEST(LookAhead, GivesUpPastItsBounds) {
  // Sums of ones need six steps to reach 7 from seven ones (1 − 1 makes nothing).
  Value ones = Value::list();
  for (int i = 0; i < 7; ++i) ones.push(q(1));
  EXPECT_EQ(look_ahead(ones, qs({7}), Value::list({Value(MINUS)}), Value::list(), Value::list()),
            Value::list());
  // Nothing above 500 is made: 30 × 20 is out of reach.
  EXPECT_EQ(look_ahead(qs({30, 20}), qs({600}), Value::list({Value(TIMES)}), Value::list(),
                       Value::list()),
            Value::list());
}

// The question `way_to` keys its memo by.
std::string question(const Value& have, const Value& wants) {
  return serialize(Value::list({have, wants, Value::list(), Value::list(), Value::list()}));
}

TEST(WayTo, AnswersFromItsMemoTheSecondTime) {
  Ways ways;
  Value first = way_to(ways, qs({2, 3}), qs({5}), Value::list());
  ASSERT_EQ(ways.size(), 1u);
  // A planted answer shows that the second call reads the memo, not the search.
  ways.keep(question(qs({2, 3}), qs({5})), Value::list({DONE}));
  EXPECT_EQ(way_to(ways, qs({2, 3}), qs({5}), Value::list()), Value::list({DONE}));
  EXPECT_EQ(first, Value::list({step("+", q(2), q(3)), DONE}));
  way_to(ways, qs({3, 2}), qs({5}), Value::list());
  EXPECT_EQ(ways.size(), 2u);
}

TEST(WayTo, TheMemoStaysWithinItsBoundAndKeepsWhatIsAskedFor) {
  Ways ways;
  const Value asked = Value::list({DONE});
  ways.keep(question(qs({1}), qs({1})), asked);
  for (std::int64_t i = 0; i < std::int64_t(3 * Ways::WAYS_LIMIT); ++i) {
    ways.keep(question(qs({i + 2}), qs({1})), Value::list());
    EXPECT_LE(ways.size(), Ways::WAYS_LIMIT);
    // Asked for often enough, an answer is never the one dropped.
    if (i % 1000 == 0) {
      ASSERT_NE(ways.find(question(qs({1}), qs({1}))), nullptr) << i;
    }
  }
  EXPECT_EQ(*ways.find(question(qs({1}), qs({1}))), asked);
  EXPECT_EQ(ways.find(question(qs({2}), qs({1}))), nullptr);  // the oldest, never asked for
  EXPECT_GE(ways.size(), Ways::WAYS_LIMIT / 2);
}

// ---- binding the unknown -----------------------------------------------------------

// The fewest moves to bind x to `value` from a fresh table, and the first move's worths.
std::optional<Bound> binding(const std::vector<std::int64_t>& pieces,
                             const std::vector<std::string>& laws, Rational value,
                             const Building& from = {}) {
  for (const Bound& b : ways_to_bind(from, pieces, laws))
    if (b.value == value) return b;
  return std::nullopt;
}

TEST(WaysToBind, FindsTheShortestEquationForEachValue) {
  struct Case {
    std::vector<std::int64_t> pieces;
    std::vector<std::string> laws;
    Rational value;
    std::int64_t moves;
    std::vector<std::size_t> used;
    Value first;
  } cases[] = {
      // 3 = x: "=" on the 3, x into its hole.
      {{3}, {}, {3, 1}, 2, {0}, Value::list({Value("="), q(3)})},
      // x + 2 = 5: x beside the 2 first.
      {{2, 5}, {}, {3, 1}, 3, {0, 1}, Value::list({Value(""), Value("beside")})},
      // x + 5 = 2, below zero.
      {{5, 2}, {}, {-3, 1}, 3, {0, 1}, Value::list({Value(""), Value("beside")})},
      // x + x = 6: x alone, x beside it, "=", the 6.
      {{6}, {}, {3, 1}, 4, {0}, Value::list({Value(""), Value("table")})},
      // 2 × x = 8: the "×" key on the 2, x into its hole.
      {{8, 2}, {TIMES}, {4, 1}, 4, {0, 1}, Value::list({Value(TIMES), q(2)})},
      // x ÷ 2 = 3: only with x first, since 2 ÷ x is not linear in x.
      {{2, 3}, {DIVIDE}, {6, 1}, 5, {0, 1}, Value::list({Value(""), Value("table")})},
  };
  for (const Case& c : cases) {
    std::optional<Bound> b = binding(c.pieces, c.laws, c.value);
    ASSERT_TRUE(b) << c.value.n;
    EXPECT_EQ(b->moves, c.moves) << c.value.n;
    EXPECT_EQ(b->used, c.used) << c.value.n;
    EXPECT_EQ(b->first, c.first) << c.value.n;
  }
  // Values no equation of these pieces gives within the moves tried: the laws count.
  EXPECT_FALSE(binding({3}, {}, {4, 1}));
  EXPECT_FALSE(binding({2, 3}, {}, {6, 1}));
}

TEST(WaysToBind, GoesOnFromWhatIsBuilt) {
  const Rational one{1, 1}, two{2, 1};
  // x + 2 waiting at "=": the 5 into the hole binds 3 in one move.
  Building waiting{Building::Phase::waiting, {one, two}, "="};
  std::optional<Bound> b = binding({5}, {}, {3, 1}, waiting);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->moves, 1);
  EXPECT_EQ(b->first, Value::list({q(5), Value("hole")}));
  // 2 waiting at "=": only the variable can go into the hole.
  Building known{Building::Phase::waiting, {Rational{0, 1}, two}, "="};
  b = binding({5}, {}, {2, 1}, known);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->first, Value::list({Value(""), Value("hole")}));
  EXPECT_FALSE(binding({5}, {}, {5, 1}, known));
  // x built alone: "=" at its right end, then the piece.
  Building side{Building::Phase::side, {one, Rational{0, 1}}, ""};
  b = binding({4}, {}, {4, 1}, side);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->moves, 2);
  EXPECT_EQ(b->first, Value::list({Value("="), Value()}));
}

// ---- over a real view --------------------------------------------------------------

// A view over the stations given as JSON text (the shipped world file), with a fake
// clock and memory storage.
class Hints : public ::testing::Test {
 protected:
  void open(const std::string& stations) {
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.headless = true;
    platform.log = [](std::string_view) {};
    std::optional<std::string> world = assets.read("world.json");
    ASSERT_TRUE(world);
    LoadedContent content = read_content(stations, *world);
    ASSERT_TRUE(content.ok()) << content.error;
    toy = std::make_unique<Toy>(platform, content.content, caches);
    toy->resize({1300, 800});
    toy->ready();
  }
  void enter(std::string_view mode) {
    toy->enter_mode(mode);
    ASSERT_EQ(toy->screen_mode(), mode);
  }
  void wait(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) clock.advance_frame();
  }
  Value now() { return missing(*toy, toy->model()); }
  // The root whose measure is n, and its screen centre.
  std::int64_t root_of(std::int64_t n) {
    Model& m = toy->model();
    for (const Value& r : m.roots.items())
      if (measure(m, r.get("node")) == Rational{n, 1} && r.get("pos").as_vec2().y > -1)
        return node_id(r.get("node"));
    return 0;
  }
  Rect rect_of(std::int64_t root) {
    for (const Value& g : toy->geometry.items())
      if (g.get("root").as_int() == root) return toy->rect(g);
    return {};
  }
  // Plays a drag through the real pointer path.
  void drag(Vec2 from, Vec2 to) {
    toy->pointing(PointerPhase::down, -2, from);
    for (int i = 1; i <= 8; ++i) {
      double t = i / 8.0;
      clock.advance_frame();
      toy->pointing(PointerPhase::move, -2,
                    {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    toy->pointing(PointerPhase::up, -2, to);
  }

  MemoryStorage storage;
  FakeClock clock;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;
};

std::string stations(const std::string& first, const std::string& second = "") {
  std::string out = R"({"worlds": [{"icon": "join", "stations": [)" + first;
  if (!second.empty()) out += ", " + second;
  return out + "]}]}";
}

TEST_F(Hints, TwoAndThreeMakeFive) {
  open(stations(R"({"id": "five", "cars": [5], "pieces": [2, 3]})"));
  enter("five");
  Value d = now();
  EXPECT_EQ(d.get("way"), Value::list({step("+", q(2), q(3)), DONE}));
  EXPECT_DOUBLE_EQ(d.get("far").as_number(), 2.0);
  std::vector<Vec2> h = hint(*toy);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_TRUE(rect_contains(rect_of(root_of(2)), h[0]));
  EXPECT_TRUE(rect_contains(rect_of(root_of(3)), h[1]));
}

TEST_F(Hints, APlusKeyOnThePlusSeamOfTwoAndThreeMakesSix) {
  open(stations(R"({"id": "six", "cars": [6], "pieces": [2, 3], "keys": ["+"]})"));
  enter("six");
  // 2 × 3 is reached only by raising a "+" seam with the "+" key.
  Value d = now();
  EXPECT_EQ(d.get("way"), Value::list({step(TIMES, q(2), q(3)), DONE}));
  EXPECT_DOUBLE_EQ(d.get("far").as_number(), 5.0);
  auto follow = [&] {
    std::vector<Vec2> h = hint(*toy);
    if (h.size() == 2) drag(h[0], h[1]);
    if (h.size() == 1) drag(h[0], h[0]);
    return h;
  };
  // The join, shut: open it, then drop the key on its seam.
  ASSERT_EQ(follow().size(), 2u);
  d = now();
  EXPECT_EQ(d.get("raise"), Value("+"));
  EXPECT_DOUBLE_EQ(d.get("far").as_number(), 3.0);
  EXPECT_EQ(follow().size(), 1u);
  std::vector<Vec2> h = follow();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_TRUE(rect_contains(toy->slots[0], h[0]));
  EXPECT_NE(root_of(6), 0);
  EXPECT_FALSE(now().has("raise"));
}

TEST_F(Hints, AnEquationBindsTheUnknownThatFillsTheBays) {
  open(stations(R"({"id": "unknown", "cars": [3, 3, 3], "pieces": [2, 5],
                    "tools": [{"id": 700021, "law": "="}, {"id": 700022, "variable": 700022}]})"));
  enter("unknown");
  // x + 2 = 5: x beside the 2, "=" at its right end, the 5 into the hole, then each bay
  // takes a copy of x, now 3. Each move is the one the hint shows, and takes one off.
  const double fars[] = {6, 5, 4, 3, 2, 1};
  for (double far : fars) {
    Value d = now();
    ASSERT_DOUBLE_EQ(d.get("far").as_number(INFINITY), far);
    EXPECT_EQ(d.get("way").at(0).at(0), Value(far > 3 ? "=" : "done")) << far;
    std::vector<Vec2> h = hint(*toy);
    ASSERT_EQ(h.size(), 2u) << far;
    if (far == 6) {
      EXPECT_TRUE(is_variable(toy->keys().get(toy->key_at(h[0]))));
    }
    drag(h[0], h[1]);
  }
  EXPECT_TRUE(toy->goal_ready());
  EXPECT_EQ(Relation::read_rational(toy->model().bindings.get(700022)), (Rational{3, 1}));
}

TEST_F(Hints, AnUnknownNoBayWantsIsNoWay) {
  // x = 3 is all the 3 can make; nothing here makes the 4 the bays want.
  open(stations(R"({"id": "four", "cars": [4, 4], "pieces": [3],
                    "tools": [{"id": 700011, "law": "="}, {"id": 700012, "variable": 700012}]})"));
  enter("four");
  EXPECT_TRUE(std::isinf(now().get("far").as_number()));
  EXPECT_TRUE(way_on(*toy).empty());
}

// Ten seconds of frames with the per-frame update, as the platform runs them.
void run_frames(Toy& toy, FakeClock& clock, double seconds) {
  for (int i = 0; i < int(seconds * 60); ++i) {
    clock.advance_frame();
    if (toy.wants_frames()) toy.update();
  }
}

TEST_F(Hints, ASecondStationWaitsTwentySecondsAfterTheLastChange) {
  const std::string first = R"({"id": "first", "cars": [2], "pieces": [1, 1]})";
  open(stations(first, R"({"id": "second", "cars": [2], "pieces": [1, 1]})"));
  enter("first");
  EXPECT_EQ(hint(*toy).size(), 2u);  // a world's first station shows it at once
  enter("second");
  EXPECT_TRUE(clock.redraw_pending());
  EXPECT_TRUE(hint(*toy).empty());
  wait(STUCK - 0.5);
  EXPECT_TRUE(hint(*toy).empty());
  wait(0.6);
  std::vector<Vec2> h = hint(*toy);
  ASSERT_EQ(h.size(), 2u);
  // A move starts the wait again.
  drag(h[0], h[1]);
  EXPECT_TRUE(hint(*toy).empty());
  wait(STUCK + 0.1);
  EXPECT_EQ(hint(*toy).size(), 2u);
}

TEST_F(Hints, AMetGoalShowsTheNextButtonOnceTheTrainHasLeft) {
  open(stations(R"({"id": "train", "cars": [2], "pieces": [1, 1]})"));
  enter("train");
  for (int moves = 0; moves < 4 && !toy->goal_ready(); ++moves) {
    std::vector<Vec2> h = hint(*toy);
    ASSERT_EQ(h.size(), 2u) << "move " << moves;
    drag(h[0], h[1]);
  }
  ASSERT_TRUE(toy->goal_ready());
  ASSERT_GT(toy->departure, 0);
  EXPECT_TRUE(hint(*toy).empty());
  run_frames(*toy, clock, DEPARTURE + 0.1);
  ASSERT_EQ(toy->departure, 0);
  std::vector<Vec2> h = hint(*toy);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(rect_contains(toy->next_rect, h[0]));
  EXPECT_TRUE(same(shown_hint(*toy), h));
}

TEST_F(Hints, ACarryStationShowsNoMoveHint) {
  open(stations(R"({"id": "carry", "cars": [5], "pieces": [2, 3], "keys": ["+"], "carry": true})"));
  enter("carry");
  EXPECT_DOUBLE_EQ(now().get("far").as_number(), 2.0);
  EXPECT_TRUE(hint(*toy).empty());
}

TEST_F(Hints, FiveIsSplitForABayWantingThree) {
  open(stations(R"({"id": "split", "cars": [3], "pieces": [5]})"));
  enter("split");
  Value d = now();
  EXPECT_EQ(d.get("way"), Value::list({Value::list({Value("split"), q(5), q(2)}), DONE}));
  // One free bay, the split's 2, and a closed 5 that shows none of its four seams yet.
  EXPECT_DOUBLE_EQ(d.get("far").as_number(), 1 + 2 + 1);
  // The first hint opens the 5 with a tap, which shows its seams.
  std::vector<Vec2> h = hint(*toy);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(rect_contains(rect_of(root_of(5)), h[0]));
  toy->pointing(PointerPhase::down, -2, h[0]);
  toy->pointing(PointerPhase::up, -2, h[0]);
  EXPECT_DOUBLE_EQ(now().get("far").as_number(), 1 + 2 + 0);
}

TEST_F(Hints, SixIsSharedIntoTwoBaysInOneMove) {
  open(stations(R"({"id": "twins", "cars": [3, 3], "pieces": [6, 2], "keys": ["÷"]})",
                R"({"id": "alone", "cars": [3, 3], "pieces": [6], "keys": ["÷"]})"));
  enter("twins");
  EXPECT_EQ(now().get("way"), Value::list({step(DIVIDE, q(6), q(2)), DONE}));
  enter("alone");
  EXPECT_TRUE(std::isinf(now().get("far").as_number()));
  EXPECT_TRUE(way_on(*toy).empty());
}

TEST_F(Hints, ADeadEndIsRememberedAndTheHandPointsAtUndo) {
  open(stations(R"({"id": "train", "cars": [2], "pieces": [1, 1]})"));
  enter("train");
  // One move off the way, so that there is something to undo.
  Vec2 piece = center_of(rect_of(root_of(1)));
  drag(piece, {piece.x, piece.y + 1.5 * toy->scale_px});
  ASSERT_EQ(toy->past().size(), 1u);
  // Nothing can beat an estimate this low: the standing is remembered as a dead end.
  Value d = now();
  ASSERT_FALSE(std::isinf(d.get("far").as_number()));
  EXPECT_TRUE(nearest(*toy, d.with("far", 0.5)).empty());
  EXPECT_EQ(toy->ended.size(), 1u);
  EXPECT_TRUE(std::isinf(now().get("far").as_number()));
  toy->told.reset();
  std::vector<Vec2> h = hint(*toy);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(rect_contains(toy->undo_rect, h[0]));
  // Undoing empties the history, and with it the remembered dead ends.
  toy->history_step(true);
  ASSERT_EQ(toy->past().size(), 0u);
  EXPECT_EQ(hint(*toy).size(), 2u);
  EXPECT_TRUE(toy->ended.empty());
}

TEST_F(Hints, TheMachineIsFedTheInputThenTheOperatorThenThePiece) {
  open(stations(R"({"id": "double", "cars": [], "pieces": [2], "keys": ["×"],
                    "tool": {"kind": "function", "examples": [[2, 4], [3, 6], [5, 10]]}})"));
  enter("double");
  Rect area = toy->machine_area();
  Vec2 machine = toy->screen({area.x + area.w / 2, area.y + area.h / 2});
  std::vector<Vec2> h = hint(*toy);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(toy->key_at(h[0]), rule_step(*toy).at(0).as_int());
  EXPECT_TRUE(is_variable(toy->keys().get(toy->key_at(h[0]))));
  EXPECT_TRUE(same(h[1], machine));
  for (int moves = 0; moves < 5 && !toy->goal_ready(); ++moves) {
    h = hint(*toy);
    ASSERT_EQ(h.size(), 2u) << "move " << moves;
    drag(h[0], h[1]);
  }
  EXPECT_TRUE(toy->tool_ok());
}

TEST_F(Hints, AToolWhoseResultsAreNotAllNumbersGetsNoMachineHint) {
  open(stations(R"({"id": "double", "cars": [], "pieces": [2], "keys": ["×"],
                    "tool": {"kind": "function", "examples": [[2, 4], [3, 6]]}})"));
  enter("double");
  ASSERT_EQ(rule_step(*toy).size(), 1u);
  toy->session->tool_results = Value::list({Value(2), Value()});
  EXPECT_EQ(rule_step(*toy).size(), 0u);
}

TEST_F(Hints, TheSandboxSuggestsItsFirstDrag) {
  open(stations(R"({"id": "train", "cars": [2], "pieces": [1, 1]})"));
  enter("sandbox");
  std::vector<Vec2> h = hint(*toy);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(toy->key_at(h[0]), 1);
  EXPECT_TRUE(same(h[1], center_of(toy->board)));
}

TEST_F(Hints, TheWorldSuggestsAnImageKeyOnALimb) {
  open(stations(R"({"id": "train", "cars": [2], "pieces": [1, 1]})"));
  enter("world");
  std::vector<Vec2> h = way_on(*toy);
  ASSERT_EQ(h.size(), 2u);
  std::int64_t slot = toy->key_at(h[0]);
  ASSERT_GE(slot, 0);
  EXPECT_FALSE(Living::terms(toy->keys().get(slot)).size() == 0);
  EXPECT_FALSE(toy->hit(h[1]).size() == 0);
}

TEST_F(Hints, ASimulatedGestureLeavesTheViewAndTheAdmissionAsTheyWere) {
  open(stations(R"({"id": "five", "cars": [5], "pieces": [2, 3]})"));
  enter("five");
  Vec2 two = center_of(rect_of(root_of(2))), three = center_of(rect_of(root_of(3)));
  Value body = toy->hit(two);
  std::string before = Admission::state_bytes(toy->model(), toy->keys());
  std::optional<Model> made =
      after(*toy, Value::map({{"entry", body}, {"pos", toy->model().root(root_of(2)).get("pos")}}),
            root_of(2), two, three);
  ASSERT_TRUE(made);
  // The joined 5 wants only its drop into the bay.
  EXPECT_DOUBLE_EQ(missing(*toy, *made).get("far").as_number(), 1.0);
  EXPECT_EQ(Admission::state_bytes(toy->model(), toy->keys()), before);
  EXPECT_EQ(toy->grab.size(), 0u);
  EXPECT_EQ(toy->selected, 0);
  EXPECT_FALSE(toy->session->admission.ready());
}

}  // namespace
}  // namespace tabrilo
