// projection.cpp: visible bodies, pushing apart, and the projection of a scene.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/geometry.h"
#include "model/nodes.h"

namespace tabrilo {

namespace {

Vec2 plus(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }

// Compares far corners, not widths, then turns the result back into a size: {0,0,2,1} and
// {1,-1,3,1} give {0,-1,4,2}. A zero-size rectangle still stretches the result to its point.
Rect united(Rect a, Rect b) {
  double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// One child of an open group while its children are pushed apart: a range of entries.
struct Child {
  Vec2 rel;               // the item's position relative to the group
  std::size_t begin = 0;  // its entries in the shared list
  std::size_t end = 0;
  Rect box;            // union of its entries' rectangles (a point: zero size)
  bool point = false;  // one operator entry
  bool grown = false;  // shows more than one body, is a ghost, or was moved
};

// The point needs a margin of PUSH_OVERLAP from all four sides, so a point on or near an edge
// counts as outside.
bool strictly_inside(Vec2 p, Rect box) {
  return p.x - box.x >= PUSH_OVERLAP && box.x + box.w - p.x >= PUSH_OVERLAP &&
         p.y - box.y >= PUSH_OVERLAP && box.y + box.h - p.y >= PUSH_OVERLAP;
}

// The axis (0 for x, 1 for y) along which the pair must part, or -1 when it need not.
int push_axis(const Child& a, const Child& b) {
  if (!a.grown && !b.grown) return -1;
  if (a.point && b.point) return -1;
  if (a.point || b.point) {
    const Child& p = a.point ? a : b;
    const Child& q = a.point ? b : a;
    if (!strictly_inside(Vec2{p.box.x, p.box.y}, q.box)) return -1;
    // The axis comes from the stored relative positions, which pushing leaves alone, so it stays
    // the same for this pair in later passes. A tie goes to x.
    return std::abs(a.rel.x - b.rel.x) >= std::abs(a.rel.y - b.rel.y) ? 0 : 1;
  }
  double ox = std::min(a.box.x + a.box.w, b.box.x + b.box.w) - std::max(a.box.x, b.box.x);
  double oy = std::min(a.box.y + a.box.h, b.box.y + b.box.h) - std::max(a.box.y, b.box.y);
  // An overlap below PUSH_OVERLAP on either axis is tolerated, so bodies that merely touch stay
  // where they are.
  if (ox < PUSH_OVERLAP || oy < PUSH_OVERLAP) return -1;
  // Parts along the shallower overlap, which needs less movement: an overlap of 0.5 by 1 parts
  // along x.
  return ox <= oy ? 0 : 1;
}

// Pairs in order, pass after pass until none parts. Two children that have not grown
// never part, so from a child that has not grown the pass skips straight to the next one
// that has (a child grows when it moves).
void push_apart(std::vector<Child>& children, std::vector<Visible>& entries) {
  std::size_t n = children.size();
  // Pushing one pair apart can make another overlap, so the number of passes is capped in case the
  // layout does not settle.
  std::size_t limit = n * n;
  // One bit per child, rounded up to whole words: 65 children take two words. It mirrors
  // Child::grown, and both must be set together or the skip below misses children.
  std::vector<std::uint64_t> grown((n + 63) / 64);
  auto mark = [&](std::size_t k) { grown[k / 64] |= std::uint64_t{1} << (k % 64); };
  // The first child from `k` on that has grown, or n.
  auto next_grown = [&](std::size_t k) {
    std::size_t w = k / 64;
    if (w >= grown.size()) return n;
    // Clears the bits below k in its word. For k = 70 that is word 1 with its low 6 bits cleared,
    // and a hit on bit 10 gives child 64 + 10 = 74.
    std::uint64_t bits = grown[w] & (~std::uint64_t{0} << (k % 64));
    while (bits == 0) {
      if (++w >= grown.size()) return n;
      bits = grown[w];
    }
    return std::min(n, w * 64 + std::size_t(std::countr_zero(bits)));
  };
  for (std::size_t k = 0; k < n; ++k)
    if (children[k].grown) mark(k);
  for (std::size_t pass = 0; pass < limit; ++pass) {
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        // Tested for each j because i itself may be moved within this loop. From then on its later
        // partners are all checked, and the partners already skipped are met in the next pass.
        if (!children[i].grown) {
          j = next_grown(j);
          if (j >= n) break;
        }
        int axis = push_axis(children[i], children[j]);
        if (axis < 0) continue;
        double ri = axis == 0 ? children[i].rel.x : children[i].rel.y;
        double rj = axis == 0 ? children[j].rel.x : children[j].rel.y;
        // The child further along the axis by relative position moves; on a tie it is the later
        // one in the list. Using rel rather than the shifted boxes keeps the original order of the
        // children.
        std::size_t moved = rj < ri ? i : j;
        Child& stays = children[rj < ri ? j : i];
        Child& moves = children[moved];
        // Brings the near edge of the moving box onto the far edge of the other. With one at x =
        // 0, width 2, and the other at x = 1.5, delta is 0.5 and the second starts at 2.
        double delta = axis == 0 ? (stays.box.x + stays.box.w) - moves.box.x
                                 : (stays.box.y + stays.box.h) - moves.box.y;
        Vec2 shift = axis == 0 ? Vec2{delta, 0} : Vec2{0, delta};
        moves.box.x += shift.x;
        moves.box.y += shift.y;
        // The box and the entries it covers must shift together, since later tests read the box
        // but callers read the entries.
        for (std::size_t k = moves.begin; k < moves.end; ++k)
          entries[k].pos = plus(entries[k].pos, shift);
        moves.grown = true;
        mark(moved);
        changed = true;
      }
    }
    if (!changed) break;
  }
}

}  // namespace

