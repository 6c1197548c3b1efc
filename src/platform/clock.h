// clock.h: `Clock`, the game's time: wall-clock seconds, a monotonic millisecond counter
// and a one-shot timer that asks the shell for a redraw.
//
// Backends: native/ (the system clocks, used by the desktop and web shells), headless/
// (a fake clock that moves only when the driver says so).
#pragma once

#include <cstdint>

namespace tabrilo {

class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds since the Unix epoch (the time a motion's `epoch` is measured in).
  virtual double wall_seconds() const = 0;
  // Milliseconds since the program started; never goes back.
  virtual std::int64_t monotonic_ms() const = 0;
  // Asks for one redraw `seconds` from now, replacing any earlier request.
  virtual void schedule_redraw(double seconds) = 0;
};

}  // namespace tabrilo
