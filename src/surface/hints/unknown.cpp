// unknown.cpp: reading the equation on a station's table, and the breadth-first search for
// the fewest moves that bind its unknown.
#include "surface/hints/unknown.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <tuple>

#include "model/equalities.h"
#include "model/evaluation.h"
#include "model/nodes.h"

namespace tabrilo {

namespace {

// Reads an equation side off a station's table as times·x + plus, then looks breadth-first for the
// gestures that finish an equation and solve it. A root node is turned into a `Building`, and the
// search starts from such a `Building`. Both halves rest on the same exact rational arithmetic,
// and a coefficient that comes out empty ends that line of work instead of entering the queue. In
// the search, pieces are spent through a bit mask while the variable key stays available
// throughout.
Rational whole(std::int64_t n) { return Relation::rational(n); }
Rational minus(Rational a) { return Relation::multiply(a, whole(-1)); }

// The form read as times·x + plus; none when another variable is in it or it is empty.
std::optional<Linear> linear_of(const Form& f, std::int64_t var) {
  if (f.empty()) return std::nullopt;
  // Both coefficients start at zero so that an absent term reads as 0: a form holding just the
  // constant 7 becomes {0, 7}.
  Linear out{whole(0), whole(0)};
  for (const Term& t : f.terms) {
    // Variable number 0 marks the constant term, so a real unknown needs a nonzero number.
    if (t.var == 0)
      out.plus = t.coef;
    else if (t.var == var)
      out.times = t.coef;
    else
      return std::nullopt;
  }
  return out;
}

// a ∘ b for sides, or none where the result is not linear (x × x, anything ÷ x) or the
// law is not one of the four.
std::optional<Linear> applied(std::string_view law, Linear a, Linear b) {
  Linear out;
  if (law == "+") {
    out = {Relation::add(a.times, b.times), Relation::add(a.plus, b.plus)};
  } else if (law == "\u2212") {
    out = {Relation::add(a.times, minus(b.times)), Relation::add(a.plus, minus(b.plus))};
  } else if (law == "\u00d7") {
    if (!a.times.is_zero() && !b.times.is_zero()) return std::nullopt;
    // At least one side is constant here; it becomes the factor k and the other side is scaled. (x
    // + 3) × 2 gives k = 2 and {2, 6}; for 2 × 3, k is 2 and the result is {0, 6}.
    Rational k = a.times.is_zero() ? a.plus : b.plus;
    Linear f = a.times.is_zero() ? b : a;
    out = {Relation::multiply(f.times, k), Relation::multiply(f.plus, k)};
  } else if (law == "\u00f7") {
    // Only a nonzero constant can divide: (x + 2) ÷ 4 becomes {1/4, 1/2}.
    if (!b.times.is_zero() || b.plus.is_zero()) return std::nullopt;
    Rational k = Relation::inverse(b.plus);
    out = {Relation::multiply(a.times, k), Relation::multiply(a.plus, k)};
  } else {
    return std::nullopt;
  }
  if (out.times.empty() || out.plus.empty()) return std::nullopt;
  return out;
}

const Linear X{whole(1), whole(0)};
Linear constant(std::int64_t a) { return {whole(0), whole(a)}; }

// One state of the search: where the equation stands, the pieces used, the first move.
struct Step {
  Building at;
  // Bit i stands for pieces[i]; the variable key sets no bit and so can be played again.
  std::uint64_t used = 0;
  std::int64_t moves = 0;
  // Null only in the start state; every later state carries the move that left the start.
  Value first;
};

}  // namespace

std::int64_t unknown_of(const Value& keys, std::int64_t given) {
  std::int64_t var = 0;
  bool equal = false;
  for (std::int64_t i = 0; i < given; ++i) {
    const Value& k = keys.get(i);
    if (is_operator(k) && is_equality(k)) equal = true;
    // The first variable wins, but the loop runs on because the "=" key may stand after it.
    if (var == 0 && is_variable(k)) var = k.get("variable").as_int();
  }
  return equal ? var : 0;
}

bool builds_equation(const Value& node, std::int64_t var) {
  if (is_variable(node)) return node.get("variable").as_int() == var;
  if (is_operator(node)) return is_equality(node);
  for (const Value& p : node.get("parts").items())
    if (builds_equation(p.get("node"), var)) return true;
  return false;
}

std::optional<Building> building_of(const Model& m, const Value& node, std::int64_t var) {
  if (complete(node)) {
    // A finished node counts as a side only if it is a variable or a group without an equality
    // among its parts, and only if x is left in its form; 3 + 4 is no side.
    if (!is_variable(node) && !is_group(node)) return std::nullopt;
    for (const Value& p : node.get("parts").items())
      if (is_equality(p.get("node"))) return std::nullopt;
    std::optional<Linear> side = linear_of(symbolic_form(m, node), var);
    if (!side || side->times.is_zero()) return std::nullopt;
    return Building{Building::Phase::side, *side, ""};
  }
  // Half built: exactly one seam lacks an operand, and no seam takes that one as its own.
  const Value& inputs = node.get("inputs");
  const Value* waiting = nullptr;
  std::int64_t argument = 0;
  for (const Value& p : node.get("parts").items()) {
    const Value& part = p.get("node");
    if (!is_operator(part)) continue;
    const Value& args = inputs.get(node_id(part));
    // `inputs` maps a seam's id to its operand ids: two are complete, exactly one is the wait
    // looked for, and none, or a second waiting seam, rules the node out.
    if (args.size() == 2) continue;
    if (waiting || args.size() != 1) return std::nullopt;
    waiting = &part;
    argument = args.at(0).as_int();
  }
  if (!waiting) return std::nullopt;
  // A waiting seam that feeds another seam is refused, as in (x + _) × 2: filling it would not
  // complete the outermost operation.
  for (const MapEntry& e : inputs.entries())
    for (const Value& a : e.value.items())
      if (a.as_int() == node_id(*waiting)) return std::nullopt;
  Value side_node = semantic_expression(node, argument);
  if (side_node.size() == 0 || !complete(side_node)) return std::nullopt;
  std::optional<Linear> side = linear_of(symbolic_form(m, side_node), var);
  // Unlike a complete side, a waiting one may lack x: 7 waiting at "=" can still take the
  // variable.
  if (!side) return std::nullopt;
  return Building{Building::Phase::waiting, *side, symbol(*waiting)};
}

std::vector<Bound> ways_to_bind(const Building& from, const std::vector<std::int64_t>& pieces,
                                const std::vector<std::string>& laws) {
  std::vector<std::string> all = laws;
  if (std::find(all.begin(), all.end(), "+") == all.end()) all.push_back("+");
  // Only the first 16 pieces take part, which keeps the indices within the bit mask; with 20
  // pieces, the last four are ignored.
  const std::size_t count = std::min<std::size_t>(pieces.size(), 16);

  std::vector<Bound> found;
  // Keyed by value and pieces together, so one value reached with different pieces is reported
  // once for each set.
  std::set<std::tuple<std::int64_t, std::int64_t, std::uint64_t>> bound_seen;
  std::set<std::tuple<int, std::string, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                      std::uint64_t>>
      seen;
  std::deque<Step> frontier;
  auto enqueue = [&](const Step& from_step, Building at, std::uint64_t used, const Value& first) {
    Step next{std::move(at), used, from_step.moves + 1,
              from_step.first.is_empty() ? first : from_step.first};
    // Moves and first gesture stay out of the key: breadth-first order means the first arrival at
    // a state already has the fewest moves, so later ones can be dropped.
    auto key =
        std::make_tuple(int(next.at.phase), next.at.law, next.at.side.times.n, next.at.side.times.d,
                        next.at.side.plus.n, next.at.side.plus.d, next.used);
    if (seen.insert(key).second) frontier.push_back(std::move(next));
  };
  auto bind = [&](const Step& s, Rational v, std::uint64_t used, const Value& first) {
    if (v.empty() || !bound_seen.insert({v.n, v.d, used}).second) return;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < count; ++i)
      if (used & (std::uint64_t(1) << i)) which.push_back(i);
    found.push_back({v, s.moves + 1, std::move(which), s.first.is_empty() ? first : s.first});
  };
  auto piece = [&](std::size_t i) { return Value::list({Value(pieces[i])}); };
  const Value none = Value();

