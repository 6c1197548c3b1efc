// drawing_fixture.h: constructions built as the player builds them from the palette's
// values, and the view's fields, for the picture, drawing and benchmark code.
#pragma once

#include "model/toy_model.h"
#include "surface/drawing/render.h"

namespace tabrilo::drawing_fixture {

inline const Value PLUS = "+";
inline const Value TIMES = Value::list({"+", "+"});
inline const Value MINUS = Value::map({{"forward", "+"}, {"port", 0}});
inline const Value DIVIDE = Value::map({{"forward", TIMES}, {"port", 0}});
inline const Value EQUALS = "=";

// The palette's value n: fresh blocks in rows of five, or a value node.
inline Value number(std::int64_t n, Counter& c) { return value_node(Relation::rational(n), c); }

// a with b put against its right face (tops level) and one seam of `law` on that face:
// centres of touching blocks one cell apart, as a join leaves them.
inline Value beside(const Value& a, const Value& law, const Value& b, Counter& c) {
  Rect ra = stored_bounds(a), rb = stored_bounds(b);
  return join_graph(a, b, c, law, {ra.x + ra.w - rb.x, ra.y - rb.y}, {ra.x + ra.w, ra.y + 0.5});
}

// a with b put against its lower face (left edges level) and the seam on that face.
inline Value below(const Value& a, const Value& law, const Value& b, Counter& c) {
  Rect ra = stored_bounds(a), rb = stored_bounds(b);
  return join_graph(a, b, c, law, {ra.x - rb.x, ra.y + ra.h - rb.y}, {ra.x + 0.5, ra.y + ra.h});
}

inline Value block(Counter& c, Color color = VALUE_COLOR) {
  return Value::map({{"id", _next(c)}, {"color", color}});
}

// Loose blocks at these cells woven into one plain group.
inline Value woven_blocks(std::initializer_list<Vec2> cells, Counter& c) {
  Value list = Value::list();
  for (Vec2 p : cells) list.push(placed_node(block(c), p));
  return woven(list, _next(c), c);
}

// The view's fields for a board drawn at this scale around this origin.
inline Look look_at(double scale_px, Vec2 origin) {
  Look look;
  look.scale_px = scale_px;
  look.origin = origin;
  return look;
}

}  // namespace tabrilo::drawing_fixture
