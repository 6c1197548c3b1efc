// bays.cpp: setting constructions into the train's bays, filling the train at once, cutting
// a part off into a bay, and keeping constructions clear of the track.
#include "admission/bays.h"

#include <cmath>
#include <utility>
#include <vector>

#include "model/toy_model.h"

namespace tabrilo {

namespace {

// A root standing this close to a bay's position occupies it.
constexpr double OCCUPIED = 0.26;

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Exact comparison is enough here because goal_pose hands back a goal's stored position unchanged,
// so a pose that came from a bay matches that bay to the last bit.
bool same_point(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

Rect grown(Rect r, double by) { return Rect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

Rect moved(Rect r, Vec2 by) { return Rect{r.x + by.x, r.y + by.y, r.w, r.h}; }

// Edges that coincide still count as enclosed.
bool encloses(Rect outer, Rect inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool meets_any(Rect r, const std::vector<Rect>& obstacles) {
  for (const Rect& o : obstacles)
    if (intersects(r, o)) return true;
  return false;
}

// The whole-number measure a goal wants, [quantity, 1].
Rational wanted(const Value& goal) {
  double q = goal.get("quantity").as_number(-1);
  // The range test must come before the cast, since converting a double too large for int64 is
  // undefined. NaN fails the floor comparison and infinity fails the limit, so neither reaches the
  // cast.
  if (q != std::floor(q) || std::abs(q) > Relation::LIMIT) return Rational{};
  return Relation::rational(static_cast<std::int64_t>(q));
}

// Whether a root other than `own` stands on the goal's position.
bool occupied(const Model& m, const Value& goal, std::int64_t own) {
  // Skipping `own` lets a construction already standing in the bay be set there again without
  // blocking itself.
  Vec2 at = goal.get("pos").as_vec2();
  for (const Value& r : m.roots.items())
    if (node_id(r.get("node")) != own && distance(r.get("pos").as_vec2(), at) < OCCUPIED)
      return true;
  return false;
}

// Takes the map by value and marks a group's id as closed in it; a node that is not a group adds
// no entry.
Value closed_with(Value closed, const Value& n) {
  if (is_group(n)) closed.set(node_id(n), true);
  return closed;
}

}  // namespace

// ---- bays --------------------------------------------------------------------------

Vec2 goal_pose(const Working& w, Vec2 at) {
  const Value* best = nullptr;
  double nearest = 0;
  for (const Value& goal : w.context.get("goals").items()) {
    Vec2 pos = goal.get("pos").as_vec2();
    double reach = goal.has("shape") ? 0.6 : 0.85;
    // Reach is a square around the bay while the ranking uses straight distance: an offset of
    // (0.8, 0.8) is within 0.85 on both axes although it is 1.13 away.
    if (std::max(std::abs(at.x - pos.x), std::abs(at.y - pos.y)) >= reach) continue;
    double d = distance(at, pos);
    if (best == nullptr || d < nearest) best = &goal, nearest = d;
  }
  return best != nullptr ? best->get("pos").as_vec2() : at;
}

// When no bay is in reach, the pose is `at` itself and matches no goal, so the loop falls through
// to the empty map. The same happens when the nearest bay is a shaped one, even if an unshaped bay
// is also in reach.
Value into_bay(Working& w, std::int64_t id, Vec2 at) {
  Value r = w.model.root(id);
  if (r.size() == 0) return Value::map();
  const Value& node = r.get("node");
  Vec2 pose = goal_pose(w, at);
  Rational q = measure(w.model, node);
  // An unmeasurable node stops here so that it is never compared with the empty Rational that
  // `wanted` can give.
  if (q.empty()) return Value::map();
  for (const Value& goal : w.context.get("goals").items()) {
    if (goal.has("shape") || !same_point(goal.get("pos").as_vec2(), pose)) continue;
    if (wanted(goal) != q || occupied(w.model, goal, id)) continue;
    // The node keeps its ids, so next_id passes through unchanged.
    return Value::map({{"root", placed_node(node, pose)},
                       {"closed", closed_with(w.model.folded, node)},
                       {"next_id", w.model.next_id}});
  }
  return Value::map();
}

// Tries to deal the root out first and falls back on the constituents of its value. The counter
// may have advanced even when the result is empty, so use it only with a non-empty split.
Value shares(Model& m, std::int64_t id, const Value& goals, Counter& counter) {
  Value r = m.root(id);
  const Value& node = r.get("node");
  if (goals.size() < 2 || !is_group(node) || exposure_closed(id, m.folded, false))
    return Value::map();
  std::size_t k = goals.size();
  Value made = Value::list(), rest = Value::list();
  // Dealing numbers its nodes from a copy, so a deal that yields nothing leaves the counter where
  // the fallback expects it.
  Counter dealing = counter;
  Value dealt = distribution(m, id, r.get("pos").as_vec2(), dealing);
  if (dealt.size() != 0) {
    const Value& parts = dealt.get("parts");
    for (std::size_t i = 0; i < parts.size(); ++i)
      (i < k ? made : rest).push(parts.at(i).get("node"));
    // With three or more parts left over, the deal is refused if one of them equals the first
    // share: five parts of 2 over two goals leave three more 2s, so the result is empty. One or
    // two leftovers are not tested.
    if (rest.size() > 2 && made.size() != 0) {
      Rational first = measure(m, made.at(0));
      for (const Value& n : rest.items())
        if (measure(m, n) == first) return Value::map();
    }
    counter = dealing;
  } else {
    // The fallback has no leftovers: every constituent goes into `made`, so their number must
    // equal the number of goals exactly.
    Counter fresh = counter;
    for (const Value& c : constituents(observe(m, node)).items()) made.push(instantiate(c, fresh));
    counter = fresh;
  }
  if (made.size() != k) return Value::map();
  // Each goal takes the first part left that it wants: the terms of a sum come in the
  // order it was built, which need not be the order of the bays.
  std::vector<Rational> worth;
  worth.reserve(k);
  for (const Value& n : made.items()) worth.push_back(measure(m, n));
  std::vector<bool> taken(k, false);
  Value ordered = Value::list();
  // Goals wanting 3 and 2 with parts worth 2 and 3: the first goal passes over part 0 and takes
  // part 1, the second takes part 0. Because a match needs equal worth, taking the first one found
  // cannot deprive a later goal. A goal with an empty want matches nothing and fails the whole
  // split.
  for (std::size_t i = 0; i < k; ++i) {
    Rational q = wanted(goals.at(i));
    std::size_t j = 0;
    while (j < k && (taken[j] || q.empty() || worth[j] != q)) ++j;
    if (j == k) return Value::map();
    taken[j] = true;
    ordered.push(made.at(j));
  }
  return Value::map({{"made", std::move(ordered)}, {"rest", rest}});
}

Value fill_train(Working& w, std::int64_t id, Vec2 at) {
  const Value& goals = w.context.get("goals");
  bool near = false;
  // Any bay counts for nearness, shaped ones included, though only free unshaped bays are filled
  // below.
  for (const Value& goal : goals.items()) {
    Vec2 pos = goal.get("pos").as_vec2();
    near = near || (std::abs(at.x - pos.x) <= 1.05 && std::abs(at.y - pos.y) <= 1.05);
  }
  Value r = w.model.root(id);
  if (!near || r.size() == 0) return Value::map();
  Value free = Value::list();
  for (const Value& goal : goals.items())
    if (!goal.has("shape") && !occupied(w.model, goal, id)) free.push(goal);
  // New ids are drawn from a local counter and reported as `next_id` in the result;
  // w.model.next_id is not advanced here.
  Counter counter{w.model.next_id};
  Value split = shares(w.model, id, free, counter);
  if (split.size() == 0) return Value::map();
  Value closed = w.model.folded;
  std::vector<Value> parts;
  const Value& made = split.get("made");
  for (std::size_t i = 0; i < made.size(); ++i) {
    closed = closed_with(std::move(closed), made.at(i));
    // `shares` returns its parts in the order of the goals it was given, so made.at(i) belongs in
    // free.at(i).
    parts.push_back(placed_node(made.at(i), free.at(i).get("pos").as_vec2()));
  }
  Vec2 from = r.get("pos").as_vec2();
  const Value& rest = split.get("rest");
  // Leftovers line up to the right from the root's old position, 1.6 apart: from x = 2 they stand
  // at 2, 3.6 and 5.2.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    closed = closed_with(std::move(closed), rest.at(i));
    parts.push_back(placed_node(rest.at(i), Vec2{from.x + 1.6 * static_cast<double>(i), from.y}));
  }
  return Value::map(
      {{"parts", Value::list(std::move(parts))}, {"closed", closed}, {"next_id", counter.next}});
}

Value part_for_bay(Working& w, const Value& r, const Value& body, Vec2 at) {
  const Value& root = r.get("node");
  std::int64_t root_id = node_id(root);
  if (!is_group(root) || exposure_closed(root_id, w.model.folded, false)) return Value::map();
  const Value& part = body.get("node");
  std::int64_t part_id = node_id(part);
  Vec2 pose = goal_pose(w, at);
  Rational q = measure(w.model, part);
  // Checked before any cutting, so the costlier separation runs only when the bay under `at` wants
  // exactly this part's measure.
  bool bay_wants = false;
  for (const Value& goal : w.context.get("goals").items())
    bay_wants = bay_wants || (!goal.has("shape") && same_point(goal.get("pos").as_vec2(), pose) &&
                              !q.empty() && wanted(goal) == q);
  if (!bay_wants) return Value::map();
  Value path = scope_path(r, part_id);
  if (path.size() == 0) return Value::map();
  // The last step of the path is the scope whose links and parts are searched for the part's
  // seams.
  const Value& scope = path.at(path.size() - 1).get("node");
  const Value& scope_parts = scope.get("parts");
  Rect area = w.context.get("area").as_rect();
  // Each operator next to the part is tried as a seam in link order, and the first cut that can be
  // carried to the bay wins.
  for (const Value& other : neighbors(scope.get("links"), part_id).items()) {
    std::int64_t seam = other.as_int();
    if (!is_operator(by_id(scope_parts, seam).get("node"))) continue;
    Value cut = separate(w.model, root_id, seam, area, part_id);
    if (cut.size() == 0) continue;
    // The cut's pieces may be groups, so the one to carry is found by looking for the part among
    // each piece's bodies.
    const Value* piece = nullptr;
    for (const Value& p : cut.get("parts").items())
      if (by_id(bodies(p.get("node"), p.get("pos").as_vec2(), cut.get("closed")), part_id).size() !=
          0)
        piece = &p;
    if (piece == nullptr) continue;
    Vec2 from = piece->get("pos").as_vec2();
    // The transport takes an offset, not a destination: a piece at (1, 2) bound for (3, -1.4)
    // moves by (2, -3.4).
    Value carried =
        transport_cut(w.model, root_id, cut, Vec2{pose.x - from.x, pose.y - from.y}, area);
    // An empty or invalid transport only rules out this seam; the loop goes on to the next.
    if (carried.size() != 0 && !carried.get("invalid").as_bool()) return carried;
  }
  return Value::map();
}

// ---- keeping clear -----------------------------------------------------------------

Value beside_track(const Working& w, const Value& action) {
  // The position is kept when it is already clear, because clear_spot tries it before searching.
  if (action.size() == 0) return action;
  const Value& root = action.get("root");
  Vec2 spot = clear_spot(w.model, root, action.get("closed"), w.context.get("goals"),
                         w.context.get("area").as_rect());
  return action.with("root", placed_node(root.get("node"), spot));
}

Value off_track(const Working& w, const Value& placed) {
  const Value& goals = w.context.get("goals");
  const Value& root = placed.get("root");
  const Value& node = root.get("node");
  if (goals.size() == 0 || !is_group(node) || complete(node)) return placed;
  const Value& closed = placed.get("closed");
  Rect room = visible_extent(root, closed);
  // Room is kept free on the right of the unfinished group. The search below widens by 1.0, more
  // than this 0.9, so a spot it finds also passes this test.
  room.w += 0.9;
  Rect area = w.context.get("area").as_rect();
  bool blocked = !encloses(area, room);
  for (const Value& goal : goals.items()) blocked = blocked || intersects(room, bay(goal));
  std::int64_t own = node_id(node);
  std::int64_t target = placed.get("target").as_int();
  std::int64_t grabbed = w.grab.get("entry").get("root").as_int();
  for (const Value& r : w.model.roots.items()) {
    if (blocked) break;
    std::int64_t id = node_id(r.get("node"));
    // The plan's target and the grabbed root do not count as obstacles in this test. clear_spot is
    // told to ignore only the target, so the grabbed root still counts in the search.
    if (id == own || id == target || id == grabbed) continue;
    blocked = intersects(room, visible_extent(r, closed));
  }
  if (!blocked) return placed;
  Vec2 spot = clear_spot(w.model, root, closed, goals, area, target, 1.0);
  return placed.with("root", placed_node(node, spot));
}

Rect bay(const Value& goal) {
  // An unshaped bay at (2, -1.4) gives x 1.4, y -2.0 and sides of 1.2.
  Vec2 size = goal.has("shape") ? shape_extent(goal) : Vec2{1, 1};
  Vec2 at = goal.get("pos").as_vec2();
  return grown(Rect{at.x - size.x / 2, at.y - size.y / 2, size.x, size.y}, 0.1);
}

// ---- the station's layout ----------------------------------------------------------

Rect bay_room(const Value& goal) {
  Vec2 size = goal.has("shape") ? shape_extent(goal) : Vec2{BAY_SIDE, BAY_SIDE};
  Vec2 at = goal.get("pos").as_vec2();
  // y grows downward, so the band for the want extends the top only: a plain bay at (0, -1.4)
  // spans y from -2.41 to -0.79.
  return Rect{at.x - size.x / 2, at.y - size.y / 2 - WANT_RISE, size.x, size.y + WANT_RISE};
}

Rect clear_panel(const std::vector<Rect>& taken) {
  auto clear = [&](Rect panel) { return !meets_any(grown(panel, KEEP_APART), taken); };
  if (clear(PANEL)) return PANEL;
  // The right edge retreats to KEEP_APART before the leftmost rectangle in the way. One starting
  // at x = 0.5 leaves a width of 3.8, which is enough; one at x = -1 leaves 2.3, below
  // PANEL_LEAST, so the panel is lifted instead.
  double right = PANEL.x + PANEL.w;
  for (const Rect& t : taken)
    if (intersects(grown(PANEL, KEEP_APART), t)) right = std::min(right, t.x - KEEP_APART);
  Rect cut = {PANEL.x, PANEL.y, right - PANEL.x, PANEL.h};
  if (cut.w >= PANEL_LEAST && clear(cut)) return cut;
  // Lifting considers every taken rectangle, not just those that met the panel. With the highest
  // top at -2.41 the bottom becomes -2.61 and the panel starts at y = -4.91.
  double bottom = PANEL.y + PANEL.h;
  for (const Rect& t : taken) bottom = std::min(bottom, t.y - KEEP_APART);
  return {PANEL.x, bottom - PANEL.h, PANEL.w, PANEL.h};
}

double pieces_top(const Value& goals) {
  double top = 0.1;
  for (const Value& goal : goals.items()) {
    Rect room = bay_room(goal);
    // A plain bay at y = -1.4 ends at -0.79 and leaves the top at 0.1; a shape four cells high
    // there ends at 0.6 and pushes it to 0.8.
    top = std::max(top, room.y + room.h + KEEP_APART);
  }
  return top;
}

Vec2 clear_spot(const Model& m, const Value& root, const Value& closed, const Value& goals,
                Rect area, std::int64_t made_from, double ahead) {
  std::int64_t own = node_id(root.get("node"));
  std::vector<Rect> obstacles;
  for (const Value& r : m.roots.items()) {
    std::int64_t id = node_id(r.get("node"));
    if (id != own && id != made_from) obstacles.push_back(visible_extent(r, closed));
  }
  for (const Value& goal : goals.items()) obstacles.push_back(bay(goal));
  Vec2 here = root.get("pos").as_vec2();
  Rect extent = visible_extent(root, closed);
  extent.w += ahead;
  // Nothing fits an area without size, so the scan could only come back empty.
  bool sized = area.w > 0 && area.h > 0;
  // The whole grid is tried with the wide margin before the narrow one, so a roomy spot further
  // off is preferred to a tight one nearby, even to staying put with only 0.15 to spare. The
  // margin applies to obstacles; the area need only enclose the bare extent.
  for (double margin : {0.55, 0.15}) {
    if (encloses(area, extent) && !meets_any(grown(extent, margin), obstacles)) return here;
    if (!sized) continue;
    bool found = false;
    Vec2 best;
    double nearest = 0;
    // Coordinates are computed from the index, so rounding does not build up over the steps. The
    // rows run from -6 to 10.8 and the columns from -10 to 9.8.
    for (int i = 0; - 6 + 0.3 * i <= 11; ++i) {
      double y = -6 + 0.3 * i;
      for (int j = 0; - 10 + 0.3 * j <= 10; ++j) {
        Vec2 spot{-10 + 0.3 * j, y};
        double d = distance(spot, here);
        // Spots no nearer than the best are dropped before the costly obstacle test, and on a tie
        // the first one scanned stays.
        if (found && d >= nearest) continue;
        // The extent need not be centred on the root's position, so it is shifted by the same
        // offset as the root.
        Rect there = moved(extent, Vec2{spot.x - here.x, spot.y - here.y});
        if (!encloses(area, there) || meets_any(grown(there, margin), obstacles)) continue;
        found = true, best = spot, nearest = d;
      }
    }
    if (found) return best;
  }
  // When nothing fits, the root stays where it is, possibly overlapping, and the caller gets no
  // sign of it.
  return here;
}

}  // namespace tabrilo
