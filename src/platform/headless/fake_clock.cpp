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

}  // namespace tabrilo
