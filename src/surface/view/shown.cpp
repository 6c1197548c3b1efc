// shown.cpp: the motion offsets of a board's bodies, found in one walk per root.
#include "surface/view/shown.h"

#include "model/nodes.h"

namespace tabrilo {

namespace {

void add(Vec2& to, Vec2 d) {
  to.x += d.x;
  to.y += d.y;
}

}  // namespace

bool Offsets::fits(const Value& roots, double scale_px, double wall, std::int64_t mono,
                   bool still) const {
  if (!built_ || !roots_.same_storage(roots) || scale_px_ != scale_px) return false;
  return !timed_ || still || (wall_ == wall && mono_ == mono);
}

void Offsets::build(const Value& roots, double scale_px, double wall, std::int64_t mono,
                    const MotionOf& motion) {
  clear();
  built_ = true;
  ++round_;
  roots_ = roots;
  scale_px_ = scale_px;
  wall_ = wall;
  mono_ = mono;
  for (const Value& r : roots.items()) {
    const Value& node = r.get("node");
    timed_ = timed_ || node.has("motion");
    std::int64_t id = node_id(node);
    // As a root is looked up by id, the first root of an id is the one found.
    if (id == 0 || by_root_.count(id) != 0) continue;
    Root& root = by_root_[id];
    root.own = motion(node);
    if (is_group(node)) walk(node, -1, root, motion);
  }
}

void Offsets::walk(const Value& group, std::int32_t up, Root& root, const MotionOf& motion) {
  std::int32_t step = std::int32_t(steps_.size());
  steps_.push_back(Step{motion(group), up});
  // In the order a search from the root meets them: a part, then what lies inside it,
  // then the next part; the first group found holding an id is the one kept.
  for (const Value& p : group.get("parts").items()) {
    const Value& part = p.get("node");
    timed_ = timed_ || part.has("motion");
    root.at.try_emplace(node_id(part), step);
    if (is_group(part)) walk(part, step, root, motion);
  }
}

Vec2 Offsets::of(std::int64_t root, const Value& node, const MotionOf& motion) const {
  auto r = root != 0 ? by_root_.find(root) : by_root_.end();
  if (r == by_root_.end()) return motion(node);
  std::int64_t id = node_id(node);
  if (id == root) return r->second.own;
  Vec2 out;
  add(out, motion(node));
  auto held = r->second.at.find(id);
  if (held == r->second.at.end()) return out;
  add_down(out, held->second);
  return out;
}

void Offsets::add_down(Vec2& out, std::int32_t step) const {
  // The groups from the root down, as the sum has always been taken.
  const Step& s = steps_[std::size_t(step)];
  if (s.up >= 0) add_down(out, s.up);
  add(out, s.offset);
}

void Offsets::clear() {
  built_ = false;
  roots_ = Value();
  timed_ = false;
  steps_.clear();
  by_root_.clear();
}

}  // namespace tabrilo
