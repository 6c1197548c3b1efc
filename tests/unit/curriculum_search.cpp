/*
 * Two bounded searches decide whether goals can be reached. For fill, each State is a sorted bag
 * of values; moves produces its successors through combined, solutions, cuts and tools, and fill
 * explores them breadth first, dropping any bag whose key it has already met. The symbols in
 * Powers::laws steer those moves, and board_laws works them out from operator keys by raising
 * seams until nothing new appears. For pass, the states are sequences of drops instead, each
 * replayed into a fresh Model and its rule tested against the tool.
 */
#include "curriculum_search.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "admission/tools.h"
#include "model/evaluation.h"
#include "model/functions.h"
#include "model/nodes.h"
#include "model/toy_model.h"
#include "platform/headless/fake_clock.h"

namespace tabrilo {

namespace {

constexpr std::int64_t LARGEST = 4096;  // values beyond this are not followed
constexpr std::int64_t FINEST = 64;     // nor fractions finer than this

Rational whole(std::int64_t n) { return Relation::rational(n); }
bool is_whole(Rational q) { return !q.empty() && q.d == 1; }
Rational negated(Rational q) { return Relation::multiply(q, whole(-1)); }

std::string text(Rational q) {
  if (q.d == 1) return std::to_string(q.n);
  return std::to_string(q.n) + "/" + std::to_string(q.d);
}

// What a value body of q is: blocks for a whole from 1 to 64, else a single body.
Stuff body_of(Rational q) {
  return is_whole(q) && q.n >= 1 && q.n <= SHOWN_AS_BLOCKS ? Stuff::built : Stuff::value;
}

// The value a seam of `law` makes of a and b, as evaluation makes it, or nothing.
std::optional<Item> combined(const std::string& law, Item a, Item b) {
  // One value body among the operands is enough to lose block material: the sum or product is then
  // classed by its number alone, and a power is refused.
  bool scalar = a.stuff == Stuff::value || b.stuff == Stuff::value;
  Rational v;
  if (law == "+") {
    v = Relation::add(a.value, b.value);
    if (v.empty()) return {};
    // Only this branch keeps a joined result cuttable. Blocks 3 + 2 make blocks 5, which moves can
    // later cut into 1 and 4; with a built operand the sum is built and stays whole.
    if (a.stuff == Stuff::blocks && b.stuff == Stuff::blocks) return Item{v, Stuff::blocks};
    return Item{v, scalar ? body_of(v) : Stuff::built};
  }
  if (law == "\u00d7") {
    v = Relation::multiply(a.value, b.value);
    if (v.empty()) return {};
    // Two block operands keep a product built up to BLOCK_LIMIT, even where body_of would already
    // call that number a value body.
    if (!scalar && is_whole(v) && v.n >= 1 && v.n <= BLOCK_LIMIT) return Item{v, Stuff::built};
    return Item{v, body_of(v)};
  }
  if (law == "^") {
    // Powers take block material only, and build at most BLOCK_LIMIT units.
    if (scalar || !is_whole(a.value) || !is_whole(b.value) || a.value.n < 1 || b.value.n < 1)
      return {};
    std::int64_t r = 1;
    // The limit is tested after every factor, so r stops growing as soon as it passes BLOCK_LIMIT.
    // 2 ^ 3 runs through 2, 4, 8.
    for (std::int64_t i = 0; i < b.value.n; ++i)
      if ((r *= a.value.n) > BLOCK_LIMIT) return {};
    return Item{whole(r), Stuff::built};
  }
  if (law == "\u2212") v = Relation::add(a.value, negated(b.value));
  if (law == "\u00f7") v = Relation::multiply(a.value, Relation::inverse(b.value));
  if (v.empty()) return {};
  // Differences and quotients never come out as blocks: 7 − 3 gives a built 4, while 3 − 7 gives
  // −4 and 1 ÷ 2 gives 1/2, both value bodies.
  return Item{v, body_of(v)};
}

// Emptiness is tested first, so a failed calculation is dropped here too. 1/64 is still followed,
// 1/65 is not.
bool followed(Rational q) {
  return !q.empty() && q.d <= FINEST && q.n <= LARGEST && q.n >= -LARGEST;
}

// Items must be sorted by item_less whenever key_of is taken, so that the same bag reached by
// different routes has one key.
struct State {
  std::vector<Item> items;
  std::optional<Rational> unknown;  // the value an equation bound the unknown to
  std::vector<std::string> steps;
};

// Numerators are compared first, so 1/2 comes before 2 but 3/2 comes after it. The order need not
// be numeric, only the same each time; including stuff makes ties interchangeable.
bool item_less(const Item& a, const Item& b) {
  return std::tie(a.value.n, a.value.d, a.stuff) < std::tie(b.value.n, b.value.d, b.stuff);
}

// Stuff belongs in the key because a 5 of blocks can be cut and a built 5 cannot. Steps are left
// out, so two routes to one bag count as the same state.
std::string key_of(const State& s) {
  std::ostringstream k;
  for (const Item& i : s.items) k << i.value.n << '/' << i.value.d << ':' << int(i.stuff) << ' ';
  if (s.unknown) k << "?=" << s.unknown->n << '/' << s.unknown->d;
  return k.str();
}

// Each item serves one want: wants 4 and 4 need two items worth 4. Spare items do no harm, and an
// empty list of wants is met at once.
bool meets(const State& s, const std::vector<Rational>& wants) {
  std::vector<bool> used(s.items.size(), false);
  for (Rational w : wants) {
    bool found = false;
    for (std::size_t i = 0; i < s.items.size() && !found; ++i)
      if (!used[i] && s.items[i].value == w) used[i] = found = true;
    if (!found) return false;
  }
  return true;
}

// The state with items i and j (j may be absent) taken out and `made` put in.
State after(const State& s, std::size_t i, std::optional<std::size_t> j, std::vector<Item> made,
            std::string step) {
  // Both i and j index the items of s, not of the new state, whose order changes with the sort
  // below.
  State t;
  for (std::size_t k = 0; k < s.items.size(); ++k)
    if (k != i && (!j || k != *j)) t.items.push_back(s.items[k]);
  for (const Item& m : made) t.items.push_back(m);
  std::sort(t.items.begin(), t.items.end(), item_less);
  t.unknown = s.unknown;
  t.steps = s.steps;
  t.steps.push_back(std::move(step));
  return t;
}

// The unknown u that an equation of a and b by one seam of `law` binds: u law a = b, or
// a law u = b.
std::vector<std::pair<Rational, std::string>> solutions(const std::string& law, Rational a,
                                                        Rational b) {
  // With a = 3 and b = 7, "+" binds 4, while "−" binds 10 from ? − 3 = 7 and −4 from 3 − ? = 7.
  // "^" binds nothing.
  std::vector<std::pair<Rational, std::string>> out;
  std::string as = text(a), bs = text(b);
  auto keep = [&](Rational u, std::string how) {
    if (followed(u)) out.emplace_back(u, std::move(how));
  };
  if (law == "+") keep(Relation::add(b, negated(a)), "? + " + as + " = " + bs);
  // With a zero factor the equation fixes no single unknown, so there is nothing to bind.
  if (law == "\u00d7" && !a.is_zero())
    keep(Relation::multiply(b, Relation::inverse(a)), "? \u00d7 " + as + " = " + bs);
  if (law == "\u2212") {
    keep(Relation::add(b, a), "? \u2212 " + as + " = " + bs);
    keep(Relation::add(a, negated(b)), as + " \u2212 ? = " + bs);
  }
  if (law == "\u00f7") {
    keep(Relation::multiply(b, a), "? \u00f7 " + as + " = " + bs);
    if (!b.is_zero()) keep(Relation::multiply(a, Relation::inverse(b)), as + " \u00f7 ? = " + bs);
  }
  return out;
}

std::vector<State> moves(const State& s, const Powers& p) {
  std::vector<State> out;
  const std::size_t n = s.items.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const Item &a = s.items[i], &b = s.items[j];
      for (const std::string& law : p.laws) {
        // Skipping one order halves the work for "+" and "×". The other laws need both, since 7 −
        // 3 and 3 − 7 differ.
        if ((law == "+" || law == "\u00d7") && i > j) continue;  // the same either way round
        std::optional<Item> made = combined(law, a, b);
        if (!made || !followed(made->value)) continue;
        out.push_back(
            after(s, i, j, {*made},
                  text(a.value) + " " + law + " " + text(b.value) + " = " + text(made->value)));
      }
      // An equation uses up both items and can bind only once per state. Both orders of the pair
      // matter here even for "+", as one item is the operand and the other the result.
      if (p.unknown && !s.unknown)
        for (const std::string& law : p.laws)
          for (auto& [u, how] : solutions(law, a.value, b.value)) {
            State t = after(s, i, j, {}, how + ": ? stands for " + text(u));
            t.unknown = u;
            out.push_back(std::move(t));
          }
    }
  for (std::size_t i = 0; i < n; ++i) {
    const Item& a = s.items[i];
    // Stopping at half avoids mirrored cuts: 5 gives 1 and 4, then 2 and 3. A single block gives
    // none.
    if (p.cut && a.stuff == Stuff::blocks && is_whole(a.value))
      for (std::int64_t k = 1; k <= a.value.n / 2; ++k)
        out.push_back(after(s, i, {},
                            {{whole(k), Stuff::blocks}, {whole(a.value.n - k), Stuff::blocks}},
                            "cut " + text(a.value) + " into " + std::to_string(k) + " and " +
                                std::to_string(a.value.n - k)));
    for (std::size_t t = 0; t < p.tools.size(); ++t) {
      std::optional<Rational> made = p.tools[t](a.value);
      if (!made || !followed(*made)) continue;
      out.push_back(after(
          s, i, {}, {{*made, body_of(*made)}},
          "tool " + std::to_string(t + 1) + " on " + text(a.value) + " gives " + text(*made)));
    }
    if (p.unknown && !s.unknown) {
      State t = after(s, i, {}, {}, "? = " + text(a.value));
      t.unknown = a.value;
      out.push_back(std::move(t));
      // Two copies of the unknown need a "+" seam between them. An item worth 5 binds 5/2 this
      // way.
      if (std::find(p.laws.begin(), p.laws.end(), "+") != p.laws.end()) {
        Rational half = Relation::multiply(a.value, Relation::rational(1, 2));
        State twice =
            after(s, i, {}, {}, "? + ? = " + text(a.value) + ": ? stands for " + text(half));
        twice.unknown = half;
        out.push_back(std::move(twice));
      }
    }
  }
  // This move takes nothing away, so it can be repeated for as many copies as the depth allows. A
  // copy is never blocks and so cannot be cut.
  if (s.unknown) {
    State t = s;
    t.items.push_back(
        {*s.unknown, body_of(*s.unknown) == Stuff::value ? Stuff::value : Stuff::built});
    std::sort(t.items.begin(), t.items.end(), item_less);
    t.steps.push_back("a copy of ? worth " + text(*s.unknown));
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace

Item piece_item(std::int64_t n) {
  return {whole(n), n >= 1 && n <= SHOWN_AS_BLOCKS ? Stuff::blocks : Stuff::value};
}

std::vector<std::string> board_laws(const std::vector<Value>& operator_keys, bool joining,
                                    bool stack, const std::string& without) {
  std::vector<Value> seams, keys;
  // Seams are compared by law alone, so keys with different ids but the same law count once.
  auto known = [&](const Value& op) {
    for (const Value& s : seams)
      if (s.get("law") == op.get("law")) return true;
    return false;
  };
  auto add = [&](const Value& op) {
    if (order(op.get("law")) > 3 || symbol(op) == without || known(op)) return false;
    seams.push_back(op);
    return true;
  };
  if (joining && without != "+") add(Value::map({{"id", 1}, {"law", "+"}}));
  for (const Value& k : operator_keys)
    if (!is_equality(k) && symbol(k) != without) {
      keys.push_back(k);
      add(k);
    }
  // Passes repeat until one adds nothing. From a "+" key, the "+" seam rises to "×" and that to
  // "^"; with "×" withheld, add refuses it and "^" is never reached.
  for (bool grew = stack; grew;) {
    grew = false;
    // add may append to seams during this loop, so it goes by index and rereads the size; an
    // iterator could be left dangling.
    for (std::size_t i = 0; i < seams.size(); ++i)
      for (const Value& k : keys) {
        Value raised = stacked(seams[i], k);
        if (raised.size() > 0 && add(raised)) grew = true;
      }
  }
  std::vector<std::string> out;
  for (const Value& s : seams) out.push_back(symbol(s));
  return out;
}

// Searching layer by layer means the way returned has the fewest moves. States at the last layer
// are tested but not expanded, and depth 0 tests only the starting pieces.
Found fill(const std::vector<Item>& pieces, const std::vector<Rational>& wants,
           const Powers& powers, int depth) {
  State start;
  start.items = pieces;
  std::sort(start.items.begin(), start.items.end(), item_less);
  std::set<std::string> seen{key_of(start)};
  std::vector<State> frontier{start};
  for (int d = 0; d <= depth && !frontier.empty(); ++d) {
    std::vector<State> next;
    for (const State& s : frontier) {
      if (meets(s, wants)) return {true, s.steps, Value()};
      if (d == depth) continue;
      for (State& t : moves(s, powers))
        if (seen.insert(key_of(t)).second) next.push_back(std::move(t));
    }
    frontier = std::move(next);
  }
  return {};
}

// Sequences grow by one operand a round, with or without an operator before it, so count measures
// operands, not drops. With 2 operands and 1 operator, and nothing barred or refused, the rounds
// try 2, 8 and 32 sequences.
Found pass(const Value& tool, const std::vector<Value>& operands,
           const std::vector<Value>& operators, int operands_max) {
  FakeClock clock;
  // Drops in order, each an index: operands below operands.size(), operators after.
  std::vector<std::vector<std::size_t>> layer{{}};
  for (int count = 1; count <= operands_max; ++count) {
    std::vector<std::vector<std::size_t>> grown;
    for (const auto& drops : layer) {
      std::vector<std::vector<std::size_t>> ways;
      if (drops.empty()) {
        for (std::size_t o = 0; o < operands.size(); ++o) ways.push_back({o});
      } else {
        for (std::size_t o = 0; o < operands.size(); ++o) {
          // A key that is a tool in itself replaces the rule: it only ever starts one.
          const Value& op = operands[o];
          if (!tool_kind(op).empty() && !is_variable(op) && !is_transform(op)) continue;
          auto plain = drops;  // two operands in a row join by "+"
          plain.push_back(o);
          ways.push_back(plain);
          for (std::size_t l = 0; l < operators.size(); ++l) {
            auto with = drops;
            with.push_back(operands.size() + l);
            with.push_back(o);
            ways.push_back(with);
          }
        }
      }
      for (auto& w : ways) {
        // Every sequence is replayed from its first drop in its own model, so no attempt sees
        // nodes left by another.
        Model model;
        Value tokens = Value::list();
        std::vector<std::string> steps;
        bool refused = false;
        for (std::size_t t : w) {
          // With 3 operands, index 2 is the last operand and index 3 the first operator.
          const Value& n = t < operands.size() ? operands[t] : operators[t - operands.size()];
          Value now = rule_with(model, n, tool, tokens, false);
          if (now.size() == 0) {
            refused = true;
            break;
          }
          tokens = now;
          steps.push_back(is_operator(n) ? symbol(n) : label(model, n));
        }
        // A refused sequence is not kept in grown, so nothing longer is built on it. One that is
        // accepted but fails the test is kept and extended.
        if (refused) continue;
        Counter counter{1000};
        Value definition = rule(model, tokens, counter, clock);
        if (evaluate_tool(model, tool, definition).get("passed").as_bool()) {
          std::string line = "into the machine:";
          for (const std::string& s : steps) line += " " + s;
          return {true, {line}, definition};
        }
        grown.push_back(std::move(w));
      }
    }
    layer = std::move(grown);
  }
  return {};
}

}  // namespace tabrilo
