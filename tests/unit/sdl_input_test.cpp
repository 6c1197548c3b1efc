/*
 * Feeds hand-built SDL events to an InputTranslator and compares the shell events it returns as
 * one short string. The builders fill only the event fields a case needs, and the returned list is
 * flattened to text so that a whole result can be checked in one comparison. Each test makes its
 * own translator, because it remembers between calls which pointers are down; the order of calls
 * inside a test therefore matters. The 800 by 600 passed along is the size that finger positions
 * are scaled to.
 */
#include <gtest/gtest.h>

#include "platform/sdl/input.h"

namespace tabrilo::sdl {
namespace {

// A `which` of SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch; the default 0
// stands for an ordinary mouse.
SDL_Event mouse_button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// Here x and y are fractions of the window, as SDL reports touches, while the mouse builders take
// pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// For a size change, a and b are the new width and height; the other window events used here leave
// them at 0.
SDL_Event window_event(Uint8 what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

SDL_Event key(SDL_Keycode sym, Uint16 mod, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Events are joined with single spaces, and an empty list gives "", which is how the tests state
// that an event was ignored.
std::string describe(const std::vector<ShellEvent>& events) {
  std::string out;
  for (const ShellEvent& e : events) {
    if (!out.empty()) out += " ";
    if (e.kind == ShellEvent::Kind::pointer) {
      // The int casts drop fractions instead of rounding, so a position just under a whole pixel
      // would print one lower.
      out += std::string(phase_name(e.phase)) + ":" + std::to_string(e.id) + "@" +
             std::to_string(int(e.point.x)) + "," + std::to_string(int(e.point.y));
    } else if (e.kind == ShellEvent::Kind::resize) {
      out += "resize:" + std::to_string(e.width) + "x" + std::to_string(e.height);
    } else if (e.kind == ShellEvent::Kind::key) {
      // Modifiers are appended in this fixed order whatever the bits in the event, so expected
      // strings must follow it.
      out += "key:" + e.press.key + (e.press.ctrl ? "+ctrl" : "") + (e.press.meta ? "+meta" : "") +
             (e.press.shift ? "+shift" : "") + (e.press.repeat ? "+repeat" : "");
    } else if (e.kind == ShellEvent::Kind::quit) {
      out += "quit";
    } else {
      // Reached by any kind not tested above, so a newly added kind would also print as "redraw"
      // until it gets its own branch.
      out += "redraw";
    }
  }
  return out;
}

TEST(SdlInput, LeftMouseIsPointerMinusTwoAndOtherButtonsAreIgnored) {
  InputTranslator t;
  EXPECT_EQ(
      describe(t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), 800, 600)),
      "down:-2@10,20");
  EXPECT_EQ(describe(t.translate(mouse_motion(15, 25), 800, 600)), "move:-2@15,25");
  EXPECT_EQ(
      describe(t.translate(mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 16, 26), 800, 600)),
      "up:-2@16,26");
  EXPECT_EQ(
      describe(t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1), 800, 600)),
      "");
}

// Without this filter one touch would be reported twice, once as a finger and once as the left
// mouse button.
TEST(SdlInput, MouseEventsSynthesizedFromTouchesAreIgnored) {
  InputTranslator t;
  EXPECT_EQ(
      describe(t.translate(
          mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID), 800, 600)),
      "");
  EXPECT_EQ(describe(t.translate(mouse_motion(6, 6, SDL_TOUCH_MOUSEID), 800, 600)), "");
}

TEST(SdlInput, TouchesGetTheLowestFreeIndexAndPixelPositions) {
  InputTranslator t;
  EXPECT_EQ(describe(t.translate(finger(SDL_FINGERDOWN, 901, 0.5f, 0.25f), 800, 600)),
            "down:0@400,150");
  EXPECT_EQ(describe(t.translate(finger(SDL_FINGERDOWN, 902, 0.1f, 0.1f), 800, 600)),
            "down:1@80,60");
  // The finger keeps the index it got on going down, and its position is scaled per axis: 0.2 *
  // 800 = 160 and 0.1 * 600 = 60.
  EXPECT_EQ(describe(t.translate(finger(SDL_FINGERMOTION, 902, 0.2f, 0.1f), 800, 600)),
            "move:1@160,60");
  EXPECT_EQ(describe(t.translate(finger(SDL_FINGERUP, 901, 0.5f, 0.5f), 800, 600)), "up:0@400,300");
  // Index 0 is free again while the second finger still holds index 1.
  EXPECT_EQ(describe(t.translate(finger(SDL_FINGERDOWN, 903, 0.0f, 0.0f), 800, 600)), "down:0@0,0");
  // A finger never seen going down is not reported.
  EXPECT_EQ(describe(t.translate(finger(SDL_FINGERMOTION, 999, 0.3f, 0.3f), 800, 600)), "");
}

TEST(SdlInput, FocusLossAndPauseCancelEveryPointerStillDown) {
  InputTranslator t;
  t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1), 800, 600);
  t.translate(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), 800, 600);
  t.translate(finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f), 800, 600);
  // Finger 7 held index 0 and finger 8 index 1, so after this release only the mouse and index 1
  // are left to cancel.
  t.translate(finger(SDL_FINGERUP, 7, 0.5f, 0.5f), 800, 600);
  EXPECT_EQ(describe(t.translate(window_event(SDL_WINDOWEVENT_FOCUS_LOST), 800, 600)),
            "cancel:-2@0,0 cancel:1@0,0");
  // The first loss already forgot the pointers, so a second one has nothing to cancel.
  EXPECT_EQ(describe(t.translate(window_event(SDL_WINDOWEVENT_FOCUS_LOST), 800, 600)), "");

  // The cancel also freed index 1, and index 0 was free before, so this finger gets 0.
  t.translate(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), 800, 600);
  SDL_Event pause{};
  pause.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_EQ(describe(t.translate(pause, 800, 600)), "cancel:0@0,0");
  // After the cancel the finger's release is no longer reported.
  EXPECT_EQ(describe(t.translate(finger(SDL_FINGERUP, 9, 0.5f, 0.5f), 800, 600)), "");
}

TEST(SdlInput, KeysWindowAndQuit) {
  InputTranslator t;
  EXPECT_EQ(describe(t.translate(key(SDLK_z, KMOD_LCTRL), 800, 600)), "key:z+ctrl");
  EXPECT_EQ(describe(t.translate(key(SDLK_z, KMOD_LGUI | KMOD_RSHIFT), 800, 600)),
            "key:z+meta+shift");
  EXPECT_EQ(describe(t.translate(key(SDLK_y, KMOD_NONE, true), 800, 600)), "key:y+repeat");
  EXPECT_EQ(describe(t.translate(key(SDLK_ESCAPE, KMOD_NONE), 800, 600)), "key:Escape");
  // The reported size comes from the event's own data, not from the 800 by 600 passed in.
  EXPECT_EQ(describe(t.translate(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 700), 800, 600)),
            "resize:1024x700");
  EXPECT_EQ(describe(t.translate(window_event(SDL_WINDOWEVENT_EXPOSED), 800, 600)), "redraw");
  SDL_Event reset{};
  reset.type = SDL_RENDER_TARGETS_RESET;
  EXPECT_EQ(describe(t.translate(reset, 800, 600)), "redraw");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(describe(t.translate(quit, 800, 600)), "quit");
}

}  // namespace
}  // namespace tabrilo::sdl
