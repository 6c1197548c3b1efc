// view.h: `View`, the one small surface through which a shell talks to the game's view.
//
// A shell (desktop window, web page, headless driver) builds a view with the `Platform`
// record, turns its platform's events into these calls and draws when asked. The real
// view is `Toy`; the demonstration view of demo.h offers the same surface. All calls come
// from the one main thread.
//
// Sections: input records · View.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "value/value.h"

namespace tabrilo {

// ---- input records -----------------------------------------------------------------

enum class PointerPhase { down, move, up, cancel };

// "down", "move", "up", "cancel"; nothing for anything else.
inline std::optional<PointerPhase> parse_phase(std::string_view s) {
  if (s == "down") return PointerPhase::down;
  if (s == "move") return PointerPhase::move;
  if (s == "up") return PointerPhase::up;
  if (s == "cancel") return PointerPhase::cancel;
  return std::nullopt;
}
inline std::string_view phase_name(PointerPhase p) {
  switch (p) {
    case PointerPhase::down:
      return "down";
    case PointerPhase::move:
      return "move";
    case PointerPhase::up:
      return "up";
    default:
      return "cancel";
  }
}

// Pointer ids: the mouse is MOUSE_ID, the keyboard hand KEYBOARD_ID; touches use their
// index (0, 1, ...).
inline constexpr int MOUSE_ID = -2;
inline constexpr int KEYBOARD_ID = -3;

struct KeyPress {
  std::string key;      // lower-case letter or digit ("z"), or a key name as the web
                        // names it ("Enter", "Escape", "ArrowLeft")
  bool ctrl = false;    // Control held
  bool shift = false;   // Shift held
  bool meta = false;    // Command (or the Windows key) held
  bool repeat = false;  // an automatic repeat of a held key
};

// Where a driver target lies on screen, or why it cannot be found.
struct Located {
  bool ok = false;
  Vec2 point;         // screen pixels
  std::string error;  // when not ok, e.g. "no such slot"
};

// ---- View --------------------------------------------------------------------------

class View {
 public:
  virtual ~View() = default;

  // The start-up steps that need the shell ready (sound, host relay, first layout); runs
  // once, after construction and a first resize.
  virtual void ready() = 0;
  // One pointer event at a screen point (pixels).
  virtual void pointing(PointerPhase phase, int id, Vec2 point) = 0;
  // One key press; true when the view consumed it.
  virtual bool key(const KeyPress& press) = 0;
  // The view's new size in pixels.
  virtual void resize(Vec2 size) = 0;
  // The per-frame update; the shell calls it once per frame while `wants_frames`.
  virtual void update() = 0;
  // Composes the whole frame from scratch.
  virtual void draw(Canvas& canvas) = 0;
  // Whether something changed since the last draw.
  virtual bool wants_redraw() const = 0;
  // Whether something animates, so the shell should keep calling `update`.
  virtual bool wants_frames() const = 0;
  // The view leaves the screen: releases the host relay and stops sound.
  virtual void leave() = 0;

  // For the automation driver: the state record (a map with the keys of the driver's
  // `state` answer) and the screen point of a target such as {"slot": 3} or
  // {"button": "home"}.
  virtual Value state() const = 0;
  // The buttons shown now under their driver names, {"playable", "buttons": {name: [x, y,
  // w, h]}}, read without the side effects of `state` (it hands over the sounds made).
  virtual Value labels() const { return Value::map(); }
  virtual Located locate(const Value& target) const = 0;
};

}  // namespace tabrilo
