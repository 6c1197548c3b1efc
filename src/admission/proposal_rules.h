// proposal_rules.h: what the parts of the decision list share (internal to the proposal).
//
// The list is split by what the gesture is: taps, drags of a key or a held value, and drags
// of a board body. Each part answers a plan, or nothing when none of its rules matched so
// that the next part may try.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "admission/plan.h"
#include "value/value.h"

namespace tabrilo {

// The pointer of one proposal.
struct Pointer {
  std::int64_t slot = -1;  // tray slot under the pointer, or -1
  const Value& g;          // `Body` record under the pointer, or empty
  Vec2 at;                 // pointer in table units
  bool on_board = false;
  bool tap = false;
};

// ---- the parts of the list ---------------------------------------------------------

// Rules for a tap: always decide.
Value tapped(Working& w, const Pointer& p, const Value& n);
// Rules for a drag or drop of a stroke, a key, a held value or a frame; nothing when the
// gesture is a board body that these rules leave alone.
std::optional<Value> key_dropped(Working& w, const Pointer& p, const Value& n);
// Rules for a dragged board body.
Value body_dragged(Working& w, const Pointer& p);

// ---- context readers ---------------------------------------------------------------

inline Rect area_of(const Working& w) { return w.context.get("area").as_rect(); }
inline bool in_sandbox(const Working& w) { return w.screen_mode == "sandbox"; }
// A challenge station (an authored one included): any playable mode that is none of the
// others.
bool in_station(const Working& w);
// Some goal of the station is a shaped bay.
bool shaped_bay(const Working& w);
// The slot the gesture started on, or -1.
std::int64_t source_slot(const Working& w);
// The root the gesture carries: the grabbed body's, else the group result's or frame's.
std::int64_t held_root(const Working& w);
// A copy of the model's folded map.
Value folded_copy(const Working& w);

// ---- small geometry ----------------------------------------------------------------

inline Vec2 plus(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 minus(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline bool inside(Rect r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace tabrilo
