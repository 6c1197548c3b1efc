// ways.cpp: the breadth-first search for a way to the wanted quantities, and its memo.
#include "surface/hints/search.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <vector>

#include "value/serialize.h"

namespace tabrilo {

namespace {

using Quantity = std::vector<std::int64_t>;

// One node of the breadth-first search: the quantities on the table and the steps that led there.
// Its order is kept as built; only the key in `seen_` is sorted.
struct State {
  std::vector<Quantity> quantities;
  // Set in the start state alone; states built by `combine` leave it empty, because the first step
  // uses the held value up.
  std::optional<Quantity> waiting;  // the value held at a seam, with `law`
  std::string law;
  std::vector<Value> way;
};

Quantity quantity_of(const Value& v) {
  Quantity out;
  for (const Value& x : v.items()) out.push_back(static_cast<std::int64_t>(x.as_number()));
  return out;
}

std::vector<Quantity> quantities_of(const Value& list) {
  std::vector<Quantity> out;
  for (const Value& q : list.items()) out.push_back(quantity_of(q));
  return out;
}

Value value_of(const Quantity& q) {
  Value out = Value::list();
  for (std::int64_t x : q) out.push(Value(x));
  return out;
}

// The closing "done" step keeps a goal that is already met apart from a failed search, which
// returns an empty list.
Value finished(std::vector<Value> way) {
  way.push_back(Value::list({Value("done")}));
  return Value::list(std::move(way));
}

// Every want matched by a distinct quantity.
bool meets(const std::vector<Quantity>& quantities, const std::vector<Quantity>& wants) {
  std::vector<bool> used(quantities.size(), false);
  for (const Quantity& w : wants) {
    bool found = false;
    for (std::size_t i = 0; i < quantities.size() && !found; ++i)
      if (!used[i] && quantities[i] == w) used[i] = found = true;
    if (!found) return false;
  }
  return true;
}

// The element-wise result, or none when the lengths differ, a division leaves a remainder
// or an element leaves lowest..SEARCH_VALUES.
std::optional<Quantity> combined(std::string_view law, const Quantity& a, const Quantity& b,
                                 std::int64_t lowest) {
  if (a.size() != b.size() || a.empty()) return std::nullopt;
  Quantity out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The test of b comes first, so the remainder is never taken by zero.
    if (law == "\u00f7" && (b[i] <= 0 || a[i] % b[i] != 0)) return std::nullopt;
    if (law == "^" && (a[i] < 1 || b[i] < 1)) return std::nullopt;
    out[i] = worked_out(law, a[i], b[i]);
    // This also turns away powers that `worked_out` stopped counting, as those come back as
    // SEARCH_VALUES + 1.
    if (out[i] < lowest || out[i] > SEARCH_VALUES) return std::nullopt;
  }
  return out;
}

// 1, or -SEARCH_VALUES when a want or a quantity at hand is 0 or below: only then are
// results of zero and below worth making.
std::int64_t lowest_of(const std::vector<Quantity>& wants, const std::vector<Quantity>& have,
                       const std::vector<Quantity>& supply) {
  for (const std::vector<Quantity>* list : {&wants, &have, &supply})
    for (const Quantity& q : *list)
      for (std::int64_t x : q)
        if (x <= 0) return -SEARCH_VALUES;
  return 1;
}

// Several equal bays filled at once: b counts the bays and a, under "×", or a ÷ b, under
// "÷", is what each of them wants (and one more bay wants what the division leaves).
bool shared_out(std::string_view law, const Quantity& a, const Quantity& b,
                const std::vector<Quantity>& wants) {
  // What a division leaves over fills one more bay: b bays of a ÷ b and one of the rest.
  if (law == "\u00f7" && a.size() == 1 && b.size() == 1 && b[0] > 0 && a[0] >= b[0] &&
      a[0] % b[0] != 0 && std::int64_t(wants.size()) == b[0] + 1) {
    // For example 7 ÷ 3 with four bays: dealt is 2, 2, 2 and then 1, which matches wants of 1, 2,
    // 2, 2 in any order once both are sorted.
    std::vector<std::int64_t> dealt(static_cast<std::size_t>(b[0]), a[0] / b[0]), wanted;
    dealt.push_back(a[0] % b[0]);
    // A want with several elements is left out here, so the lists differ in length and the
    // comparison fails.
    for (const Quantity& w : wants)
      if (w.size() == 1) wanted.push_back(w[0]);
    std::sort(dealt.begin(), dealt.end());
    std::sort(wanted.begin(), wanted.end());
    if (dealt == wanted) return true;
  }
  // From here b must be the number of bays: with four wants of [3], both 3 × 4 and 12 ÷ 4 are
  // accepted.
  if (wants.size() < 2 || b != Quantity{static_cast<std::int64_t>(wants.size())}) return false;
  bool times = law == "\u00d7", divided = law == "\u00f7";
  if (!times && !divided) return false;
  for (const Quantity& w : wants) {
    if (w.size() != a.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::int64_t each = times ? a[i] : a[i] / b[0];
      // A share of zero fills nothing, as when 2 ÷ 3 comes to 0.
      if (w[i] != each || each == 0) return false;
    }
  }
  return true;
}

class Search {
 public:
  Search(std::vector<Quantity> wants, std::vector<std::string> laws, std::vector<Quantity> supply)
      : wants_(std::move(wants)), laws_(std::move(laws)), supply_(std::move(supply)) {}

