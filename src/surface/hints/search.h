// ways.h: the hints' arithmetic search: from the quantities on the table (and a value
// waiting at a seam), a shortest list of steps that makes every wanted quantity, and the
// memo of its answers that lives as long as the program, within a bound.
//
// A quantity is a list of whole numbers: one for a station's piece, one per example for
// a function tool. A way is a list of steps: [law, a, b] combines a with b,
// ["split", whole, [cut]] splits a quantity, ["", t] starts from the supplied t,
// ["", none] turns pieces into shaped bays, and ["done"] ends every way. The empty list
// means that no way was found.
//
// Sections: constants · arithmetic · the search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "value/value.h"

namespace tabrilo {

// ---- constants ---------------------------------------------------------------------

// Bounds of one search: seen states, steps of a way, the largest value made.
inline constexpr std::size_t SEARCH_SEEN = 4000;
inline constexpr std::size_t SEARCH_STEPS = 5;
inline constexpr std::int64_t SEARCH_VALUES = 500;

// ---- arithmetic --------------------------------------------------------------------

// a·b, a − b, a ÷ b (only when b > 0 divides a, else 0), a + b, a ^ b (a, b ≥ 1, else 0;
// SEARCH_VALUES + 1 for any power past SEARCH_VALUES); 0 for any other law.
std::int64_t worked_out(std::string_view law, std::int64_t a, std::int64_t b);

// ---- the search --------------------------------------------------------------------

// The memo of `way_to`: the serialized question [have, wants, laws, held, supply] to its
// way. Owned by app/ and handed to every view. It holds at most WAYS_LIMIT answers, in
// two halves: answers go to the newer one, an answer found in the older one moves back
// to the newer, and when the newer half is full the older one, whose answers nobody
// asked for since, is dropped.
class Ways {
 public:
  static constexpr std::size_t WAYS_LIMIT = 4096;

  // The answer to `question`, or null; valid until the next `keep`.
  const Value* find(const std::string& question);
  void keep(std::string question, Value way);
  std::size_t size() const { return newer_.size() + older_.size(); }
  void clear();

 private:
  std::unordered_map<std::string, Value> newer_, older_;
};

// The way from `have` (a list of quantities) to `wants` using `laws` (symbols tried
// before "+"), with `held` either empty or [quantity, symbol] waiting for its second
// operand, and `supply` quantities usable any number of times. Memoized `look_ahead`.
Value way_to(Ways& ways, const Value& have, const Value& wants, const Value& laws,
             const Value& held = Value::list(), const Value& supply = Value::list());
// The breadth-first search itself, bounded by SEARCH_SEEN, SEARCH_STEPS and SEARCH_VALUES;
// results below 1 only when a want or a quantity at hand is 0 or below.
Value look_ahead(const Value& have, const Value& wants, const Value& laws, const Value& held,
                 const Value& supply);

}  // namespace tabrilo
