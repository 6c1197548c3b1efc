// The hint engine: the arithmetic search and its memo, the estimate of a station's table,
// the candidate gestures tried through the real admission, when a hint shows, the undo
// hand after a dead end, and the machine's next token.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/evaluation.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/hints.h"
#include "surface/primitives.h"
#include "surface/toy.h"
#include "surface/ways.h"
#include "value/json.h"

namespace tabrilo {

void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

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
  EXPECT_EQ(worked_out("^", 2, 3), 0);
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

TEST(LookAhead, SharesSixIntoTwoBaysInOneStep) {
  Value laws = Value::list({Value(DIVIDE)});
  EXPECT_EQ(look_ahead(qs({6, 2}), qs({3, 3}), laws, Value::list(), Value::list()),
            Value::list({step(DIVIDE, q(6), q(2)), DONE}));
  EXPECT_EQ(look_ahead(qs({6}), qs({3, 3}), laws, Value::list(), Value::list()), Value::list());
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

TEST(WayTo, AnswersFromItsMemoTheSecondTime) {
  Ways ways;
  Value first = way_to(ways, qs({2, 3}), qs({5}), Value::list());
  ASSERT_EQ(ways.answers.size(), 1u);
  // A planted answer shows that the second call reads the memo, not the search.
  ways.answers.begin()->second = Value::list({DONE});
  EXPECT_EQ(way_to(ways, qs({2, 3}), qs({5}), Value::list()), Value::list({DONE}));
  EXPECT_EQ(first, Value::list({step("+", q(2), q(3)), DONE}));
  way_to(ways, qs({3, 2}), qs({5}), Value::list());
  EXPECT_EQ(ways.answers.size(), 2u);
}

}  // namespace
}  // namespace tabrilo
