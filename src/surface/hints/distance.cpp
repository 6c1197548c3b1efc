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
#include "model/nodes.h"
#include "model/separation.h"
#include "surface/hints/hint.h"
#include "surface/hints/search.h"
#include "surface/hints/unknown.h"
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

// The symbol of the forward law of order k.
std::string forward_symbol(std::int64_t k) {
  if (k == 2) return "\u00d7";
  if (k == 3) return "^";
  return "+";
}

// The laws a seam reaches when operator keys are dropped on it: `drops[k]` is the fewest
// key drops that raise a "+" seam or a key's own seam to order k (0 for those themselves,
// -1 out of reach); orders above 3 are not tried.
struct Raising {
  std::vector<std::int64_t> keys;  // the forward orders of the station's operator keys
  std::int64_t drops[4] = {-1, -1, -1, -1};

  // Fewest drops from order `from` to order `to`, or -1.
  std::int64_t between(std::int64_t from, std::int64_t to) const {
    if (from == to) return 0;
    std::int64_t best = -1;
    for (std::int64_t k : keys)
      if (from + k <= to) {
        std::int64_t r = between(from + k, to);
        if (r >= 0 && (best < 0 || r + 1 < best)) best = r + 1;
      }
    return best;
  }
  // The key that begins raising order `from` towards `to`: the largest that fits.
  std::int64_t first_key(std::int64_t from, std::int64_t to) const {
    std::int64_t best = 0;
    for (std::int64_t k : keys)
      if (from + k <= to && between(from + k, to) >= 0) best = std::max(best, k);
    return best;
  }
};

Raising raising_of(Toy& view) {
  Raising out;
  const std::int64_t given = view.session->given();
  for (std::int64_t i = 0; i < given && i < std::int64_t(view.keys().size()); ++i) {
    const Value& key = view.keys().get(i);
    if (!is_operator(key) || is_equality(key) || reversed_law(key.get("law"))) continue;
    std::int64_t k = order(key.get("law"));
    if (k >= 1 && k <= 3 && std::find(out.keys.begin(), out.keys.end(), k) == out.keys.end())
      out.keys.push_back(k);
  }
  std::vector<std::int64_t> seeds = out.keys;
  seeds.push_back(1);
  for (std::int64_t k = 1; k <= 3; ++k)
    for (std::int64_t s : seeds) {
      std::int64_t r = s <= k ? out.between(s, k) : -1;
      if (r >= 0 && (out.drops[k] < 0 || r < out.drops[k])) out.drops[k] = r;
    }
  return out;
}

// The cost of one step of a way: "+" 1, a start or the end 0, a law reached only by
// raising a seam 2 and 2 more per key drop, anything else 2.
double cost(const Value& step, const Raising& raising) {
  std::string_view law = step.at(0).as_string();
  if (law == "+") return 1;
  if (law.empty() || law == "done") return 0;
  for (std::int64_t k = 2; k <= 3; ++k)
    if (law == forward_symbol(k) && raising.drops[k] > 0) return 2 + 2 * double(raising.drops[k]);
  return 2;
}

// A complete two-term construction whose one seam a key could raise: `have[at]` would
// become `value` after `extra` moves (the drops, and opening it when closed), beginning
// with the key of order `key`.
struct Raise {
  std::size_t at;
  std::int64_t value;
  double extra;
  std::int64_t key;
};

