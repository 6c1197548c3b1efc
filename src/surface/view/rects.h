// rects.h: the rectangle helpers every room of the play surface shares: containment,
// area, growing and the centre. Screen rectangles in pixels or table units alike.
#pragma once

#include "value/value.h"

namespace tabrilo {

// Whether p lies in r (edges included); a rectangle without area holds no point.
inline bool rect_contains(Rect r, Vec2 p) {
  return r.w > 0 && r.h > 0 && p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}
inline bool has_area(Rect r) { return r.w > 0 && r.h > 0; }
// r grown by `d` on every side (shrunk for a negative d).
inline Rect grown(Rect r, double d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }
inline Vec2 center_of(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

}  // namespace tabrilo
