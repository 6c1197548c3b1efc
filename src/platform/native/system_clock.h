// system_clock.h: `SystemClock`, the real clocks for the desktop and web shells, with the
// one-shot redraw timer that the shell polls each time round its loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace tabrilo {

class SystemClock final : public Clock {
 public:
  SystemClock() : start_(std::chrono::steady_clock::now()) {}

  double wall_seconds() const override;
  std::int64_t monotonic_ms() const override;
  void schedule_redraw(double seconds) override;

  // Milliseconds until the pending redraw is due (0 when overdue), or none.
  std::optional<std::int64_t> redraw_in_ms() const;
  // True once when the pending redraw has come due; clears it.
  bool take_due_redraw();

 private:
  std::chrono::steady_clock::time_point start_;
  std::optional<std::int64_t> due_ms_;  // on the monotonic clock
};

}  // namespace tabrilo
