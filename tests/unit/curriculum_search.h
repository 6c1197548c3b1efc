// curriculum_search.h: what a station's pieces, keys and tools let a player make, searched
// exhaustively a few steps deep, so that the content checks can ask whether a station can
// be solved at all, and whether it still can with one of its ideas taken away.
//
// The train search works on the values of the pieces, each used once: two values are
// joined by a law the board offers, a construction of blocks is cut in two, a tool key
// acts on a value, an equation binds the unknown whose copies then stand for its value.
// A way has been found when every bay's wanted number is among the values. Copying a
// construction through the tray is left out: it would let "+" make any number.
//
// The machine search drops tokens (the variable, pieces, operator keys, turn keys) into
// the testing machine exactly as the admission takes them (`rule_with`) and tests the rule
// they build against the station's examples (`evaluate_tool`).
//
// Sections: values · powers · the searches.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/relation.h"
#include "value/value.h"

namespace tabrilo {

// ---- values ------------------------------------------------------------------------

// How a value stands on the board, which decides what can still be done to it.
enum class Stuff {
  blocks,  // unit blocks joined by "+": they can be cut apart anywhere
  built,   // a construction worth whole blocks that cuts back only into its operands (a
           // product, a difference, a bound unknown): powers still take it
  value,   // a single value body (zero, a negative, a fraction, a whole above 64)
};

struct Item {
  Rational value;
  Stuff stuff = Stuff::blocks;
};

// A piece of the stations file as the search holds it: a whole number from 1 to 64 is
// blocks, anything else a value body.
Item piece_item(std::int64_t n);

// ---- powers ------------------------------------------------------------------------

// A function key that acts on a value (an earned tool): the value it makes, if any.
using ValueTool = std::function<std::optional<Rational>(Rational)>;

struct Powers {
  std::vector<std::string> laws;  // what the board's seams can be: "+" (joining), "−",
                                  // "×", "÷", "^"
  bool cut = true;                // constructions of blocks can be cut apart
  bool unknown = false;           // "=" and a variable key: an equation binds the unknown
  std::vector<ValueTool> tools;   // keys that act on a value
};

// The symbols of the laws a board reaches from its seams and keys: joining gives "+"
// seams, each operator key gives its own, and a key dropped on a seam of the same kind
// raises it (`stacked`), up to order 3. A law in `without` is never reached (nor what
// only it would raise to); with `stack` false nothing is raised.
std::vector<std::string> board_laws(const std::vector<Value>& operator_keys, bool joining,
                                    bool stack, const std::string& without);

// ---- the searches ------------------------------------------------------------------

struct Found {
  bool found = false;
  std::vector<std::string> steps;  // the way, one step a line ("3 × 2 = 6", "cut 5 into 2 and 3")
  Value rule;                      // `pass`: the definition that passed
};

// Whether every wanted number can be among the values at once, within `depth` steps.
Found fill(const std::vector<Item>& pieces, const std::vector<Rational>& wants,
           const Powers& powers, int depth);

// Whether some sequence of at most `operands` operands (tokens other than operator keys),
// with operator keys between them, passes the tool's test in the machine. Operands are
// drawn again and again (the tray keeps its keys; a piece dropped in stays on the board).
Found pass(const Value& tool, const std::vector<Value>& operands,
           const std::vector<Value>& operators, int operands_max);

}  // namespace tabrilo
