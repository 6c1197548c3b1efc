// platform.h: `Platform`, everything the game needs from the outside world, gathered in
// one record that app/ builds for its shell and hands down to the view.
//
// The record holds non-owning pointers: app/ owns the backends and keeps them alive
// longer than every view it builds. A null member means the facility is absent (no Host
// outside the browser, no Audio on a headless display).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/storage.h"

namespace tabrilo {

// Writes one warning line to standard error (the browser console on the web).
inline void log_to_stderr(std::string_view message) {
  std::fprintf(stderr, "tabrilo: %.*s\n", static_cast<int>(message.size()), message.data());
}

struct Platform {
  Storage* storage = nullptr;      // the per-user data directory
  Clock* clock = nullptr;          // wall, monotonic, the redraw timer
  Assets* assets = nullptr;        // the game's read-only files
  Clipboard* clipboard = nullptr;  // plain text clipboard
  // The view creates its sound players exactly when this is set: null on a headless
  // display, except under the driver's `--audio record`, which sets a recording backend.
  Audio* audio = nullptr;
  Host* host = nullptr;   // null outside the browser
  bool browser = false;   // the game runs in a web page
  bool headless = false;  // no display (the driver); no sound players then
  // Warnings ("Could not save Tabrilo progress"); never standard output.
  std::function<void(std::string_view)> log = log_to_stderr;

  void warn(std::string_view message) const {
    if (log) log(message);
  }
};

}  // namespace tabrilo
