// apart.cpp: keeping the world's things apart. A moving block claims the whole box its
// motions sweep (the view moves it along the path offsets of its own motion and of the
// groups around it, a moving limb by half and the rest of its whole by half the other
// way); two things are apart when no block of one can meet a block of the other.
#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "living/living.h"
#include "living/support.h"

namespace tabrilo {

using namespace living;

namespace {

// The positions a block can take, as ranges on both axes.
struct Sweep {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Adds k times the box of the node's motion path (nothing without a path to move along).
void add_motion(Sweep& s, const Value& n, double k) {
  const Value& path = n.get("motion").get("path");
  if (path.size() < 2) return;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (const Value& p : path.items()) {
    double x = p.at(0).as_number() * k, y = p.at(1).as_number() * k;
    x0 = first ? x : std::min(x0, x);
    x1 = first ? x : std::max(x1, x);
    y0 = first ? y : std::min(y0, y);
    y1 = first ? y : std::max(y1, y);
    first = false;
  }
  s.x0 += x0, s.x1 += x1, s.y0 += y0, s.y1 += y1;
}

// Every block of a thing with the box of positions it sweeps. A limb's motion counts once
// for its blocks, at the half its own motion and its whole's share leave.
std::vector<Sweep> swept(const Value& thing) {
  std::vector<Sweep> out;
  std::vector<std::pair<const Value*, double>> shares;
  auto share = [&](const Value& n, double k) {
    if (!n.has("motion")) return;
    for (auto& [m, total] : shares)
      if (node_id(*m) == node_id(n)) {
        total += k;
        return;
      }
    shares.emplace_back(&n, k);
  };
  Value all = blocks(node_of(thing), pos_of(thing));
  for (const Value& b : all.items()) {
    shares.clear();
    share(node_of(b), 1);
    for (const Value& group : b.get("within").items()) {
      share(group, 1);
      std::span<const Value> parts = group.get("parts").items();
      for (std::size_t i = 1; i < parts.size(); ++i) share(node_of(parts[i]), -0.5);
    }
    Vec2 p = pos_of(b);
    Sweep s{p.x, p.x, p.y, p.y};
    for (const auto& [m, k] : shares) add_motion(s, *m, k);
    out.push_back(s);
  }
  return out;
}

bool meet(const Sweep& a, const Sweep& b) {
  return a.x0 - b.x1 < OVERLAP && b.x0 - a.x1 < OVERLAP && a.y0 - b.y1 < OVERLAP &&
         b.y0 - a.y1 < OVERLAP;
}

bool apart_sweeps(const std::vector<Sweep>& a, const std::vector<Sweep>& b) {
  for (const Sweep& s : a)
    for (const Sweep& t : b)
      if (meet(s, t)) return false;
  return true;
}

}  // namespace

bool Living::apart(const Value& a, const Value& b) { return apart_sweeps(swept(a), swept(b)); }

bool Living::crowded(const Value& before, const Value& after) {
  std::vector<std::int64_t> ids;
  std::vector<std::vector<Sweep>> sweeps;
  for (const Value& t : after.items()) {
    ids.push_back(node_id(node_of(t)));
    sweeps.push_back(swept(t));
  }
  auto earlier = [&](std::int64_t id) -> const Value* {
    for (const Value& t : before.items())
      if (node_id(node_of(t)) == id) return &t;
    return nullptr;
  };
  for (std::size_t i = 0; i < sweeps.size(); ++i)
    for (std::size_t j = i + 1; j < sweeps.size(); ++j) {
      if (apart_sweeps(sweeps[i], sweeps[j])) continue;
      // Two things that already met before the change may go on meeting.
      const Value* a = earlier(ids[i]);
      const Value* b = earlier(ids[j]);
      if (!a || !b || apart(*a, *b)) return true;
    }
  return false;
}

}  // namespace tabrilo
