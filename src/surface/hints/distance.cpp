// hint_distance.cpp: how far a station's table is from its goal (`missing`), and the
// standing key that names a position for the remembered dead ends.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "admission/bays.h"
#include "model/evaluation.h"
#include "model/geometry.h"
#include "model/separation.h"
#include "surface/hints/hint.h"
#include "surface/hints/search.h"
#include "surface/view/toy.h"
#include "value/hash.h"
#include "value/serialize.h"

namespace tabrilo {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

Value record(double far, const Value& way, const Value& free, const Value& loose, const Value& held,
             bool over) {
  return Value::map({{"far", far},
                     {"way", way},
                     {"free", free},
                     {"loose", loose},
                     {"held", held},
                     {"over", over}});
}

Value lost(const Value& free, const Value& loose) {
  return record(INF, Value::list(), free, loose, Value::list(), false);
}

bool has_symbol(const Value& keys, std::string_view symbol) {
  for (const Value& k : keys.items())
    if (k.as_string() == symbol) return true;
  return false;
}

Value one(std::int64_t n) { return Value::list({Value(n)}); }

// The cost of one step of a way: "+" 1, a start or the end 0, anything else 2.
double cost(const Value& step) {
  std::string_view law = step.at(0).as_string();
  if (law == "+") return 1;
  if (law.empty() || law == "done") return 0;
  return 2;
}

}  // namespace

std::uint64_t standing(Toy& view, Model& m) {
  const Value& goals = view.train_goal();
  std::vector<std::string> renderings;
  for (const Value& r : m.roots.items()) {
    const Value& node = r.get("node");
    Vec2 pos = r.get("pos").as_vec2();
    Rational q = measure(m, node);
    Value measured = q.empty() ? Value::list() : Value::list({Value(q.n), Value(q.d)});
    bool near = false;
    for (const Value& g : goals.items()) {
      Vec2 at = g.get("pos").as_vec2();
      near = near || std::hypot(at.x - pos.x, at.y - pos.y) <= 0.3;
    }
    renderings.push_back(serialize(
        Value::list({measured, shape_cells(node),
                     Value(exposure_closed(node_id(node), m.folded, false)), Value(near)})));
  }
  std::sort(renderings.begin(), renderings.end());
  Value sorted = Value::list();
  for (const std::string& s : renderings) sorted.push(Value::bytes(s));
  return content_hash(sorted);
}

Value missing(Toy& view, Model& m) {
  const Value station = view.station();
  const Value& goals = view.train_goal();
  const Value& keys = station.get("keys");

  Value free = Value::list();
  std::vector<std::int64_t> placed;
  for (const Value& g : goals.items()) {
    Value occupant = view.session->goal_occupant(g, m);
    if (occupant.size() == 0)
      free.push(g);
    else
      placed.push_back(node_id(occupant.get("node")));
  }
  Value loose = Value::list();
  for (const Value& r : m.roots.items())
    if (std::find(placed.begin(), placed.end(), node_id(r.get("node"))) == placed.end())
      loose.push(r);

  if (!view.ended.empty() && view.ended.count(standing(view, m)) != 0) return lost(free, loose);
  double moving = std::trunc(station.get("goal").get("moving").as_number());
  if (double(loose.size()) < moving) return lost(free, loose);

  double far = double(free.size());
  Value wants = Value::list();
  std::int64_t turns = 0;
  const bool turning = has_symbol(keys, "\u21bb");
  for (const Value& g : free.items()) {
    if (!g.has("shape")) {
      wants.push(one(g.get("quantity").as_int()));
      continue;
    }
    std::int64_t fit = -1;
    for (std::int64_t k = 0; k <= (turning ? 3 : 0) && fit < 0; ++k)
      for (const Value& r : loose.items())
        if (shape_cells(turned(r.get("node"), k)) == g.get("shape")) {
          fit = k;
          break;
        }
    if (fit < 0) return lost(free, loose);
    turns += fit;
  }

  Value have = Value::list();
  Value held = Value::list();
  bool over = false;
  std::int64_t open_groups = 0;
  for (const Value& r : loose.items()) {
    const Value& node = r.get("node");
    const std::int64_t id = node_id(node);
    Rect extent = visible_extent(r, m.folded);
    Rational q = measure(m, node);

    std::int64_t across = 0;
    const Value cells = shape_cells(node);
    for (const Value& g : goals.items()) {
      if (g.has("shape") && cells == g.get("shape")) continue;
      Rect b = bay(g);
      Rect inner{b.x + 0.15, b.y + 0.15, b.w - 0.3, b.h - 0.3};
      if (intersects(extent, inner)) ++across;
    }
    far += double(across);
    over = over || across != 0;

    const Value unit = one(1);
    if (q == Rational{1, 1} && surface(m, node).get("asset").as_string() == "engine") {
      bool removed = false;
      for (std::size_t i = 0; i < wants.size() && !removed; ++i)
        if (wants.at(i) == unit) {
          wants.erase_at(i);
          removed = true;
        }
      if (removed) continue;
    }

    if (complete(node)) {
      if (!q.empty() && q.d == 1) have.push(one(q.n));
      if (is_group(node) && !exposure_closed(id, m.folded, false)) ++open_groups;
      Counter counter{m.next_id};
      if (free.size() != 0 && shares(m, id, free, counter).size() != 0) {
        far += 1 - double(free.size());
        return record(far, Value::list({Value::list({Value("done")})}), free, loose, held, over);
      }
      continue;
    }

    // Half built: one seam waiting for its second operand.
    Value gaps = holes(project(node, r.get("pos").as_vec2(), m.folded), m.roots);
    if (gaps.size() != 1 || node.get("parts").size() != 2 || held.size() != 0)
      return lost(free, loose);
    const Value& gap = gaps.at(0);
    Rational host = measure(m, gap.get("host"));
    if (host.empty()) return lost(free, loose);
    held = Value::list({one(host.n), Value(symbol(gap.get("law")))});
  }

  Value laws = Value::list();
  for (const Value& k : keys.items())
    if (is_law(k.as_string())) laws.push(k);
  Value way = way_to(view.ways, have, wants, laws, held);
  if (way.size() == 0) return lost(free, loose);

  if (turns > 0) {
    far += double(turns);
    way = Value::list({Value::list({Value(""), Value()})});
  }
  for (const Value& step : way.items()) far += cost(step);
  if (held.size() != 0) far -= 1;

  const Value& first = way.at(0);
  if (first.at(0).as_string() == "split") {
    std::int64_t w = first.at(1).at(0).as_int();
    std::size_t seams = 0;
    for (const Value& r : loose.items()) {
      if (!(measure(m, r.get("node")) == Rational{w, 1})) continue;
      std::size_t count = 0;
      for (const Visible& v : visible_bodies(r.get("node"), r.get("pos").as_vec2(), m.folded))
        if (is_operator(v.node)) ++count;
      seams = std::max(seams, count);
    }
    if (w > 1) far += 1 - double(seams) / double(w - 1);
  } else if (far > 0) {
    far += 0.25 * double(open_groups);
  }
  return record(far, way, free, loose, held, over);
}

}  // namespace tabrilo