  // Good for one call per object, since `seen_` and `frontier_` are not reset. Returns the steps
  // ending in "done", or an empty list when the limits are reached or nothing is left to try.
  Value run(State start) {
    lowest_ = lowest_of(wants_, start.quantities, supply_);
    // The held value is an operand too, so zero or below there also widens the range.
    if (start.waiting) lowest_ = std::min(lowest_, lowest_of({}, {*start.waiting}, {}));
    bool from_supply = start.quantities.empty() && !start.waiting;
    remember(start.quantities);
    frontier_.push_back(std::move(start));
    // Elsewhere a supply quantity enters only as the second operand, so an empty table needs one
    // set down first. That step has an empty law and the quantity alone.
    if (from_supply)
      for (const Quantity& t : supply_) {
        State s;
        s.quantities = {t};
        s.way = {Value::list({Value(""), value_of(t)})};
        enqueue(std::move(s));
      }
    // The budget counts distinct sets of quantities remembered, not states taken from the queue.
    // First in, first out means states with fewer steps are expanded earlier.
    while (!frontier_.empty() && seen_.size() < SEARCH_SEEN) {
      State s = std::move(frontier_.front());
      frontier_.pop_front();
      // A state with a held value cannot finish, even if the table already meets the wants; the
      // value has to be used first.
      if (!s.waiting && meets(s.quantities, wants_)) return finished(std::move(s.way));
      // Checked after the goal, so a way of exactly SEARCH_STEPS steps still counts.
      if (s.way.size() >= SEARCH_STEPS) continue;
      // Splitting is tried only when there are neither laws nor supply, which is why a caller that
      // wants a split must ask without them.
      if (laws_.empty() && supply_.empty() && !s.waiting) splits(s);
      if (std::optional<Value> done = combinations(s)) return *done;
    }
    return Value::list();
  }

 private:
  // Sorts its own copy, so 2, 3 and 3, 2 are one key. Returns true only for a set not met before.
  bool remember(std::vector<Quantity> quantities) {
    std::sort(quantities.begin(), quantities.end());
    return seen_.insert(std::move(quantities)).second;
  }

  void enqueue(State s) {
    if (remember(s.quantities)) frontier_.push_back(std::move(s));
  }

  // Cuts each single-element quantity in two, keeping both parts side by side. A 3 gives 1, 2 and
  // then 2, 1; the second is dropped as already seen. A 1 cannot be cut.
  void splits(const State& s) {
    for (std::size_t i = 0; i < s.quantities.size(); ++i) {
      const Quantity& whole = s.quantities[i];
      if (whole.size() != 1) continue;
      for (std::int64_t cut = 1; cut < whole[0]; ++cut) {
        State next;
        next.quantities = s.quantities;
        next.quantities[i] = {cut};
        next.quantities.insert(next.quantities.begin() + std::ptrdiff_t(i) + 1, {whole[0] - cut});
        next.way = s.way;
        next.way.push_back(Value::list({Value("split"), value_of(whole), value_of({cut})}));
        enqueue(std::move(next));
      }
    }
  }

  // Tries one operand pair under every law; a sharing into the bays ends the search.
  std::optional<Value> combine(const State& s, const Quantity& a, const Quantity& b,
                               const std::vector<Quantity>& remaining) {
    // A held value is bound to the law it waits with; otherwise "+" is available besides the laws
    // given.
    std::vector<std::string> laws = s.waiting ? std::vector<std::string>{s.law} : laws_;
    if (!s.waiting) laws.push_back("+");
    for (const std::string& law : laws) {
      Value step = Value::list({Value(law), value_of(a), value_of(b)});
      if (shared_out(law, a, b, wants_)) {
        std::vector<Value> way = s.way;
        way.push_back(step);
        return finished(std::move(way));
      }
      std::optional<Quantity> made = combined(law, a, b, lowest_);
      if (!made) continue;
      State next;
      // `remaining` already lacks the operands taken from the table, so the result simply joins
      // it.
      next.quantities = remaining;
      next.quantities.push_back(*made);
      next.way = s.way;
      next.way.push_back(step);
      enqueue(std::move(next));
    }
    return std::nullopt;
  }