void raises_of(Model& m, const Value& node, bool closed, std::size_t at, const Raising& raising,
               std::vector<Raise>& out) {
  if (!is_group(node) || raising.keys.empty()) return;
  Value op;
  for (const Value& p : node.get("parts").items())
    if (is_operator(p.get("node"))) {
      if (op.is_map()) return;
      op = p.get("node");
    }
  if (!op.is_map() || is_equality(op) || reversed_law(op.get("law"))) return;
  const Value terms = constituents(node);
  if (terms.size() != 2) return;
  Rational a = measure(m, terms.at(0)), b = measure(m, terms.at(1));
  if (a.empty() || b.empty() || a.d != 1 || b.d != 1) return;
  const std::int64_t from = order(op.get("law"));
  for (std::int64_t to = from + 1; to <= 3; ++to) {
    std::int64_t r = raising.between(from, to);
    if (r <= 0) continue;
    std::int64_t v = worked_out(forward_symbol(to), a.n, b.n);
    if (v < 1 || v > SEARCH_VALUES) continue;
    out.push_back({at, v, double(r) + (closed ? 1 : 0), raising.first_key(from, to)});
  }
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

  // An equation station: its unknown, and the value the equations on the table bind it to.
  const std::int64_t var = unknown_of(view.keys(), view.session->given());
  const Rational bound =
      var != 0 && m.bindings.has(var) ? Relation::read_rational(m.bindings.get(var)) : Rational{};
  std::optional<Building> work;

  const Raising raising = raising_of(view);
  std::vector<Raise> raises;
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

    // The equation that binds the unknown is read apart, and so is a seam waiting for its
    // operand ("2 × _", then x into it). Once x is bound, what holds it is a quantity like
    // any other and the finished equation stays out of the way.
    if (var != 0 && (builds_equation(node, var) || (bound.empty() && !complete(node)))) {
      if (!bound.empty()) {
        bool equation = false;
        for (const Value& p : node.get("parts").items())
          equation = equation || is_equality(p.get("node"));
        if (equation || is_equality(node)) continue;
      } else {
        if (work) return lost(free, loose);
        work = building_of(m, node, var);
        if (!work) return lost(free, loose);
        continue;
      }
    }

    if (complete(node)) {
      if (!q.empty() && q.d == 1) {
        raises_of(m, node, is_group(node) && exposure_closed(id, m.folded, false), have.size(),
                  raising, raises);
        have.push(one(q.n));
      }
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

  // Each free bay that wants the bound value takes a copy of the variable key: its one
  // move is the bay's own, already counted.
  if (!bound.empty() && bound.d == 1)
    for (std::size_t i = wants.size(); i-- > 0;)
      if (wants.at(i) == one(bound.n)) wants.erase_at(i);

  Value laws = Value::list();
  for (const Value& k : keys.items())
    if (is_law(k.as_string())) laws.push(k);
  for (std::int64_t k = 2; k <= 3; ++k)
    if (raising.drops[k] >= 0 && !has_symbol(laws, forward_symbol(k)))
      laws.push(Value(forward_symbol(k)));

  // The plain table, then each choice of raised constructions (at most one raise each).
  Value way;
  double best = INF, extra = 0;
  std::int64_t raise_key = 0;
  std::vector<std::size_t> at;
  for (const Raise& r : raises)
    if (at.empty() || at.back() != r.at) at.push_back(r.at);
  std::vector<std::size_t> pick(at.size(), 0);  // 0: as it is, i: the i-th raise of it
  for (int combos = 0; combos < 64; ++combos) {
    Value tried = have;
    double more = 0;
    std::int64_t key = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
      if (pick[i] == 0) continue;
      std::size_t n = 0;
      for (const Raise& r : raises)
        if (r.at == at[i] && ++n == pick[i]) {
          tried.set_at(r.at, one(r.value));
          more += r.extra;
          if (key == 0) key = r.key;
        }
    }
    Value found = way_to(view.ways, tried, wants, laws, held);
    if (found.size() != 0) {
      double total = more;
      for (const Value& step : found.items()) total += cost(step, raising);
      if (total < best) {
        best = total, way = found, extra = more, raise_key = key;
      }
    }
    std::size_t i = 0;
    for (; i < at.size(); ++i) {
      std::size_t options = 0;
      for (const Raise& r : raises) options += r.at == at[i];
      if (++pick[i] <= options) break;
      pick[i] = 0;
    }
    if (i == at.size()) break;
  }
  // The unknown not bound yet: the fewest moves that bind it to a value some bays want,
  // and the way for the bays left with the pieces it leaves.
  Value first_move;
  if (var != 0 && bound.empty()) {
    std::vector<std::int64_t> pieces;
    for (const Value& h : have.items()) pieces.push_back(h.at(0).as_int());
    std::vector<std::string> symbols;
    for (const Value& l : laws.items())
      if (l.as_string() != "^") symbols.emplace_back(l.as_string());
    for (const Bound& b : ways_to_bind(work ? *work : Building{}, pieces, symbols)) {
      if (b.value.d != 1 || double(b.moves) >= best) continue;
      Value rest_wants = Value::list();
      for (const Value& w : wants.items())
        if (!(w == one(b.value.n))) rest_wants.push(w);
      if (rest_wants.size() == wants.size()) continue;
      Value rest_have = Value::list();
      for (std::size_t i = 0; i < have.size(); ++i)
        if (std::find(b.used.begin(), b.used.end(), i) == b.used.end()) rest_have.push(have.at(i));
      Value rest = way_to(view.ways, rest_have, rest_wants, laws, held);
      if (rest.size() == 0) continue;
      double total = double(b.moves);
      for (const Value& step : rest.items()) total += cost(step, raising);
      if (total < best) {
        best = total, extra = total, raise_key = 0, first_move = b.first;
        way = Value::list({Value::list({Value("="), one(b.value.n)})});
        for (const Value& step : rest.items()) way.push(step);
      }
    }
  }
  if (way.size() == 0) return lost(free, loose);
  far += extra;

  if (turns > 0) {
    far += double(turns);
    way = Value::list({Value::list({Value(""), Value()})});
  }
  // An equation's moves, and those of the way after it, are all in `extra` already.
  if (!first_move.present())
    for (const Value& step : way.items()) far += cost(step, raising);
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
  Value out = record(far, way, free, loose, held, over);
  if (raise_key > 0) out.set("raise", Value(forward_symbol(raise_key)));
  if (first_move.present()) out.set("unknown", first_move);
  return out;
}

}  // namespace tabrilo
