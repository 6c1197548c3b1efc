// hints.cpp: when a hint shows, what the view tells the hint engine, and the way on in
// each kind of mode (the world's image keys, the sandbox's first drag, a recording, the
// bays, the machine and the motion key).
#include "surface/hints/hint.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "admission/tools.h"
#include "living/living.h"
#include "model/evaluation.h"
#include "model/functions.h"
#include "surface/hints/search.h"
#include "surface/input/gestures.h"
#include "surface/view/layout.h"
#include "surface/view/rects.h"
#include "surface/view/toy.h"
#include "value/serialize.h"

namespace tabrilo {

namespace {

bool first_of_a_world(const Toy& view) {
  const std::string& mode = view.screen_mode();
  for (const Value& w : view.worlds.items())
    if (w.get("stations").at(0).get("id").as_string() == mode) return true;
  return false;
}

// The playground's first moves show at once, like a world's first station; after them
// the playground lets the child explore for STUCK seconds, like any other station.
bool waiting(const Toy& view) {
  if (!view.platform.clock) return false;
  bool patient = view.is_station() ? !first_of_a_world(view)
                                   : view.screen_mode() == "addition" && view.keys().size() != 0;
  if (!patient) return false;
  return double(view.platform.clock->monotonic_ms() - view.moved_at) < STUCK * 1000.0;
}

bool solved_here(const Toy& view) {
  return view.solved().get(std::string_view(view.screen_mode())).as_bool();
}

bool has_symbol(const Value& keys, std::string_view symbol) {
  for (const Value& k : keys.items())
    if (k.as_string() == symbol) return true;
  return false;
}

// The centre of slot i when the current page shows it, else of the first page tab.
std::optional<Vec2> slot_point(const Toy& view, std::int64_t i) {
  if (i >= 0 && std::size_t(i) < view.slots.size() && has_area(view.slots[std::size_t(i)]))
    return center_of(view.slots[std::size_t(i)]);
  if (!view.page_tabs.empty()) return center_of(view.page_tabs[0]);
  return std::nullopt;
}

std::vector<Vec2> pair(std::optional<Vec2> from, Vec2 to) {
  if (!from) return {};
  return {*from, to};
}

// Whether some standing block belongs to a twin of that kind already: through a group
// around it, or on the block itself (a limb of one block carries its twin there).
bool twinned(const Value& blocks, bool mirror) {
  auto of_kind = [mirror](const Value& n) {
    if (!n.has("twin")) return false;
    bool flip = n.get("flip").as_bool();
    return mirror ? flip : (!flip && n.get("turn").as_number() != 0);
  };
  for (const Value& b : blocks.items()) {
    if (of_kind(b.get("node"))) return true;
    for (const Value& w : b.get("within").items())
      if (of_kind(w)) return true;
  }
  return false;
}

// Where a block stands at rest: every world motion holds still while the player grasps,
// so a drag aimed there lands on the block even while it walks or sways.
Vec2 resting_center(const Toy& view, const Value& block) {
  Rect r = view.rect(block);
  Vec2 offset = view.animated(block);
  return {r.x + r.w / 2 - offset.x, r.y + r.h / 2 - offset.y};
}

// An image key that would grow a twin on a limb of a standing thing.
std::vector<Vec2> world_way(Toy& view) {
  Model& m = view.model();
  const Value blocks = view.standing_blocks();
  for (const MapEntry& e : view.keys().entries()) {
    const Value images = Living::terms(e.value);
    if (images.size() == 0) continue;
    bool mirror = false;
    for (const Value& step : images.at(0).items()) mirror = mirror || step.get("flip").as_bool();
    if (twinned(blocks, mirror)) continue;
    const std::size_t n = blocks.size();
    for (std::size_t k = 0; k < n; ++k) {
      const Value& b = blocks.at(mirror ? k : n - 1 - k);
      std::int64_t id = node_id(b.get("node"));
      if (Living::meant(Living::run(Living::way_to(m.roots, id))).size() <= 1) continue;
      Counter counter{m.next_id};
      if (!Living::applied(m, m.roots, id, e.value, counter, *view.platform.clock)) continue;
      std::optional<Vec2> from = slot_point(view, e.key.as_int());
      if (!from) continue;
      // Only a drag that the world takes is suggested.
      Vec2 to = resting_center(view, b);
      Value subject = Value::map({{"definition", e.value}, {"slot", e.key.as_int()}});
      if (!simulated(view, subject, 0, *from, to).model) continue;
      return {*from, to};
    }
  }
  return {};
}

// The motion key onto the first loose piece that stands still.
std::vector<Vec2> motion_way(Toy& view, const Value& loose) {
  if (!has_symbol(view.station().get("keys"), "\u25cf")) return {};
  for (const Value& r : loose.items()) {
    if (Toy::moving_in(r.get("node"))) continue;
    std::int64_t id = node_id(r.get("node"));
    for (const Value& g : view.geometry.items())
      if (g.get("root").as_int() == id && !g.get("seam").as_bool())
        return pair(slot_point(view, 0), center_of(view.rect(g)));
  }
  return {};
}

std::vector<Vec2> machine_way(Toy& view, const Value& loose) {
  Rect area = view.machine_area();
  Vec2 machine = view.screen({area.x + area.w / 2, area.y + area.h / 2});
  const bool function = view.station().get("tool").get("kind").as_string() == "function";
  Value put = function ? rule_step(view) : Value::list();
  if (put.size() == 0) put = tool_step(view);
  if (put.size() == 0) {
    // A motion tool wants a recorded motion first: the motion key onto a piece.
    if (view.station().get("tool").get("kind").as_string() == "motion") {
      std::vector<Vec2> record = motion_way(view, loose);
      if (!record.empty()) return record;
    }
    if (view.session->tool_tokens.size() != 0 && !view.tool_ok()) return {machine};
    return {};
  }
  const Value& what = put.at(0);
  if (what.is_map()) {
    for (const Value& g : view.geometry.items())
      if (g.get("root").as_int() == node_id(what.get("node")) && !g.get("seam").as_bool())
        if (std::optional<Vec2> at = grasp_point(view, g)) return {*at, machine};
    return {view.screen(what.get("pos").as_vec2()), machine};
  }
  return pair(slot_point(view, what.as_int()), machine);
}

// The lowest key slot whose key passes the test, or -1.
template <typename Test>
std::int64_t first_slot(const Value& keys, Test test) {
  std::int64_t found = -1;
  for (const MapEntry& e : keys.entries())
    if (test(e.value) && (found < 0 || e.key.as_int() < found)) found = e.key.as_int();
  return found;
}

}  // namespace

std::vector<Vec2> shown_hint(const Toy& view) {
  if (waiting(view)) return {};
  if (view.is_station() && view.goal_ready()) {
    if (view.departure > 0) return {};
    return {center_of(view.next_rect)};
  }
  return view.told ? *view.told : std::vector<Vec2>{};
}

std::vector<Vec2> hint(Toy& view) {
  if (!waiting(view) && !(view.is_station() && view.goal_ready()) && !view.told) next_step(view);
  return shown_hint(view);
}

void next_step(Toy& view) {
  if (view.past().size() == 0) view.ended.clear();
  view.told = way_on(view);
  // A dead end says so gently: undo, in a station and in the playground alike.
  const bool goal_screen = view.is_station() || view.screen_mode() == "addition";
  if (view.told->empty() && view.guided && goal_screen && !view.goal_ready() &&
      !solved_here(view) && view.past().size() != 0)
    view.told = std::vector<Vec2>{center_of(view.undo_rect)};
}

std::vector<Vec2> way_on(Toy& view) {
  const std::string& mode = view.screen_mode();
  if (mode == "world" && view.living()) return world_way(view);
  if (mode == "sandbox") {
    if (view.page() != 0 || view.model().roots.size() != 0 || view.past().size() != 0) return {};
    return pair(slot_point(view, view.selected_key >= 0 ? view.selected_key : 1),
                center_of(view.board));
  }
  if (mode == "addition") return playground_way(view);
  if (!view.is_station() || view.goal_ready() || solved_here(view)) return {};

  if (view.record_target != 0) {
    for (const Value& g : view.geometry.items())
      if (g.get("root").as_int() == view.record_target && !g.get("seam").as_bool()) {
        Vec2 c = center_of(view.rect(g));
        return {c, {c.x + 2.2 * view.scale_px, c.y - 1.2 * view.scale_px}};
      }
    return {};
  }

  const Value now = missing(view, view.model());
  const double far = now.get("far").as_number();
  if (far > 0) {
    if (std::isinf(far) || view.station().get("carry").as_bool()) return {};
    return nearest(view, now);
  }
  if (view.station().has("tool")) return machine_way(view, now.get("loose"));
  return motion_way(view, now.get("loose"));
}

Value rule_step(Toy& view) {
  const Value station = view.station();
  const Value& tool = station.get("tool");
  if (tool.get("kind").as_string() != "function") return Value::list();
  const Value& results = view.tool_results();
  for (const Value& r : results.items())
    if (!r.is_number()) return Value::list();

  const std::int64_t input = first_slot(view.keys(), [](const Value& k) { return is_variable(k); });
  if (input < 0) return Value::list();

  const Value& examples = tool.get("examples");
  auto whole = [](const Value& v) { return Value(static_cast<std::int64_t>(v.as_number())); };
  Value inputs = Value::list(), outputs = Value::list();
  for (const Value& ex : examples.items()) {
    inputs.push(whole(ex.at(0)));
    outputs.push(whole(view.expected_output(ex)));
  }
  // Each supply: its vector and what to put in the machine for it.
  std::vector<std::pair<Value, Value>> supplies = {{inputs, Value(input)}};
  Model& m = view.model();
  for (const Value& r : m.roots.items()) {
    Rational q = measure(m, r.get("node"));
    if (q.empty()) continue;
    Value repeated = Value::list();
    for (std::size_t i = 0; i < examples.size(); ++i)
      repeated.push(Value(static_cast<std::int64_t>(std::trunc(double(q.n) / double(q.d)))));
    supplies.push_back({repeated, r});
  }

  const Value& tokens = view.session->tool_tokens;
  Value so_far = Value::list();
  if (tokens.size() != 0) {
    Value made = Value::list();
    for (const Value& r : results.items()) made.push(whole(r));
    so_far.push(made);
  }
  Value held = Value::list();
  if (so_far.size() != 0 && is_operator(tokens.at(tokens.size() - 1)))
    held = Value::list({so_far.at(0), Value(symbol(tokens.at(tokens.size() - 1)))});
  Value laws = Value::list();
  for (const Value& k : station.get("keys").items())
    if (is_law(k.as_string())) laws.push(k);
  Value supply = Value::list();
  for (const auto& s : supplies) supply.push(s.first);

  Value way = way_to(view.ways, held.size() != 0 ? Value::list() : so_far, Value::list({outputs}),
                     laws, held, supply);
  const Value step = way.size() != 0 ? way.at(0) : Value::list({Value("done")});
  std::string_view law = step.at(0).as_string();
  if (law == "done") return Value::list();
  if (is_law(law) && held.size() == 0) {
    std::int64_t slot =
        first_slot(view.keys(), [&](const Value& k) { return is_operator(k) && symbol(k) == law; });
    return slot < 0 ? Value::list() : Value::list({Value(slot)});
  }
  const Value& last = step.at(step.size() - 1);
  for (const auto& s : supplies)
    if (s.first == last) return Value::list({s.second});
  return Value::list();
}

Value tool_step(Toy& view) {
  const Value tool = view.station().get("tool");
  if (tool.size() == 0 || view.tool_ok()) return Value::list();
  Model& m = view.model();
  // What may go into the machine: every key of the tray and every piece standing still.
  std::vector<std::pair<Value, Value>> offers;  // the node dropped, what to put there
  for (const MapEntry& e : view.keys().entries())
    offers.push_back({e.value, Value(e.key.as_int())});
  for (const Value& r : m.roots.items())
    if (!Toy::moving_in(r.get("node"))) offers.push_back({r.get("node"), r});
  // Breadth-first over the rules the machine could hold, as the admission would build
  // and test them: the first offer of the shortest rule that passes is the next one.
  struct Rule {
    Value tokens;
    std::size_t first;
  };
  const std::string_view kind = tool.get("kind").as_string();
  const bool arithmetic = kind == "function" || kind == "generator";
  std::vector<Rule> frontier = {{view.session->tool_tokens, offers.size()}};
  std::set<std::string> seen;
  for (std::size_t depth = 0; depth < TOOL_STEPS && !frontier.empty(); ++depth) {
    std::vector<Rule> next;
    for (const Rule& r : frontier)
      for (std::size_t i = 0; i < offers.size(); ++i) {
        // Two operands in a row join by "+", as an operator between them would: only the
        // rule with the operator is tried.
        const Value& last = r.tokens.size() != 0 ? r.tokens.at(r.tokens.size() - 1) : Value();
        if (arithmetic && r.tokens.size() != 0 && !is_operator(last) &&
            !is_operator(offers[i].first))
          continue;
        Value tokens = rule_with(m, offers[i].first, tool, r.tokens, false);
        if (tokens.size() == 0 || !seen.insert(serialize(tokens)).second) continue;
        if (seen.size() > TOOL_SEEN) return Value::list();
        Counter counter{m.next_id + RULE_IDS};
        Value definition = rule(m, tokens, counter, *view.platform.clock);
        std::size_t first = r.first < offers.size() ? r.first : i;
        if (evaluate_tool(m, tool, definition).get("passed").as_bool())
          return Value::list({offers[first].second});
        next.push_back({tokens, first});
      }
    frontier = std::move(next);
  }
  return Value::list();
}

}  // namespace tabrilo
