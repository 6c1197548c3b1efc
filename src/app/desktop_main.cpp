// The desktop window: the game's view drawn with Cairo and shown through SDL2, with mouse,
// touch and keys turned into the view's calls, SDL2_mixer sound and the SDL clipboard.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/native/native_assets.h"
#include "platform/native/native_storage.h"
#include "platform/native/system_clock.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/clipboard.h"
#include "platform/sdl/input.h"
#include "platform/sdl/window.h"

namespace tabrilo {
namespace {

constexpr int FRAME_MS = 16;  // the per-frame update's pace while something animates

// The view lays out in the window's points; the canvas draws its drawable's pixels, so a
// high-density screen gets a sharper frame of the same layout. Answers whether anything
// changed (the frame must then be drawn again).
bool fit(const sdl::SdlWindow& window, CairoCanvas& canvas, View* view) {
  Vec2 points = window.points();
  int w = window.width(), h = window.height();
  if (w <= 0 || h <= 0) return false;
  if (points.x <= 0 || points.y <= 0) points = {double(w), double(h)};
  Vec2 was = canvas.size();
  if (w == canvas.width() && h == canvas.height() && points.x == was.x && points.y == was.y)
    return false;
  canvas.resize(points, w, h);
  if (view && (points.x != was.x || points.y != was.y)) view->resize(points);
  return true;
}

// Hands one translated event to the view; false when the window should close.
bool deliver(const sdl::ShellEvent& e, View& view, const sdl::SdlWindow& window,
             CairoCanvas& canvas, bool& redraw) {
  switch (e.kind) {
    case sdl::ShellEvent::Kind::quit:
      return false;
    case sdl::ShellEvent::Kind::pointer:
      view.pointing(e.phase, e.id, e.point);
      break;
    case sdl::ShellEvent::Kind::key:
      view.key(e.press);
      break;
    case sdl::ShellEvent::Kind::resize:
      fit(window, canvas, &view);
      redraw = true;
      break;
    case sdl::ShellEvent::Kind::redraw:
      redraw = true;
      break;
  }
  return true;
}

}  // namespace

int run_desktop(const GameOptions& options, const std::string& assets_dir,
                const ViewFactory& make_view) {
  // The window's class (X11) and app id (Wayland) are the desktop entry's id, so that the
  // desktop ties the window to the game's entry and icon. SDL reads them from the
  // environment, where a value already set wins.
  ::setenv("SDL_VIDEO_X11_WMCLASS", TABRILO_APP_ID, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", TABRILO_APP_ID, 0);
  SDL_SetHintWithPriority(SDL_HINT_APP_NAME, "Tabrilo", SDL_HINT_DEFAULT);
  // Touches arrive as finger events only; the view never sees them twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr,
                 "tabrilo: no display for the window (%s); `tabrilo --headless` runs "
                 "without one\n",
                 SDL_GetError());
    return 1;
  }
  int status = 0;
  {
    sdl::SdlWindow window("Tabrilo", options.width, options.height);
    if (!window.ok()) {
      std::fprintf(stderr, "tabrilo: could not open the window: %s\n", window.error().c_str());
      status = 1;
    } else {
      NativeAssets assets(assets_dir);
      NativeStorage storage(options.data_dir);
      SystemClock clock;
      sdl::SdlClipboard clipboard;
      sdl::SdlAudio audio(assets);
      if (!audio.open()) log_to_stderr("no sound: the audio device could not be opened");
      CairoCanvas canvas(assets, 1, 1);
      fit(window, canvas, nullptr);

      Platform platform;
      platform.storage = &storage;
      platform.clock = &clock;
      platform.assets = &assets;
      platform.clipboard = &clipboard;
      platform.audio = audio.open() ? &audio : nullptr;

      std::unique_ptr<View> view = make_view(platform);
      // A broken data file stops the game; make_view has said why.
      if (!view) status = 2;
      if (view) {
        view->resize(canvas.size());
        view->ready();
      }

      sdl::InputTranslator input;
      bool running = view != nullptr;
      bool redraw = true;
      Uint32 last_update = SDL_GetTicks();
      while (running) {
        int timeout = -1;
        if (view->wants_frames()) {
          timeout = std::max<int>(0, FRAME_MS - int(SDL_GetTicks() - last_update));
        } else if (auto due = clock.redraw_in_ms()) {
          timeout = int(std::min<std::int64_t>(*due, 60000));
        }
        if (redraw || view->wants_redraw()) timeout = 0;
        SDL_Event event;
        bool got =
            timeout < 0 ? SDL_WaitEvent(&event) != 0 : SDL_WaitEventTimeout(&event, timeout) != 0;
        while (got && running) {
          Vec2 points = canvas.size();
          for (const sdl::ShellEvent& e : input.translate(event, int(points.x), int(points.y))) {
            if (!deliver(e, *view, window, canvas, redraw)) running = false;
          }
          got = SDL_PollEvent(&event) != 0;
        }
        clipboard.deliver();
        if (clock.take_due_redraw()) redraw = true;
        if (view->wants_frames() && SDL_GetTicks() - last_update >= Uint32(FRAME_MS)) {
          last_update = SDL_GetTicks();
          view->update();
        } else if (!view->wants_frames()) {
          last_update = SDL_GetTicks();
        }
        // A move to a screen of another density changes the drawable without a resize.
        if (fit(window, canvas, view.get())) redraw = true;
        if (redraw || view->wants_redraw()) {
          redraw = false;
          canvas.clear({0, 0, 0, 1});
          view->draw(canvas);
          window.present(canvas.pixels(), canvas.width(), canvas.height(), canvas.stride());
        }
      }
      if (view) view->leave();
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace tabrilo
