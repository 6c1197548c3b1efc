// fake_clock.h: `FakeClock`, the driver's clock: wall time starts at 1000000.0 s and the
// monotonic clock at 0 ms, and both move only in frames of 1/60 s when told to.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace tabrilo {

class FakeClock final : public Clock {
 public:
  static constexpr double START_WALL = 1000000.0;  // seconds
  static constexpr int FRAME_RATE = 60;            // frames per second

  double wall_seconds() const override { return START_WALL + elapsed(); }
  // Whole milliseconds elapsed, rounded down.
  std::int64_t monotonic_ms() const override { return frames_ * 1000 / FRAME_RATE; }
  void schedule_redraw(double seconds) override;

  // Moves both clocks on by one frame, or by `n`.
  void advance_frame() { ++frames_; }
  void advance_frames(std::int64_t n) { frames_ += n; }
  // Frames and seconds elapsed since the start.
  std::int64_t frames() const { return frames_; }
  double elapsed() const { return static_cast<double>(frames_) / FRAME_RATE; }
  // True once when the pending redraw has come due; clears it.
  bool take_due_redraw();
  bool redraw_pending() const { return due_.has_value(); }
  // Whole frames until the pending redraw comes due (0 when it is due); none without one.
  std::optional<std::int64_t> frames_until_due() const;

 private:
  std::int64_t frames_ = 0;
  std::optional<double> due_;  // elapsed seconds at which the redraw is due
};

}  // namespace tabrilo
