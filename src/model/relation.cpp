// relation.cpp: bounded rationals, linear forms, elimination and the text of a value.
#include "model/relation.h"

#include <algorithm>
#include <numeric>

namespace tabrilo {

namespace {

constexpr Rational ZERO{0, 1};
constexpr Rational ONE{1, 1};
constexpr Rational MINUS_ONE{-1, 1};

// Negating the most negative signed value would overflow. Unsigned subtraction wraps instead and
// gives 2^63, its true magnitude.
std::uint64_t magnitude(std::int64_t i) {
  return i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
}

// The pointer leads into f.terms, so adding or erasing terms can invalidate it.
Term* find(Form& f, std::int64_t var) {
  for (Term& t : f.terms)
    if (t.var == var) return &t;
  return nullptr;
}

// A form whose variables all cancelled still holds its constant, so that no entries
// keeps meaning failure.
Form settled(Form f) {
  if (f.terms.empty()) f.terms.push_back(Term{0, ZERO});
  return f;
}

}  // namespace

// ---- Form --------------------------------------------------------------------------

Rational Form::coef(std::int64_t var) const {
  // Two kinds of absence differ here: a failed form gives an empty rational, while a valid form
  // without the variable gives zero.
  if (terms.empty()) return {};
  for (const Term& t : terms)
    if (t.var == var) return t.coef;
  return ZERO;
}

bool Form::has(std::int64_t var) const {
  return std::any_of(terms.begin(), terms.end(), [&](const Term& t) { return t.var == var; });
}

// ---- rationals ---------------------------------------------------------------------

Rational Relation::rational(std::int64_t n, std::int64_t d) {
  // A zero denominator gives the empty rational, which the other operations pass on as failure.
  if (d == 0) return {};
  // Unsigned magnitudes, so that even the most negative integer is handled.
  bool negative = (n < 0) != (d < 0);
  std::uint64_t un = magnitude(n);
  std::uint64_t ud = magnitude(d);
  std::uint64_t g = std::gcd(un, ud);
  if (g == 0) g = 1;
  // Reducing comes before the limit check, so a large pair is accepted if its lowest terms fit.
  // The sign ends up on the numerator: 6 over -4 becomes -3/2, and 0 over 5 becomes 0/1.
  un /= g;
  ud /= g;
  if (un > static_cast<std::uint64_t>(LIMIT) || ud > static_cast<std::uint64_t>(LIMIT)) return {};
  std::int64_t sn = static_cast<std::int64_t>(un);
  return Rational{negative ? -sn : sn, static_cast<std::int64_t>(ud)};
}

Rational Relation::add(Rational a, Rational b) {
  if (a.empty() || b.empty()) return {};
  // Cross-multiplies and leaves reduction to rational: 1/2 + 1/3 is (3 + 2)/6 = 5/6.
  return rational(a.n * b.d + b.n * a.d, a.d * b.d);
}

Rational Relation::multiply(Rational a, Rational b) {
  if (a.empty() || b.empty()) return {};
  return rational(a.n * b.n, a.d * b.d);
}

Rational Relation::inverse(Rational a) {
  if (a.empty()) return {};
  // The inverse of zero has denominator 0 and so comes back empty. For -2/3 the call is
  // rational(3, -2), which moves the sign up: -3/2.
  return rational(a.d, a.n);
}

// ---- forms -------------------------------------------------------------------------

Form Relation::constant(Rational q) {
  if (q.empty()) return {};
  return Form{{Term{0, q}}};
}

Form Relation::scale(const Form& f, Rational k) {
  if (f.empty() || k.empty()) return {};
  // Scaling by zero removes all variables at once and leaves an explicit zero constant, not an
  // empty form, which would mean failure.
  if (k.is_zero()) return Form{{Term{0, ZERO}}};
  Form out;
  out.terms.reserve(f.terms.size());
  for (const Term& t : f.terms) {
    Rational p = multiply(t.coef, k);
    if (p.empty()) return {};
    if (t.var == 0 || !p.is_zero()) out.terms.push_back(Term{t.var, p});
  }
  return settled(std::move(out));
}

Form Relation::sum(const Form& a, const Form& b) {
  if (a.empty() || b.empty()) return {};
  Form out = a;
  for (const Term& t : b.terms) {
    Term* existing = find(out, t.var);
    Rational s = add(existing ? existing->coef : ZERO, t.coef);
    if (s.empty()) return {};
    // A variable that cancels must be erased, so that a form without variables is recognised as
    // constant: (3 + x) + (1 - x) becomes 4. The constant term is kept even at zero.
    if (t.var != 0 && s.is_zero()) {
      if (existing) out.terms.erase(out.terms.begin() + (existing - out.terms.data()));
    } else if (existing) {
      existing->coef = s;
    } else {
      out.terms.push_back(Term{t.var, s});
    }
  }
  return settled(std::move(out));
}

// One factor has to be constant, since a product of two variables is not linear; otherwise the
// result is the empty form.
Form Relation::product(const Form& a, const Form& b) {
  if (a.is_constant()) return scale(b, a.terms[0].coef);
  if (b.is_constant()) return scale(a, b.terms[0].coef);
  return {};
}

Form Relation::apply(std::int64_t rank, const Form& a, const Form& b) {
  if (rank == 1) return sum(a, b);
  if (rank == 2) return product(a, b);
  return {};
}

Form Relation::determine(std::int64_t rank, int port, const Form& whole, const Form& known) {
  // Variable -1 stands for the unknown operand, so known and whole must not use it themselves. The
  // port says which side of the operation it fills.
  const Form hole{{Term{0, ZERO}, Term{-1, ONE}}};
  Form forward = port == 0 ? apply(rank, hole, known) : apply(rank, known, hole);
  // Solves forward - whole = 0 for the unknown. With rank 2, known 2 and whole 6 the row is -6 +
  // 2h; taking h out and scaling -6 by -1/2 gives 3.
  Form row = sum(forward, scale(whole, MINUS_ONE));
  Term* h = find(row, -1);
  // The unknown drops out when it is multiplied by zero, and then no operand can be determined.
  if (row.empty() || !h) return {};
  // Copied before the erase, which invalidates h.
  Rational c = h->coef;
  row.terms.erase(row.terms.begin() + (h - row.terms.data()));
  return scale(settled(std::move(row)), multiply(MINUS_ONE, inverse(c)));
}

Form Relation::substitute(const Form& f, const Bindings& bindings) {
  if (f.empty()) return {};
  // Starts from the constant alone and adds the terms one by one. A bound variable adds to the
  // constant, so 3x with x = 2 contributes 6; an unbound one stays a variable.
  Form out = constant(f.coef(0));
  for (const Term& t : f.terms) {
    if (t.var == 0) continue;
    auto bound = std::find_if(bindings.begin(), bindings.end(),
                              [&](const Term& b) { return b.var == t.var; });
    Form term = bound != bindings.end() ? constant(multiply(t.coef, bound->coef))
                                        : Form{{Term{0, ZERO}, Term{t.var, t.coef}}};
    out = sum(out, term);
    if (out.empty()) return {};
  }
  return out;
}

// ---- solving -----------------------------------------------------------------------

Solution Relation::solve(const std::vector<Form>& equations) {
  // Each form is read as equal to zero. For x + y - 3 and x - y - 1, elimination leaves x - 2 and
  // y - 1, so x = 2 and y = 1.
  std::vector<Form> rows = equations;
  std::vector<std::int64_t> vars;
  for (const Form& row : rows)
    for (const Term& t : row.terms)
      if (t.var != 0 && std::find(vars.begin(), vars.end(), t.var) == vars.end())
        vars.push_back(t.var);
  // Sorting makes the elimination order independent of the order in which the equations mention
  // the variables.
  std::sort(vars.begin(), vars.end());

  const Solution unsupported{SolveStatus::unsupported, {}};
  // Rows before p already serve as pivots, so the search for the next one starts at p.
  std::size_t p = 0;
  for (std::int64_t v : vars) {
    std::size_t found = p;
    while (found < rows.size()) {
      Rational c = rows[found].coef(v);
      if (!c.empty() && !c.is_zero()) break;
      ++found;
    }
    // No remaining row can serve as pivot for this variable; it gets no row of its own, and p
    // stays where it is.
    if (found >= rows.size()) continue;
    Form pivot = scale(rows[found], inverse(rows[found].coef(v)));
    if (pivot.empty()) return unsupported;
    rows[found] = std::move(rows[p]);
    rows[p] = std::move(pivot);
    // Clears the variable above the pivot as well as below, so no back substitution is needed. A
    // row without the variable gets a zero form added and keeps its values.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == p) continue;
      rows[r] = sum(rows[r], scale(rows[p], multiply(MINUS_ONE, rows[r].coef(v))));
      if (rows[r].empty()) return unsupported;
    }
    ++p;
  }

