// motion.cpp: how a construction's looping motion becomes a screen offset, and the
// per-frame update that counts the timers down, turns a hovered tray page and switches
// itself off once nothing animates.
#include <algorithm>
#include <cmath>

#include "surface/view/toy.h"

namespace tabrilo {

// ---- motion offsets ----------------------------------------------------------------

Vec2 Toy::motion_offset(const Value& n) const {
  const Value& m = n.get("motion");
  const Value& path = m.get("path");
  std::size_t count = path.size();
  if (!m.is_map() || count < 2) return {};
  double u = motion_phase(m, platform.clock->wall_seconds());
  if (!std::isfinite(u)) return {};
  if (u > 1) u = 2 - u;
  u = std::clamp(u, 0.0, 1.0);
  double f = u * double(count - 1);
  std::size_t i = std::min(std::size_t(std::floor(f)), count - 2);
  double t = f - double(i);
  const Value& a = path.at(i);
  const Value& b = path.at(i + 1);
  double x = a.at(0).as_number() + (b.at(0).as_number() - a.at(0).as_number()) * t;
  double y = a.at(1).as_number() + (b.at(1).as_number() - a.at(1).as_number()) * t;
  return {x * scale_px, y * scale_px};
}

Vec2 Toy::animated(const Value& g) const {
  auto add = [](Vec2& to, Vec2 d, double k = 1) {
    to.x += d.x * k;
    to.y += d.y * k;
  };
  Vec2 out;
  if (g.has("within")) {
    // Every world motion holds still at its resting place while the player grasps.
    if (grab.size() != 0) return {};
    add(out, motion_offset(g.get("node")));
    for (const Value& group : g.get("within").items()) {
      add(out, motion_offset(group));
      std::span<const Value> parts = group.get("parts").items();
      // A moving limb moves by half its offset and the rest of its whole by half the
      // other way, so the two move apart by the full offset.
      for (std::size_t i = 1; i < parts.size(); ++i) {
        const Value& limb = parts[i].get("node");
        if (limb.has("motion")) add(out, motion_offset(limb), -0.5);
      }
    }
    return out;
  }
  return animated(g.get("root").as_int(), g.get("node"));
}

Vec2 Toy::animated(std::int64_t root, const Value& node) const {
  return offsets().of(root, node, [this](const Value& n) { return motion_offset(n); });
}

const Offsets& Toy::offsets() const {
  const Model& m = model();
  if (still_ > 0 && offsets_.fits(m.roots, scale_px, 0, 0, true)) return offsets_;
  double wall = platform.clock->wall_seconds();
  std::int64_t mono = platform.clock->monotonic_ms();
  if (!offsets_.fits(m.roots, scale_px, wall, mono, still_ > 0))
    offsets_.build(m.roots, scale_px, wall, mono,
                   [this](const Value& n) { return motion_offset(n); });
  return offsets_;
}

const Placed& Toy::placed() const {
  Still still(*this);
  std::uint64_t round = offsets().round();
  bool grasped = grab.size() != 0;
  if (placed_.round == round && placed_.geometry.same_storage(geometry) &&
      placed_.origin.x == origin.x && placed_.origin.y == origin.y && placed_.grasped == grasped)
    return placed_;
  placed_.geometry = geometry;
  placed_.origin = origin;
  placed_.round = round;
  placed_.grasped = grasped;
  placed_.rects.clear();
  placed_.seams.clear();
  for (const Value& g : geometry.items()) {
    placed_.rects.push_back(rect(g));
    placed_.seams.push_back(g.get("seam").as_bool());
  }
  return placed_;
}

Toy::Still::Still(const Toy& view) : view_(view) {
  view_.offsets();  // taken at this instant, then kept
  ++view_.still_;
}

Toy::Still::~Still() { --view_.still_; }

bool Toy::anything_moving() const {
  for (const Value& r : model().roots.items())
    if (moving_in(r.get("node"))) return true;
  return false;
}

// ---- the per-frame update ----------------------------------------------------------

void Toy::start_frames() {
  if (frames_on) return;
  frames_on = true;
  last_frame_ms = platform.clock->monotonic_ms();
}

void Toy::moved() {
  if (!platform.clock) return;
  moved_at = platform.clock->monotonic_ms();
  // Gestures and mode changes reach only a view on screen, so the redraw is always due.
  platform.clock->schedule_redraw(STUCK + 0.1);
}

}  // namespace tabrilo