  frontier.push_back({from, 0, 0, Value()});
  // The bound is checked between states, so expanding one state may carry `seen` somewhat past it.
  while (!frontier.empty() && seen.size() < BIND_SEEN) {
    const Step s = std::move(frontier.front());
    frontier.pop_front();
    // A state at BIND_MOVES is not expanded, so the closing move, counted as s.moves + 1, never
    // exceeds the bound.
    if (s.moves >= BIND_MOVES) continue;
    const Linear side = s.at.side;
    for (std::size_t i = 0; i <= count; ++i) {
      // i == count: the variable key; otherwise piece i, when it is not used yet.
      const bool variable = i == count;
      if (!variable && (s.used & (std::uint64_t(1) << i))) continue;
      const std::uint64_t used = variable ? s.used : s.used | (std::uint64_t(1) << i);
      const Linear operand = variable ? X : constant(pieces[i]);
      const Value grasp = variable ? Value("") : piece(i);
      switch (s.at.phase) {
        case Building::Phase::none:
          if (variable) {
            enqueue(s, {Building::Phase::side, X, ""}, used,
                    Value::list({Value(""), Value("table")}));
            break;
          }
          // One gesture puts the variable beside a piece, so the piece 5 gives x + 5 in a single
          // move.
          if (std::optional<Linear> joined = applied("+", X, operand))
            enqueue(s, {Building::Phase::side, *joined, ""}, used,
                    Value::list({Value(""), Value("beside")}));
          // "+" is skipped because touching bodies already add; it needs no operator key.
          for (const std::string& law : all)
            if (law != "+")
              enqueue(s, {Building::Phase::waiting, operand, law}, used,
                      Value::list({Value(law), piece(i)}));
          enqueue(s, {Building::Phase::waiting, operand, "="}, used,
                  Value::list({Value("="), piece(i)}));
          break;
        case Building::Phase::side:
          if (std::optional<Linear> joined = applied("+", side, operand))
            enqueue(s, {Building::Phase::side, *joined, ""}, used,
                    Value::list({grasp, variable ? Value("beside") : none}));
          if (variable) {
            // Operator keys use no piece, so they are tried just once per state, on the variable's
            // turn, instead of again for every piece.
            for (const std::string& law : all)
              if (law != "+")
                enqueue(s, {Building::Phase::waiting, side, law}, used,
                        Value::list({Value(law), none}));
            enqueue(s, {Building::Phase::waiting, side, "="}, used,
                    Value::list({Value("="), none}));
          }
          break;
        case Building::Phase::waiting:
          if (s.at.law == "=") {
            // The other side: the variable against a known side, a piece against one with x.
            if (side.times.is_zero() != variable) break;
            // Everything moves to one side. With 7 waiting and x played, rest is {-1, 7} and x =
            // 7; with 2·x + 3 waiting and the piece 11, rest is {2, -8} and x = 4.
            Linear rest = variable
                              ? Linear{minus(whole(1)), side.plus}
                              : Linear{side.times, Relation::add(side.plus, minus(operand.plus))};
            // times·x + plus = 0.
            if (rest.times.is_zero() || rest.times.empty() || rest.plus.empty()) break;
            bind(s, Relation::multiply(minus(rest.plus), Relation::inverse(rest.times)), used,
                 Value::list({grasp, Value("hole")}));
            break;
          }
          // The waiting side is the left operand, so 12 at "−" takes x as 12 − x. A result without
          // x, such as 3 × 4, is not followed further.
          if (std::optional<Linear> made = applied(s.at.law, side, operand))
            if (!made->times.is_zero())
              enqueue(s, {Building::Phase::side, *made, ""}, used,
                      Value::list({grasp, Value("hole")}));
          break;
      }
    }
  }
  return found;
}

}  // namespace tabrilo
