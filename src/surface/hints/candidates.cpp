// hint_gestures.cpp: the candidate gestures of a station's table, tried through the real
// admission (`after`) until one lowers the estimate enough (`nearest`).
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "admission/bays.h"
#include "model/evaluation.h"
#include "model/geometry.h"
#include "surface/hints/hint.h"
#include "surface/input/gestures.h"
#include "surface/view/rects.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

// Turns the first step of the way that `missing` found into points on screen. `candidates` lists
// what can be grasped and where it can be dropped, `named_pair` says which worths the step wants
// together, and `nearest` tries the pairs, best matches first, measuring each resulting model with
// `missing` again. Trials borrow the view's own grab and selection, which `simulated` puts back.
// Points are in screen pixels, while positions read from nodes and goals are in world units.
constexpr double INF = std::numeric_limits<double>::infinity();

// A drop target: a screen point, what it is worth to the way, and its root (0 for none,
// -1 for a bay).
struct Place {
  Vec2 at;
  Value worth;
  std::int64_t root = 0;
};

// Something to grasp, where, what it is worth, and the targets that only it has.
struct Grasp {
  Vec2 at;
  Value subject;
  Value worth;
  std::int64_t root = 0;
  std::vector<Place> targets;
};

// A one-number list, the form the steps of a way use, so worths compare directly with `==`. An
// unmeasurable node or a fraction gives an empty value.
Value whole(Model& m, const Value& node) {
  Rational q = measure(m, node);
  if (q.empty() || q.d != 1) return Value();
  return Value::list({Value(q.n)});
}

Value goal_worth(const Value& goal) { return Value::list({Value(goal.get("quantity").as_int())}); }

Vec2 plus(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }

// What the first step of the way asks to bring together: none, or [grasp, target]
// worths.
std::optional<std::pair<Value, Value>> named_pair(const Value& now) {
  // Needs a way with at least one step. `way_on` sees to that by stopping at an infinite distance,
  // the case where `missing` returns an empty way.
  const Value& step = now.get("way").at(0);
  // A lone "done" names no pair; `nearest` then prefers grasps and targets of equal worth.
  if (step.size() < 2) return std::nullopt;
  std::string_view law = step.at(0).as_string();
  // These three cases come before the laws because they replace what the step itself says.
  // `missing` resets the raise when it chooses a move for the unknown, so the first two do not
  // compete.
  if (now.has("raise")) return std::make_pair(now.get("raise"), Value("seam"));
  if (now.has("unknown")) return std::make_pair(now.get("unknown").at(0), now.get("unknown").at(1));
  if (now.get("held").size() != 0) return std::make_pair(step.at(2), Value("hole"));
  if (law == "+") return std::make_pair(step.at(1), step.at(2));
  // The number here is matched against a seam's number, not a piece's worth: {"split", {5}, {2}}
  // looks for the second seam from the left in a construction worth 5.
  if (law == "split") return std::make_pair(step.at(2), step.at(1));
  // The law's own key goes onto a piece of the given worth. An empty law matches the "" that
  // `candidates` gives keys that are not operators.
  return std::make_pair(step.at(0), step.at(1));
}

}  // namespace

// Another body may cover the centre, so four points 40% of the size away from it are tried too: a
// body from x = 0 to 100 is also tried at 10 and 90. A point counts only if the hit test returns
// this very body, repeat included.
std::optional<Vec2> grasp_point(const Toy& view, const Value& body) {
  Rect r = view.rect(body);
  Vec2 c = center_of(r);
  const Vec2 tries[] = {c,
                        {c.x - 0.4 * r.w, c.y},
                        {c.x + 0.4 * r.w, c.y},
                        {c.x, c.y - 0.4 * r.h},
                        {c.x, c.y + 0.4 * r.h}};
  for (Vec2 p : tries) {
    Value g = view.hit(p);
    if (g.get("root").as_int() == body.get("root").as_int() &&
        node_id(g.get("node")) == node_id(body.get("node")) &&
        g.get("repeat").as_int() == body.get("repeat").as_int())
      return p;
  }
  return std::nullopt;
}