  // Pairs `a` with each other quantity on the table, then with each supply quantity.
  std::optional<Value> with_first(const State& s, const Quantity& a,
                                  const std::vector<Quantity>& rest) {
    for (std::size_t j = 0; j < rest.size(); ++j) {
      std::vector<Quantity> remaining = rest;
      remaining.erase(remaining.begin() + std::ptrdiff_t(j));
      if (std::optional<Value> done = combine(s, a, rest[j], remaining)) return done;
    }
    // `rest` is passed on whole and `supply_` is not reduced, so a supply quantity can be used
    // again in later steps.
    for (const Quantity& t : supply_)
      if (std::optional<Value> done = combine(s, a, t, rest)) return done;
    return std::nullopt;
  }

  // Each quantity takes its turn as first operand, because − and ÷ depend on the order. A held
  // value is always the first operand.
  std::optional<Value> combinations(const State& s) {
    if (s.waiting) return with_first(s, *s.waiting, s.quantities);
    for (std::size_t i = 0; i < s.quantities.size(); ++i) {
      std::vector<Quantity> rest = s.quantities;
      rest.erase(rest.begin() + std::ptrdiff_t(i));
      if (std::optional<Value> done = with_first(s, s.quantities[i], rest)) return done;
    }
    return std::nullopt;
  }

  std::vector<Quantity> wants_;
  std::vector<std::string> laws_;
  std::vector<Quantity> supply_;
  std::int64_t lowest_ = 1;
  std::deque<State> frontier_;
  std::set<std::vector<Quantity>> seen_;
};

}  // namespace

// Returns 0 for an unknown law and for a division that has no exact whole result; callers that
// must tell this from a true 0 have to check beforehand, as `combined` does for "÷".
std::int64_t worked_out(std::string_view law, std::int64_t a, std::int64_t b) {
  if (law == "\u00d7") return a * b;
  if (law == "\u2212") return a - b;
  if (law == "\u00f7") return b > 0 && a % b == 0 ? a / b : 0;
  if (law == "+") return a + b;
  if (law == "^") {
    // Powers of block material only; past the search's largest value it stops counting.
    if (a < 1 || b < 1) return 0;
    std::int64_t r = 1;
    // Stopping once r passes SEARCH_VALUES keeps a large exponent from multiplying on. For 2 ^ 3,
    // r runs 2, 4, 8.
    for (std::int64_t i = 0; i < b && r <= SEARCH_VALUES; ++i) r *= a;
    return std::min(r, SEARCH_VALUES + 1);
  }
  return 0;
}

Value look_ahead(const Value& have, const Value& wants, const Value& laws, const Value& held,
                 const Value& supply) {
  std::vector<std::string> symbols;
  for (const Value& l : laws.items()) symbols.emplace_back(l.as_string());
  State start;
  start.quantities = quantities_of(have);
  // `held` is either empty or a pair of quantity and law symbol; with any other size nothing is
  // waiting.
  if (held.size() == 2) {
    start.waiting = quantity_of(held.at(0));
    start.law = std::string(held.at(1).as_string());
  }
  Search search(quantities_of(wants), std::move(symbols), quantities_of(supply));
  return search.run(std::move(start));
}

// A hit in the older half is moved to the newer one, so questions still being asked survive the
// next turnover. Use the returned pointer before the memo changes again.
const Value* Ways::find(const std::string& question) {
  if (auto found = newer_.find(question); found != newer_.end()) return &found->second;
  auto old = older_.find(question);
  if (old == older_.end()) return nullptr;
  Value way = std::move(old->second);
  // Taken out before `keep`, which may replace `older_` and would leave the iterator dangling.
  older_.erase(old);
  keep(question, std::move(way));
  return &newer_.find(question)->second;
}

// When the newer half is full it becomes the older one, and what was in the older one is dropped.
// This bounds the memo without tracking the age of single entries.
void Ways::keep(std::string question, Value way) {
  if (newer_.size() >= WAYS_LIMIT / 2) {
    older_ = std::move(newer_);
    // A moved-from container has no guaranteed content, so it is emptied explicitly.
    newer_.clear();
  }
  newer_.insert_or_assign(std::move(question), std::move(way));
}

void Ways::clear() {
  newer_.clear();
  older_.clear();
}

Value way_to(Ways& ways, const Value& have, const Value& wants, const Value& laws,
             const Value& held, const Value& supply) {
  // All five arguments shape the answer, so all belong to the key. The order of `have` counts as
  // well: the same quantities listed differently are searched anew.
  std::string question = serialize(Value::list({have, wants, laws, held, supply}));
  if (const Value* found = ways.find(question)) return *found;
  Value way = look_ahead(have, wants, laws, held, supply);
  // Empty answers are kept too, so a search that failed is not repeated while its entry lasts.
  ways.keep(std::move(question), way);
  return way;
}

}  // namespace tabrilo
