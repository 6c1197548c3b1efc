// gesture_rules.cpp: the threshold, recording, pitch and key rules of a gesture.
#include <algorithm>
#include <cmath>

#include "admission/sharing.h"
#include "model/functions.h"
#include "model/nodes.h"
#include "surface/input/gestures.h"

namespace tabrilo {

// Pure rules that turn distances, times, modes and keys into the decisions a gesture needs,
// without touching the view's state.
double move_threshold(double scale_px) { return std::max(4.0, 0.1 * scale_px); }

bool left_press(Vec2 start, Vec2 p, double scale_px) {
  // Strictly greater: at a scale of 50 the threshold is 5, and a move of exactly 5 is still a tap.
  return std::hypot(p.x - start.x, p.y - start.y) > move_threshold(scale_px);
}

double recording_period(std::int64_t elapsed_ms) {
  return std::clamp(static_cast<double>(elapsed_ms) / 1000.0, REC_SHORTEST, REC_LONGEST);
}

SlotRange recording_slots(std::string_view mode, bool living) {
  if (mode == "sandbox") return {21, 29};
  if (living) return {0, 0};
  return {0, 19};
}

// The sign is ignored: 0 gives 1.0, both 9 and -9 about 1.37, and the cap of 2.0 is reached near
// 517.
double result_pitch(double q) { return std::clamp(1 + std::log(1 + std::abs(q)) * 0.16, 1.0, 2.0); }

bool acts_on_whole(const Value& key) {
  if (key.has("motion") || key.has("record") || key.has("stop") || is_transform(key)) return true;
  return is_group(key) && variables(key).size() > 0;
}

Value equality_operator() { return Value::map({{"id", 0}, {"law", "="}}); }

std::string share_text(const Value& key) { return encode_key(key); }

}  // namespace tabrilo