Preview simulated(Toy& view, const Value& subject, std::int64_t root, Vec2 from, Vec2 to) {
  // `prospect` answers for the grasp held in the view, so the pretended one is put there for the
  // call. An early exit added below must restore both values first.
  Value saved_grab = view.grab;
  std::int64_t saved_selected = view.selected;
  Value g = subject;
  g.set("start", from);
  g.set("moving", from.x != to.x || from.y != to.y);
  view.grab = g;
  view.selected = root;
  // Equal points mean a tap; `nearest` uses the same exact comparison when it reduces a hint to
  // one point.
  bool tap = !(from.x != to.x || from.y != to.y);
  Preview answer = view.prospect(view.key_at(to), view.addressed(to), view.world(to),
                                 rect_contains(view.board, to), tap);
  view.grab = std::move(saved_grab);
  view.selected = saved_selected;
  view.session->admission.clear();
  return answer;
}

std::optional<Model> after(Toy& view, const Value& subject, std::int64_t root, Vec2 from, Vec2 to) {
  return simulated(view, subject, root, from, to).model;
}

namespace {

// Every place to drop on and every grasp of the current table, in the order tried.
struct Candidates {
  std::vector<Place> places;
  std::vector<Grasp> grasps;
};

Candidates candidates(Toy& view, const Value& now) {
  Model& m = view.model();
  const Value& free = now.get("free");
  const bool splitting = now.get("way").at(0).at(0).as_string() == "split";
  // A key dropped on a seam raises its law: the seams are places only when a raise helps.
  const bool raising = now.has("raise");

  // Pieces in motion are left out here, and the `is_loose` checks below then keep them from being
  // grasped or dropped on.
  std::vector<std::int64_t> loose;
  for (const Value& r : now.get("loose").items())
    if (!Toy::moving_in(r.get("node"))) loose.push_back(node_id(r.get("node")));
  auto is_loose = [&](std::int64_t id) {
    return std::find(loose.begin(), loose.end(), id) != loose.end();
  };

  std::vector<Place> places;
  std::vector<Grasp> grasps;

  // Holes of half-built constructions, then the bays.
  std::vector<Body> drawn;
  for (const Value& g : view.geometry.items()) drawn.push_back(body_of(g));
  for (const Value& h : holes(drawn, m.roots).items())
    places.push_back({view.screen(h.get("pos").as_vec2()), Value("hole"), h.get("root").as_int()});
  std::vector<Place> bays;
  // Root -1 equals no grasp's root, so the same-root test in `nearest` does not rule out a bay.
  for (const Value& goal : free.items())
    bays.push_back({view.screen(goal.get("pos").as_vec2()), goal_worth(goal), -1});
  places.insert(places.end(), bays.begin(), bays.end());

  // While an equation is to be built: the hole of an "=" seam waiting for its other side
  // (where that side would stand: the host mirrored across the seam), and the variable
  // beside a piece (they join by "+") or alone on the table below one.
  if (now.has("unknown")) {
    for (const Body& seam : drawn) {
      if (!seam.seam || !is_equality(seam.node)) continue;
      const Value& args = m.root(seam.root).get("node").get("inputs").get(node_id(seam.node));
      // One input means one side is attached and the other is still open.
      if (args.size() != 1) continue;
      for (const Body& host : drawn)
        if (host.root == seam.root && node_id(host.node) == args.at(0).as_int())
          places.push_back(
              {view.screen({2 * seam.center.x - host.center.x, 2 * seam.center.y - host.center.y}),
               Value("hole"), seam.root});
    }
    for (const Value& r : now.get("loose").items()) {
      const std::int64_t id = node_id(r.get("node"));
      if (!is_loose(id)) continue;
      Rect e = visible_extent(r, m.folded);
      const double y = e.y + e.h / 2;
      // Both ends of the visible extent, at mid height. These places carry the piece's own id, so
      // it is not offered a drop beside itself.
      for (Vec2 at : {Vec2{e.x, y}, Vec2{e.x + e.w, y}})
        places.push_back({view.screen(at), Value("beside"), id});
      places.push_back({view.screen({e.x + e.w / 2, e.y + e.h + 1.0}), Value("table"), id});
    }
  }

  // The selected construction's result in the value panel, pulled out or dropped on.
  if (is_loose(view.selected)) {
    Value results = view.group_results();
    if (results.size() != 0) {
      const Value& r = results.at(0);
      Vec2 c = center_of(r.get("rect").as_rect());
      Value worth = whole(m, r.get("node"));
      places.push_back({c, worth, view.selected});
      Grasp pull{c,
                 Value::map({{"definition", r.get("node")}, {"result_source", view.selected}}),
                 worth,
                 view.selected,
                 {}};
      // The same point as the grasp makes this a tap. Its root is 0 because the place added above
      // has the grasp's own root and would be skipped.
      pull.targets.push_back({c, worth, 0});
      pull.targets.insert(pull.targets.end(), bays.begin(), bays.end());
      grasps.push_back(std::move(pull));
    }
  }

  // The drawn bodies, left to right.
  std::vector<Value> bodies(view.geometry.items().begin(), view.geometry.items().end());
  // Order matters twice: seams are numbered in it, and the first good enough gain wins. Centres
  // within 0.01 in x count as one column and are ordered by y.
  std::stable_sort(bodies.begin(), bodies.end(), [](const Value& a, const Value& b) {
    Vec2 p = a.get("center").as_vec2(), q = b.get("center").as_vec2();
    if (std::abs(p.x - q.x) > 0.01) return p.x < q.x;
    return p.y < q.y;
  });
  std::vector<std::pair<std::int64_t, std::int64_t>> seams_seen;  // root -> seams numbered
  const Value& goals = view.train_goal();
  for (const Value& body : bodies) {
    std::int64_t id = body.get("root").as_int();
    if (!is_loose(id)) continue;
    const bool seam = body.get("seam").as_bool();
    // Must stay ahead of the next check, which drops seams from the grasps unless the step is a
    // split.
    if (seam && raising)
      if (std::optional<Vec2> on = grasp_point(view, body))
        places.push_back({*on, Value("seam"), id});
    if (seam && !splitting) continue;
    std::int64_t number = 0;
    if (seam) {
      auto it = std::find_if(seams_seen.begin(), seams_seen.end(),
                             [&](const auto& e) { return e.first == id; });
      if (it == seams_seen.end()) it = seams_seen.insert(seams_seen.end(), {id, 0});
      // Counted before the grasp point is looked for, so a covered seam still uses up its number
      // and those to its right keep theirs.
      number = ++it->second;
    }
    std::optional<Vec2> at = grasp_point(view, body);
    if (!at) continue;
    const Value root = m.root(id);
    const Value& node = root.get("node");
    const Vec2 pos = root.get("pos").as_vec2();
    const Value worth = whole(m, node);
    const Value subject = Value::map({{"entry", body}, {"pos", pos}});
    const double u = view.scale_px;

    if (seam) {
      Grasp pull{*at, subject, Value::list({Value(number)}), id, {}};
      // World units, mostly along one axis with a slight slant. At 40 pixels per unit, {0.3, 1.5}
      // is a drag of 12 by 60 pixels. Several directions are tried since a single one may be
      // refused.
      const Vec2 offsets[] = {{0.3, 1.5},  {-0.3, 1.5}, {1.5, 0.3},
                              {-1.5, 0.3}, {0.3, -1.5}, {-0.3, -1.5}};
      for (Vec2 o : offsets) pull.targets.push_back({plus(*at, {o.x * u, o.y * u}), worth, 0});
      grasps.push_back(std::move(pull));
      continue;
    }

    places.push_back({*at, worth, id});
    Grasp carry{*at, subject, worth, id, {}};
    // Tapping a construction needs its own target, as the place just added shares the grasp's
    // root.
    if (is_group(node)) carry.targets.push_back({*at, worth, 0});
    if (now.get("over").as_bool()) {
      Vec2 spot = clear_spot(m, root, m.folded, goals, view.world_area());
      // Moves the pointer by the shift the piece needs, so it does not matter which part was
      // grasped: from x = 2 to a spot at x = 5, at 40 pixels per unit, is 120 pixels right.
      carry.targets.push_back({plus(*at, {(spot.x - pos.x) * u, (spot.y - pos.y) * u}), worth, 0});
    }
    for (const Value& goal : free.items()) {
      Vec2 g = goal.get("pos").as_vec2();
      // A shaped bay or a single piece needs the piece's position to land on the bay's. A group
      // bound for a bay without a shape is instead dropped with the pointer on the bay.
      Vec2 to = goal.has("shape") || !is_group(node)
                    ? plus(*at, {(g.x - pos.x) * u, (g.y - pos.y) * u})
                    : view.screen(g);
      carry.targets.push_back({to, goal_worth(goal), 0});
    }
    grasps.push_back(std::move(carry));
  }

  // The keys the station gives.
  const std::int64_t given = view.session->given();
  for (std::int64_t i = 0; i < given && i < std::int64_t(view.slots.size()); ++i) {
    const Value& key = view.keys().get(i);
    Rect r = view.slots[std::size_t(i)];
    // An empty key or a slot without area offers nothing to grasp.
    if (key.size() == 0 || r.w <= 0 || r.h <= 0) continue;
    Value worth = is_operator(key) ? Value(symbol(key)) : Value("");
    grasps.push_back({center_of(r), Value::map({{"definition", key}, {"slot", i}}), worth, 0, {}});
  }

  return {std::move(places), std::move(grasps)};
}

}  // namespace

