#include "platform/headless/fake_clock.h"

#include <algorithm>
#include <cmath>

namespace tabrilo {

void FakeClock::schedule_redraw(double seconds) {
  if (!std::isfinite(seconds)) return;
  due_ = elapsed() + std::max(0.0, seconds);
}

bool FakeClock::take_due_redraw() {
  // A small tolerance keeps a timer of exactly N frames from slipping one frame on
  // rounding.
  if (!due_ || elapsed() + 1e-9 < *due_) return false;
  due_.reset();
  return true;
}

std::optional<std::int64_t> FakeClock::frames_until_due() const {
  if (!due_) return std::nullopt;
  double frames = std::ceil((*due_ - elapsed() - 1e-9) * FRAME_RATE);
  return frames > 0 ? static_cast<std::int64_t>(frames) : 0;
}

}  // namespace tabrilo