  Solution out;
  for (const Form& row : rows) {
    // A failed row (no form) is never evidence of consistency.
    if (row.empty()) return unsupported;
    const Term* variable = nullptr;
    int variables = 0;
    for (const Term& t : row.terms)
      if (t.var != 0) variable = &t, ++variables;
    Rational c = row.coef(0);
    // A row such as 0 + 5 = 0 has no solution; bindings gathered from earlier rows are dropped.
    if (variables == 0 && !c.is_zero()) return Solution{SolveStatus::conflict, {}};
    // After elimination a lone variable has coefficient 1: it equals the negated constant.
    if (variables == 1)
      out.bindings.push_back(
          Term{variable->var, multiply(MINUS_ONE, multiply(c, inverse(variable->coef)))});
  }
  return out;
}

// ---- text and records --------------------------------------------------------------

std::string Relation::label(Rational q) {
  // Gives "3" for 3/1, "-3/2" for -3/2 and "?" for a failed value.
  if (q.empty()) return "?";
  if (q.d == 1) return std::to_string(q.n);
  return std::to_string(q.n) + "/" + std::to_string(q.d);
}

const char* Relation::status_name(SolveStatus s) {
  switch (s) {
    case SolveStatus::consistent: return "consistent";
    case SolveStatus::conflict: return "conflict";
    case SolveStatus::unsupported: return "unsupported";
  }
  return "unsupported";
}

Value Relation::to_value(Rational q) {
  // A failed value becomes an empty list, which read_rational turns back into the empty rational.
  if (q.empty()) return Value::list();
  return Value::list({Value(q.n), Value(q.d)});
}

Value Relation::to_value(const Form& f) {
  Value out = Value::map();
  for (const Term& t : f.terms) out.set(Key(t.var), to_value(t.coef));
  return out;
}

Rational Relation::read_rational(const Value& v) {
  if (!v.is_list() || v.size() != 2 || !v.at(0).is_int() || !v.at(1).is_int()) return {};
  // Goes through rational again, so stored pairs need not be in lowest terms: [2, 4] reads as 1/2,
  // and [1, 0] as empty.
  return rational(v.at(0).as_int(), v.at(1).as_int());
}

Form Relation::read_form(const Value& v) {
  Form out;
  out.terms.reserve(v.size());
  for (const MapEntry& e : v.entries()) {
    Rational q = read_rational(e.value);
    // One unreadable entry fails the whole form, as a partial form would pass for a different
    // equation. An empty map also reads as failure.
    if (!e.key.is_int() || q.empty()) return {};
    out.terms.push_back(Term{e.key.as_int(), q});
  }
  return out;
}

}  // namespace tabrilo