std::vector<Vec2> nearest(Toy& view, const Value& now) {
  const double far_now = now.get("far").as_number();
  const std::optional<std::pair<Value, Value>> named = named_pair(now);
  const Candidates found = candidates(view, now);
  const std::vector<Place>& places = found.places;
  const std::vector<Grasp>& grasps = found.grasps;

  // The most promising pairs first; the first good enough gain ends the search.
  double best_far = far_now;
  std::vector<Vec2> best;
  // Rank 2 matches both worths, 1 either one, 0 neither. A pair has one score, so it is tried in
  // one round only; with no named pair, round 1 tries nothing.
  for (int rank = 2; rank >= 0; --rank)
    for (const Grasp& g : grasps) {
      auto consider = [&](const Place& t) {
        if (t.root == g.root) return false;
        int score = 0;
        if (!named)
          score = g.worth == t.worth ? 2 : 0;
        else
          score = int(g.worth == named->first) + int(t.worth == named->second);
        if (score != rank) return false;
        std::optional<Model> made = after(view, g.subject, g.root, g.at, t.at);
        // A refused gesture counts as infinitely far, and so does one leading to a position
        // already remembered in `ended`.
        double estimate = made ? missing(view, *made).get("far").as_number(INF) : INF;
        if (estimate < best_far) {
          best_far = estimate;
          bool tap = g.at.x == t.at.x && g.at.y == t.at.y;
          best = tap ? std::vector<Vec2>{g.at} : std::vector<Vec2>{g.at, t.at};
        }
        // A gain smaller than GAIN does not stop the search, but stays in `best` and is returned
        // if nothing better turns up.
        return best_far <= far_now - GAIN;
      };
      for (const Place& t : g.targets)
        if (consider(t)) return best;
      for (const Place& t : places)
        if (consider(t)) return best;
    }
  // No gesture helps, so the position is remembered as a dead end. `missing` then reports it as
  // lost, which also steers later trials away from it, until `next_step` clears the set when there
  // is no past.
  if (best.empty()) view.ended.insert(standing(view, view.model()));
  return best;
}

}  // namespace tabrilo
