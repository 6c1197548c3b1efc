// unknown.h: the unknown of an equation station: where the equation that binds it stands
// on the table, and the fewest moves that would bind it to each value the pieces allow.
//
// A side of an equation is read as a linear form in the unknown, times·x + plus. The moves
// counted are the gestures a player makes with the tray's variable and operator keys and
// the pieces: the variable alone on the table or beside a piece, an operator key on a
// piece or at the right end of a side, a piece or the variable into the hole of a seam.
//
// Sections: reading the table · the search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/relation.h"
#include "model/toy_model.h"
#include "value/value.h"

namespace tabrilo {

// ---- reading the table -------------------------------------------------------------

// times·x + plus.
struct Linear {
  Rational times, plus;
};

// How far the equation has come: nothing built yet, a side built (no seam waiting), or a
// side waiting at the seam of `law` ("=" or an operator) for its second operand.
struct Building {
  enum class Phase { none, side, waiting } phase = Phase::none;
  Linear side;
  std::string law;
};

// The variable number of the first variable key among the station's given keys, when an
// "=" key is given too; 0 when the station asks for no equation.
std::int64_t unknown_of(const Value& keys, std::int64_t given);
// Whether the node holds the variable `var` or an "=" seam anywhere.
bool builds_equation(const Value& node, std::int64_t var);
// What the root tells of the equation: a complete side, or a side waiting at the one
// seam that lacks its second operand; none when it is neither (a finished equation, a
// side that does not depend on x linearly, a hole elsewhere than at its last seam).
std::optional<Building> building_of(const Model& m, const Value& node, std::int64_t var);

// ---- the search --------------------------------------------------------------------

// One way to bind the unknown: its value, the moves, the pieces it uses (indices into the
// pieces given) and the worths [grasp, target] of its first move, as the candidate
// gestures name them ("" for the variable key, a symbol for an operator key, [n] for a
// piece, "hole", "beside", "table", null for a side that has no value yet).
struct Bound {
  Rational value;
  std::int64_t moves = 0;
  std::vector<std::size_t> used;
  Value first;
};

inline constexpr std::int64_t BIND_MOVES = 5;   // the longest way to bind that is tried
inline constexpr std::size_t BIND_SEEN = 4000;  // states of the search at most

// Every value the unknown can be bound to from `from` with the pieces and laws (tried
// with "+"), each by its fewest moves, in the order of the moves; breadth-first, bounded by
// BIND_MOVES and BIND_SEEN.
std::vector<Bound> ways_to_bind(const Building& from, const std::vector<std::int64_t>& pieces,
                                const std::vector<std::string>& laws);

}  // namespace tabrilo