// ---- records -----------------------------------------------------------------------

Value body_value(const Body& body) {
  return Value::map({{"node", body.node},
                     {"root", body.root},
                     {"center", body.center},
                     {"size", body.size},
                     {"seam", body.seam},
                     {"repeat", body.repeat}});
}

// Size and seam are worked out again from the node, so the stored "size" and "seam" are ignored. A
// record without a node map gives a default Body.
Body body_of(const Value& record) {
  if (!record.is_map() || !record.get("node").is_map()) return Body{};
  const Value& node = record.get("node");
  return Body{node,
              record.get("root").as_int(),
              record.get("center").as_vec2(),
              body_size(node),
              is_operator(node),
              record.get("repeat").as_int()};
}

// ---- visible bodies ----------------------------------------------------------------

namespace {

// Declared early because opening a group and laying out its children call each other, one level of
// nesting at a time.
void scene_into(const std::vector<Visible>& items, Vec2 at, const Value& closed, bool embedded,
                std::vector<Visible>& entries);

// Appends the visible entries of n; one shared list keeps a leaf from costing a vector.
void visible_into(const Value& n, Vec2 at, const Value& closed, bool embedded,
                  std::vector<Visible>& out) {
  // A leaf or a closed group is a single entry. Its root stays 0 here; scene_into fills it in when
  // the entry belongs to a scene.
  if (!is_group(n) || exposure_closed(node_id(n), closed, embedded)) {
    out.push_back(Visible{n, at, 0, 0});
    return;
  }
  const Value& parts = n.get("parts");
  const Value& inputs = n.get("inputs");
  std::vector<Visible> items;
  items.reserve(parts.size());
  for (const Value& p : parts.items())
    items.push_back(Visible{p.get("node"), p.get("pos").as_vec2(), 0, 0});
  // Ghosts are added after all real parts, so they come last in the pairing order. A seam gets one
  // when both its arguments name the same part, such as [4, 4], and effective_args still leaves
  // two.
  for (const Value& p : parts.items()) {
    const Value& seam = p.get("node");
    if (!is_operator(seam)) continue;
    const Value& args = inputs.get(node_id(seam));
    if (args.size() != 2 || args.at(0).as_int() != args.at(1).as_int()) continue;
    if (effective_args(seam, args).size() != 2) continue;
    std::int64_t operand = args.at(0).as_int();
    const Value& source = by_id(parts, operand);
    if (source.is_empty()) continue;
    Vec2 s = p.get("pos").as_vec2();
    Vec2 o = source.get("pos").as_vec2();
    // Mirrors the operand through the seam: a seam at (1, 0) and an operand at (0, 0) put the
    // ghost at (2, 0). The seam's id is stored in repeat to mark the entry as a ghost.
    items.push_back(
        Visible{source.get("node"), Vec2{2 * s.x - o.x, 2 * s.y - o.y}, node_id(seam), 0});
  }
  scene_into(items, at, closed, true, out);
}

void scene_into(const std::vector<Visible>& items, Vec2 at, const Value& closed, bool embedded,
                std::vector<Visible>& entries) {
  std::vector<Child> children;
  children.reserve(items.size());
  for (const Visible& item : items) {
    Child child;
    child.rel = item.pos;
    child.begin = entries.size();
    // Children are recorded as index ranges into the shared list, which stay valid when the list
    // reallocates while growing.
    std::int64_t tag = node_id(item.node);
    // A ghost is shown as one body even when its node is an open group.
    if (item.repeat != 0)
      entries.push_back(Visible{item.node, plus(at, item.pos), item.repeat, tag});
    else
      visible_into(item.node, plus(at, item.pos), closed, embedded, entries);
    child.end = entries.size();
    // An open group without parts adds no entries, so there is no lead entry to measure.
    if (child.end == child.begin) continue;
    // Nested levels have already written their own roots; overwriting them here leaves each entry
    // with the id of its item in the outermost scene.
    for (std::size_t k = child.begin; k < child.end; ++k) entries[k].root = tag;
    std::size_t count = child.end - child.begin;
    const Visible& lead = entries[child.begin];
    child.point = count == 1 && is_operator(lead.node);
    if (child.point) {
      child.box = Rect{lead.pos.x, lead.pos.y, 0, 0};
    } else {
      child.box = body_rect(lead.node, lead.pos);
      for (std::size_t k = child.begin + 1; k < child.end; ++k)
        child.box = united(child.box, body_rect(entries[k].node, entries[k].pos));
    }
    // A group showing a single body does not count as grown, so it pushes nothing until it is
    // itself moved.
    child.grown = count > 1 || item.repeat != 0;
    children.push_back(child);
  }
  // Nested groups were already pushed apart inside visible_into, so here each one moves as a
  // block.
  if (children.size() > 1) push_apart(children, entries);
}

}  // namespace

