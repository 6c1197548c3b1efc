// Relation: bounded rationals, forms, solving a law for an operand, elimination, text.
#include "model/relation.h"

#include <gtest/gtest.h>

#include <limits>

namespace tabrilo {
namespace {

using R = Relation;
// The empty rational that a failed operation returns. Tests compare against it instead of
// expecting an exception.
constexpr Rational NONE{};
constexpr std::int64_t LIMIT = Relation::LIMIT;

// Does not go through R::rational, so expected values must be written already reduced, with the
// sign on the numerator.
Rational q(std::int64_t n, std::int64_t d = 1) { return Rational{n, d}; }
// A term is {variable id, coefficient}. Id 0 holds the constant, so {{0, 1}, {5, 2}} reads 1 +
// 2·x5.
Form form(std::initializer_list<Term> terms) { return Form{terms}; }

TEST(Rational, MakesLowestTermsWithinTheLimit) {
  // Reduction comes before the limit check: 2·LIMIT/4 becomes LIMIT/2 and fits, while 2·(LIMIT +
  // 1)/2 becomes LIMIT + 1 and is empty. The rows with the smallest int64 matter because its
  // magnitude does not fit in the type, so plain negation would overflow.
  struct Case {
    std::int64_t n, d;
    Rational want;
  } cases[] = {
      {2, -4, q(-1, 2)},
      {0, 7, q(0, 1)},
      {0, -7, q(0, 1)},
      {1, 0, NONE},
      {LIMIT + 1, 1, NONE},
      {1, LIMIT + 1, NONE},
      {-LIMIT, 1, q(-LIMIT)},
      {LIMIT, LIMIT - 1, q(LIMIT, LIMIT - 1)},
      {2 * (LIMIT + 1), 2, NONE},
      {2 * LIMIT, 4, q(LIMIT / 2)},
      {2 * LIMIT, 3, NONE},
      {std::numeric_limits<std::int64_t>::min(), std::int64_t{1} << 62, q(-2)},
      {std::numeric_limits<std::int64_t>::min(), -1, NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(R::rational(c.n, c.d), c.want) << c.n << "/" << c.d;
}

TEST(Rational, ArithmeticStaysInRangeOrIsEmpty) {
  EXPECT_EQ(R::multiply(q(1000), q(1000)), q(1000000));
  EXPECT_EQ(R::multiply(q(1000), q(2000)), NONE);
  EXPECT_EQ(R::add(q(1, 2), q(1, 3)), q(5, 6));
  EXPECT_EQ(R::add(q(LIMIT), q(1)), NONE);
  // The sum is (2·LIMIT − 1) / (LIMIT·(LIMIT − 1)), which has no common factor to cancel, so
  // reducing cannot bring it back into range.
  EXPECT_EQ(R::add(q(1, LIMIT), q(1, LIMIT - 1)), NONE) << "the denominator overflows the limit";
  EXPECT_EQ(R::inverse(q(0)), NONE);
  EXPECT_EQ(R::inverse(q(-2, 3)), q(-3, 2));
  // An empty operand makes the result empty, so a failure early in a chain still shows at its end.
  EXPECT_EQ(R::add(NONE, q(1)), NONE);
  EXPECT_EQ(R::multiply(q(1), NONE), NONE);
  EXPECT_EQ(R::inverse(NONE), NONE);
}

TEST(Form, ScaleSumAndProduct) {
  Form xy = form({{0, q(2)}, {5, q(3)}, {6, q(-1, 2)}});
  // The zero form keeps an explicit constant term, which tells it apart from Form{}, the mark of
  // failure.
  EXPECT_EQ(R::scale(xy, q(0)), form({{0, q(0)}}));
  EXPECT_EQ(R::scale(xy, q(2)), form({{0, q(4)}, {5, q(6)}, {6, q(-1)}}));
  EXPECT_EQ(R::scale(xy, q(LIMIT)), Form{}) << "one coefficient overflows";
  EXPECT_EQ(R::scale(Form{}, q(2)), Form{});
  EXPECT_EQ(R::scale(xy, NONE), Form{});

  // The coefficients 2 and −2 cancel, and the variable's term is dropped rather than kept with a
  // zero.
  EXPECT_EQ(R::sum(form({{0, q(1)}, {5, q(2)}}), form({{0, q(0)}, {5, q(-2)}})), form({{0, q(1)}}));
  EXPECT_EQ(R::sum(form({{0, q(1)}, {5, q(2)}}), form({{7, q(1)}, {0, q(2)}})),
            form({{0, q(3)}, {5, q(2)}, {7, q(1)}}))
      << "a's order first, then b's new variables";
  EXPECT_EQ(R::sum(form({{0, q(LIMIT)}}), form({{0, q(1)}})), Form{});
  EXPECT_EQ(R::sum(Form{}, form({{0, q(1)}})), Form{});

  Form three = R::constant(q(3));
  EXPECT_EQ(three, form({{0, q(3)}}));
  EXPECT_EQ(R::constant(NONE), Form{});
  EXPECT_EQ(R::product(three, xy), R::scale(xy, q(3)));
  EXPECT_EQ(R::product(xy, three), R::scale(xy, q(3)));
  EXPECT_EQ(R::product(xy, xy), Form{}) << "not linear";
  // Rank 1 adds (3 + 3 = 6) and rank 2 multiplies (3 × 3 = 9). Rank 3 gives the empty form even
  // for two constants.
  EXPECT_EQ(R::apply(1, three, three), R::constant(q(6)));
  EXPECT_EQ(R::apply(2, three, three), R::constant(q(9)));
  EXPECT_EQ(R::apply(3, three, three), Form{});
}

TEST(Form, DetermineSolvesTheForwardLawForOneOperand) {
  // Rank 1 subtracts the known operand from the whole, 7 − 3 = 4, and rank 2 divides by it, 6 / 4
  // = 3/2. Dividing by zero or by a form with a variable gives the empty form. The whole may
  // contain variables: 5 + 2·x9 less 1 is 4 + 2·x9.
  struct Case {
    std::int64_t rank;
    int port;
    Form whole, known, want;
  } cases[] = {
      {1, 0, R::constant(q(7)), R::constant(q(3)), R::constant(q(4))},
      {1, 1, R::constant(q(7)), R::constant(q(3)), R::constant(q(4))},
      {2, 1, R::constant(q(6)), R::constant(q(3)), R::constant(q(2))},
      {2, 0, R::constant(q(6)), R::constant(q(4)), R::constant(q(3, 2))},
      {2, 0, R::constant(q(6)), R::constant(q(0)), Form{}},
      {2, 0, R::constant(q(6)), form({{0, q(1)}, {9, q(1)}}), Form{}},
      {3, 0, R::constant(q(8)), R::constant(q(2)), Form{}},
      {1, 0, form({{0, q(5)}, {9, q(2)}}), R::constant(q(1)), form({{0, q(4)}, {9, q(2)}})},
      {1, 0, Form{}, R::constant(q(1)), Form{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::determine(c.rank, c.port, c.whole, c.known), c.want)
        << "rank " << c.rank << " port " << c.port;
}

TEST(Form, SubstituteReplacesOnlyBoundVariables) {
  Form f = form({{0, q(1)}, {3, q(2)}, {4, q(5)}});
  // Variable 3 folds into the constant, 1 + 2·10 = 21, and the unbound variable 4 keeps its term.
  EXPECT_EQ(R::substitute(f, {{3, q(10)}}), form({{0, q(21)}, {4, q(5)}}));
  EXPECT_EQ(R::substitute(f, {}), f);
  EXPECT_EQ(R::substitute(form({{3, q(1)}}), {{3, q(2)}}), R::constant(q(2))) << "no constant means zero";
  EXPECT_EQ(R::substitute(f, {{3, q(LIMIT)}}), Form{});
  EXPECT_EQ(R::substitute(Form{}, {}), Form{});
}

// Comparing names makes a failed check print a readable word.
std::string status(const Solution& s) { return R::status_name(s.status); }

TEST(Solve, EliminatesInVariableOrder) {
  constexpr std::int64_t X = 11, Y = 12;
  // Each form is a row that must equal zero, so these two demand X = 3 and X = 4.
  Solution conflict = R::solve({form({{0, q(-3)}, {X, q(1)}}), form({{0, q(-4)}, {X, q(1)}})});
  EXPECT_EQ(status(conflict), "conflict");
  EXPECT_TRUE(conflict.bindings.empty());

  // One row cannot fix two unknowns: X + Y = 5 is consistent but binds neither.
  Solution open = R::solve({form({{0, q(-5)}, {X, q(1)}, {Y, q(1)}})});
  EXPECT_EQ(status(open), "consistent");
  EXPECT_TRUE(open.bindings.empty());

  // X + Y = 5 and X − Y = 1 give 2X = 6, hence X = 3 and Y = 2.
  Solution both = R::solve({form({{0, q(-5)}, {X, q(1)}, {Y, q(1)}}),
                            form({{0, q(-1)}, {X, q(1)}, {Y, q(-1)}})});
  EXPECT_EQ(status(both), "consistent");
  EXPECT_EQ(both.bindings, (Bindings{{X, q(3)}, {Y, q(2)}}));

  Solution scaled = R::solve({form({{0, q(3)}, {Y, q(2)}}), form({{0, q(0)}, {Y, q(4)}, {X, q(-2)}})});
  EXPECT_EQ(both.status, SolveStatus::consistent);
  // The first row gives Y = −3/2, and the second, 4Y − 2X = 0, then gives X = 2Y = −3.
  EXPECT_EQ(scaled.bindings, (Bindings{{X, q(-3)}, {Y, q(-3, 2)}}));

  // The second row is twice the first and reduces to 0 = 0, which is no conflict.
  Solution same_twice = R::solve({form({{0, q(-2)}, {X, q(1)}}), form({{0, q(-4)}, {X, q(2)}})});
  EXPECT_EQ(status(same_twice), "consistent");
  EXPECT_EQ(same_twice.bindings, (Bindings{{X, q(2)}}));

  EXPECT_EQ(status(R::solve({})), "consistent");
  EXPECT_EQ(status(R::solve({Form{}})), "unsupported") << "a failed row proves nothing";
  EXPECT_EQ(status(R::solve({form({{0, q(1)}, {X, q(1)}}), Form{}})), "unsupported");
  // Both coefficients are in range, but X would be −LIMIT², so the overflow is reported as
  // unsupported, not as a conflict.
  EXPECT_EQ(status(R::solve({form({{0, q(LIMIT)}, {X, q(1, LIMIT)}})})), "unsupported");
  EXPECT_EQ(R::solve({form({{X, q(2)}})}).bindings, (Bindings{{X, q(0)}}))
      << "a lone variable without a constant is zero";
}

TEST(Label, WritesTheValue) {
  EXPECT_EQ(R::label(q(5)), "5");
  EXPECT_EQ(R::label(q(3, 4)), "3/4");
  EXPECT_EQ(R::label(q(-3, 4)), "-3/4");
  EXPECT_EQ(R::label(NONE), "?");
}

TEST(Records, RationalsAndFormsRoundTripThroughValues) {
  Form f = form({{0, q(1, 2)}, {7, q(-3)}});
  EXPECT_EQ(R::read_form(R::to_value(f)), f);
  EXPECT_EQ(R::to_value(q(-1, 2)), Value::list({-1, 2}));
  EXPECT_EQ(R::to_value(NONE), Value::list());
  EXPECT_EQ(R::read_rational(Value::list({2, -4})), q(-1, 2)) << "normalized on reading";
  // Only a list of two integers with a nonzero denominator is read; the double 1.0 is refused
  // although its value is whole.
  for (const Value& bad : {Value(), Value::list({1}), Value::list({1, 0}), Value::list({1.0, 2}),
                           Value::list({LIMIT + 1, 1}), Value("1/2")})
    EXPECT_EQ(R::read_rational(bad), NONE);
  // The key is the text "0", not the integer 0, so the form is refused. Below, one unreadable
  // coefficient empties the whole form.
  EXPECT_EQ(R::read_form(Value::map({{"0", Value::list({1, 1})}})), Form{});
  EXPECT_EQ(R::read_form(Value::map({{0, Value::list({1, 0})}})), Form{});
}

}  // namespace
}  // namespace tabrilo
