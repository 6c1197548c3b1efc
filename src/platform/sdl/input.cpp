/*
 * Each SDL event passes through `translate`, which answers a short list of ShellEvents, empty when
 * the view has nothing to hear. Presses leave state behind, in `mouse_down_` and in the finger
 * slots of `touches_`, so that later events of the same finger carry the same id. When the window
 * loses focus, is minimized or goes to the background, `cancel_all` turns that state into cancel
 * events and clears it. Key presses take their names from `key_name`.
 */
#include "platform/sdl/input.h"

#include <cctype>

namespace tabrilo::sdl {
namespace {

ShellEvent pointer(PointerPhase phase, int id, double x, double y) {
  ShellEvent e;
  e.kind = ShellEvent::Kind::pointer;
  e.phase = phase;
  e.id = id;
  e.point = {x, y};
  return e;
}

ShellEvent simple(ShellEvent::Kind kind) {
  ShellEvent e;
  e.kind = kind;
  return e;
}

}  // namespace

std::string key_name(SDL_Keycode code) {
  // In this range SDL's keycodes are the ASCII characters themselves, so 122 gives "z" and 43
  // gives "+". Space (32) and Delete (127) lie just outside it and are named by the switch.
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(std::tolower(code)));
  switch (code) {
    case SDLK_SPACE:
      return " ";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "Enter";
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_BACKSPACE:
      return "Backspace";
    case SDLK_DELETE:
      return "Delete";
    case SDLK_TAB:
      return "Tab";
    case SDLK_LEFT:
      return "ArrowLeft";
    case SDLK_RIGHT:
      return "ArrowRight";
    case SDLK_UP:
      return "ArrowUp";
    case SDLK_DOWN:
      return "ArrowDown";
    case SDLK_PAGEUP:
      return "PageUp";
    case SDLK_PAGEDOWN:
      return "PageDown";
    case SDLK_HOME:
      return "Home";
    case SDLK_END:
      return "End";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return "Control";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "Shift";
    case SDLK_LALT:
    case SDLK_RALT:
      return "Alt";
    case SDLK_LGUI:
    case SDLK_RGUI:
      return "Meta";
    default:
      break;
  }
  // SDL answers an empty string for a key it has no name for, and `translate` then drops the
  // press.
  const char* name = SDL_GetKeyName(code);
  return name ? std::string(name) : std::string();
}

int InputTranslator::touch_index(SDL_FingerID finger) const {
  for (size_t i = 0; i < touches_.size(); ++i) {
    if (touches_[i] && *touches_[i] == finger) return static_cast<int>(i);
  }
  return -1;
}

// Gives a new finger the lowest free slot. With slots 0 and 1 held and 0 lifted, the next finger
// gets 0 while the other keeps 1. A finger that already has a slot keeps it.
int InputTranslator::claim_touch(SDL_FingerID finger) {
  int known = touch_index(finger);
  if (known >= 0) return known;
  for (size_t i = 0; i < touches_.size(); ++i) {
    if (!touches_[i]) {
      touches_[i] = finger;
      return static_cast<int>(i);
    }
  }
  touches_.push_back(finger);
  return static_cast<int>(touches_.size()) - 1;
}

std::vector<ShellEvent> InputTranslator::cancel_all() {
  std::vector<ShellEvent> out;
  // Cancels carry the point (0, 0), which is a filler and not where the pointer was.
  if (mouse_down_) out.push_back(pointer(PointerPhase::cancel, MOUSE_ID, 0.0, 0.0));
  mouse_down_ = false;
  for (size_t i = 0; i < touches_.size(); ++i) {
    if (touches_[i]) out.push_back(pointer(PointerPhase::cancel, static_cast<int>(i), 0.0, 0.0));
  }
  // A finger still resting on the screen has no slot after this, so its later motion and release
  // are dropped until it is pressed again.
  touches_.clear();
  return out;
}

std::vector<ShellEvent> InputTranslator::translate(const SDL_Event& event, int window_width,
                                                   int window_height) {
  switch (event.type) {
    case SDL_QUIT:
      return {simple(ShellEvent::Kind::quit)};
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      return {simple(ShellEvent::Kind::redraw)};
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      return cancel_all();
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          return cancel_all();
        // A screen of another density gives the window a new drawable.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          ShellEvent e = simple(ShellEvent::Kind::resize);
          e.width = event.window.data1;
          e.height = event.window.data2;
          return {e};
        }
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          return {simple(ShellEvent::Kind::redraw)};
        default:
          return {};
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as synthesized mouse events; the finger events carry them.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
        return {};
      }
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      mouse_down_ = down;
      return {pointer(down ? PointerPhase::down : PointerPhase::up, MOUSE_ID, event.button.x,
                      event.button.y)};
    }
    case SDL_MOUSEMOTION:
      // Motion is passed on whether or not the button is held, so the view also gets hover moves.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return {};
      return {pointer(PointerPhase::move, MOUSE_ID, event.motion.x, event.motion.y)};
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // A touch at 0.25 across a window 800 points wide lands at x = 200.
      double x = event.tfinger.x * window_width;
      double y = event.tfinger.y * window_height;
      if (event.type == SDL_FINGERDOWN) {
        return {pointer(PointerPhase::down, claim_touch(event.tfinger.fingerId), x, y)};
      }
      int index = touch_index(event.tfinger.fingerId);
      // The finger has no slot, for instance because its press was cancelled, so the view is not
      // sent a move or release without a press.
      if (index < 0) return {};
      if (event.type == SDL_FINGERUP) {
        // The slot is emptied, not erased: erasing would shift the fingers after it down and
        // change their ids in mid-gesture.
        touches_[static_cast<size_t>(index)].reset();
        return {pointer(PointerPhase::up, index, x, y)};
      }
      return {pointer(PointerPhase::move, index, x, y)};
    }
    case SDL_KEYDOWN: {
      ShellEvent e = simple(ShellEvent::Kind::key);
      e.press.key = key_name(event.key.keysym.sym);
      Uint16 mod = event.key.keysym.mod;
      // Each KMOD mask used here covers the left and the right key, so either one sets the flag.
      e.press.ctrl = (mod & KMOD_CTRL) != 0;
      e.press.meta = (mod & KMOD_GUI) != 0;
      e.press.shift = (mod & KMOD_SHIFT) != 0;
      e.press.repeat = event.key.repeat != 0;
      if (e.press.key.empty()) return {};
      return {e};
    }
    default:
      return {};
  }
}

}  // namespace tabrilo::sdl