std::vector<Visible> visible_bodies(const Value& n, Vec2 at, const Value& closed, bool embedded) {
  std::vector<Visible> out;
  visible_into(n, at, closed, embedded, out);
  return out;
}

// Unlike project_scene, this pushes the items themselves apart as well as the contents of open
// groups.
std::vector<Visible> scene_bodies(const std::vector<Visible>& items, Vec2 at, const Value& closed,
                                  bool embedded) {
  std::vector<Visible> out;
  scene_into(items, at, closed, embedded, out);
  return out;
}

// ---- projection --------------------------------------------------------------------

std::vector<Body> project_scene(const Value& items, const Value& closed) {
  std::vector<Body> out;
  std::vector<Visible> shown;
  for (const Value& item : items.items()) {
    const Value& node = item.get("node");
    // The root is the id of the top-level item, whatever nested part the body came from; the root
    // carried by the entry is not used.
    std::int64_t root = node_id(node);
    shown.clear();
    visible_into(node, item.get("pos").as_vec2(), closed, false, shown);
    for (Visible& v : shown) {
      // Size and seam are read before the node is moved out of the entry below.
      Vec2 size = body_size(v.node);
      bool seam = is_operator(v.node);
      out.push_back(Body{std::move(v.node), root, v.pos, size, seam, v.repeat});
    }
  }
  return out;
}

std::vector<Body> project(const Value& n, Vec2 at, const Value& closed) {
  return project_scene(Value::list({placed_node(n, at)}), closed);
}

Rect visible_extent(const Value& placed, const Value& closed) {
  std::vector<Visible> shown =
      visible_bodies(placed.get("node"), placed.get("pos").as_vec2(), closed);
  // With nothing visible there is no first rectangle to start from, and the result is a default
  // Rect.
  if (shown.empty()) return Rect{};
  Rect box = body_rect(shown[0].node, shown[0].pos);
  for (std::size_t k = 1; k < shown.size(); ++k)
    box = united(box, body_rect(shown[k].node, shown[k].pos));
  return box;
}

}  // namespace tabrilo
