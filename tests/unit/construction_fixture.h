// construction_fixture.h: small constructions made the way the player makes them, for
// the evaluation, equality and function tests.
#pragma once

#include "model/equalities.h"
#include "model/evaluation.h"
#include "model/functions.h"
#include "model/toy_model.h"

namespace tabrilo::fixture {

inline const Value PLUS = "+";
inline const Value TIMES = Value::list({"+", "+"});
inline const Value POWER = Value::list({Value::list({"+", "+"}), "+"});
inline const Value ARROW = Value::list({POWER, "+"});  // order 4
inline const Value MINUS = Value::map({{"forward", "+"}, {"port", 0}});
inline const Value DIVIDE = Value::map({{"forward", TIMES}, {"port", 0}});
inline const Value EQUALS = "=";

inline const Color RED{1, 0, 0, 1};
inline const Color BLUE{0, 0, 1, 1};

inline Value block(Counter& c, Color color = VALUE_COLOR) {
  return Value::map({{"id", _next(c)}, {"color", color}});
}

// n blocks of one colour laid out as the builders lay them (rows of five).
inline Value blocks(std::int64_t n, Counter& c, Color color = VALUE_COLOR) {
  return repeated(block(c, color), n, c);
}

inline Value seam(const Value& law, Counter& c) {
  return Value::map({{"id", _next(c)}, {"law", law}});
}

inline Value variable(Counter& c) {
  std::int64_t id = _next(c);
  return Value::map({{"id", id}, {"variable", id}});
}

// A variable block with a given number (a twin of the variable of that number).
inline Value variable_numbered(std::int64_t number, Counter& c) {
  return Value::map({{"id", _next(c)}, {"variable", number}});
}

inline Value value_of(Rational q, Counter& c) {
  return Value::map({{"id", _next(c)}, {"color", VALUE_COLOR}, {"measure", Relation::to_value(q)}});
}

// a and b side by side, tops level, joined by one seam of this law: a dropped next to b.
inline Value joined_by(const Value& a, const Value& law, const Value& b, Counter& c) {
  Rect ra = stored_bounds(a), rb = stored_bounds(b);
  double right = ra.x + ra.w;
  return join_graph(a, b, c, law, Vec2{right + 1.0 / 3 - rb.x, ra.y - rb.y},
                    Vec2{right + 1.0 / 6, ra.y + 0.5});
}

inline void place(Model& m, const Value& node, Vec2 at = {}) {
  m.roots.push(placed_node(node, at));
}

// The node of the one direct part with this id.
inline Value part(const Value& group, std::int64_t id) {
  return by_id(group.get("parts"), id).get("node");
}

inline std::int64_t count_operators(const Value& group) {
  std::int64_t n = 0;
  for (const Value& p : group.get("parts").items()) n += is_operator(p.get("node")) ? 1 : 0;
  return n;
}

}  // namespace tabrilo::fixture
