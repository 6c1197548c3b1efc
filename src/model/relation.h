// relation.h: `Relation`, the exact arithmetic of the game.
//
// Values are bounded rationals; values that still depend on variables are linear forms
// (a constant plus rational multiples of variables). Every operation is total: a result
// that cannot be represented is the empty value, and the empty value spreads through
// every later operation, so a caller tests for emptiness once at the end.
//
// Sections: Rational · Form · Relation (arithmetic, forms, solving, text, records).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "value/value.h"

namespace tabrilo {

// [n, d] in lowest terms, d > 0, |n| and d at most Relation::LIMIT; d == 0 is the empty
// value (out of range, a division by zero, or an earlier failure).
struct Rational {
  std::int64_t n = 0;
  std::int64_t d = 0;
  bool empty() const { return d == 0; }
  bool is_zero() const { return d != 0 && n == 0; }
  friend bool operator==(const Rational&, const Rational&) = default;
};

// One entry of a form: variable number (0 the constant, -1 the operand being solved for
// inside `determine`) and its coefficient.
struct Term {
  std::int64_t var = 0;
  Rational coef;
  friend bool operator==(const Term&, const Term&) = default;
};

// A linear form, entries in insertion order; no entries means failure (no form).
struct Form {
  std::vector<Term> terms;
  bool empty() const { return terms.empty(); }
  // The coefficient of var, or zero when absent (empty when the form is empty).
  Rational coef(std::int64_t var) const;
  bool has(std::int64_t var) const;
  // Exactly one entry, the constant.
  bool is_constant() const { return terms.size() == 1 && terms[0].var == 0; }
  friend bool operator==(const Form&, const Form&) = default;
};

// Values bound to variables, in the order they were found.
using Bindings = std::vector<Term>;

enum class SolveStatus { consistent, conflict, unsupported };

struct Solution {
  SolveStatus status = SolveStatus::consistent;
  Bindings bindings;
};

struct Relation {
  static constexpr std::int64_t LIMIT = 1000000;

  // Arithmetic on rationals.
  static Rational rational(std::int64_t n, std::int64_t d = 1);
  static Rational add(Rational a, Rational b);
  static Rational multiply(Rational a, Rational b);
  static Rational inverse(Rational a);

  // Forms.
  static Form constant(Rational q);
  static Form scale(const Form& f, Rational k);
  static Form sum(const Form& a, const Form& b);
  static Form product(const Form& a, const Form& b);
  // `sum` for rank 1, `product` for rank 2, empty for any other rank.
  static Form apply(std::int64_t rank, const Form& a, const Form& b);
  // The operand x at `port` (0 or 1) for which the forward law of `rank` applied to x and
  // `known` gives `whole`.
  static Form determine(std::int64_t rank, int port, const Form& whole, const Form& known);
  static Form substitute(const Form& f, const Bindings& bindings);

  // Gauss-Jordan elimination over rows read as form = 0.
  static Solution solve(const std::vector<Form>& equations);

  // "?" for the empty value, "n" or "n/d" otherwise.
  static std::string label(Rational q);
  static const char* status_name(SolveStatus s);

  // Records: a rational is stored as the list [n, d], a form as a map variable -> [n, d].
  // Reading normalizes and range-checks what it finds; anything malformed is empty.
  static Value to_value(Rational q);
  static Value to_value(const Form& f);
  static Rational read_rational(const Value& v);
  static Form read_form(const Value& v);
};

}  // namespace tabrilo
