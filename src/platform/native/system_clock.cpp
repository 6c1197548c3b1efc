/*
 * Reads the system's wall and steady clocks, and holds one pending redraw as a due time on the
 * steady clock, so changing the wall time cannot shift it.
 */
#include "platform/native/system_clock.h"

#include <algorithm>
#include <cmath>

namespace tabrilo {

double SystemClock::wall_seconds() const {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since).count();
}

std::int64_t SystemClock::monotonic_ms() const {
  auto since = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

void SystemClock::schedule_redraw(double seconds) {
  if (!std::isfinite(seconds)) return;
  // Rounded up, so 0.0001 s becomes 1 ms, not 0; a new request replaces the pending one.
  due_ms_ = monotonic_ms() + static_cast<std::int64_t>(std::ceil(std::max(0.0, seconds) * 1000));
}

std::optional<std::int64_t> SystemClock::redraw_in_ms() const {
  if (!due_ms_) return std::nullopt;
  return std::max<std::int64_t>(0, *due_ms_ - monotonic_ms());
}

bool SystemClock::take_due_redraw() {
  if (!due_ms_ || monotonic_ms() < *due_ms_) return false;
  due_ms_.reset();
  return true;
}

}  // namespace tabrilo
