// Turns SDL's events into the few calls a shell makes on the view: pointer events with the
// game's ids (mouse -2, touches by index), key presses, resizes, redraw requests and quit.
//
//   ShellEvent      one translated event (plain data)
//   InputTranslator remembers which pointers are down, so focus loss can cancel them
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "surface/view/view.h"

namespace tabrilo::sdl {

struct ShellEvent {
  enum class Kind { pointer, key, resize, redraw, quit };
  Kind kind = Kind::redraw;
  PointerPhase phase = PointerPhase::move;  // pointer
  int id = 0;                               // pointer: MOUSE_ID or the touch index
  Vec2 point;                               // pointer: window points
  KeyPress press;                           // key
  int width = 0;                            // resize: new window size in points
  int height = 0;
};

class InputTranslator {
 public:
  // The events the view should see for one SDL event, in order (often none). The window
  // size in points turns touch positions, which SDL gives as fractions, into points, where
  // mouse positions already are.
  std::vector<ShellEvent> translate(const SDL_Event& event, int window_width, int window_height);

 private:
  std::vector<ShellEvent> cancel_all();
  int touch_index(SDL_FingerID finger) const;  // -1 when unknown
  int claim_touch(SDL_FingerID finger);

  bool mouse_down_ = false;
  std::vector<std::optional<SDL_FingerID>> touches_;  // index = the game's touch id
};

// The key's name as the game knows it: a lower-case letter, digit or sign ("z", "+", " "),
// or the name the web gives the key ("Enter", "Escape", "ArrowLeft").
std::string key_name(SDL_Keycode code);

}  // namespace tabrilo::sdl
