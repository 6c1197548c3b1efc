// goals.cpp: the station's bays and what occupies them, the motion goal, the addition
// discoveries, and the testing machine's state.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "admission/bays.h"
#include "session/construction_session.h"

namespace tabrilo {

namespace {

// Bays run along this line; the engine's stands rightmost.
constexpr double TRACK_Y = -1.4;
// One unit right of 1.4, where `Session::bays` puts the right edge of the first car.
constexpr Vec2 ENGINE_BAY = {2.4, TRACK_Y};

// Has no shape, so `goal_occupant` looks for a construction that measures exactly 1.
Value engine_goal() {
  return Value::map({{"pos", ENGINE_BAY}, {"quantity", 1}, {"asset", "engine"}});
}

// The shape's cells as integer pairs, sorted as `shape_cells` sorts them.
Value sorted_cells(const Value& shape) {
  // Pairs sort by x, then y. `goal_occupant` compares cell lists element by element, so [1,0],
  // [0,1], [0,0] must become [0,0], [0,1], [1,0] to match.
  std::vector<std::pair<std::int64_t, std::int64_t>> cells;
  for (const Value& c : shape.items())
    cells.emplace_back(static_cast<std::int64_t>(std::trunc(c.at(0).as_number())),
                       static_cast<std::int64_t>(std::trunc(c.at(1).as_number())));
  std::sort(cells.begin(), cells.end());
  Value out = Value::list();
  for (auto [x, y] : cells) out.push(Value::list({x, y}));
  return out;
}

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool paused(const Value& n) { return n.get("motion").get("paused").as_bool(); }

}  // namespace

// ---- bays --------------------------------------------------------------------------

Value Session::bays() const {
  if (!is_station()) return Value::list();
  std::vector<Value> goals;
  // Right edge of the next car; cars are laid from right to left. Two plain cars of width 1.2 get
  // centres 0.8 and -0.8, as each step moves the edge by 1.2 + 0.4.
  double edge = 1.4;
  for (const Value& car : station().get("cars").items()) {
    Value goal = Value::map();
    double width = 1.2;
    std::int64_t quantity = 0;
    if (car.is_map()) {
      // A shaped car takes its width from its shape and its quantity from its number of cells.
      width = shape_extent(car).x;
      Value cells = sorted_cells(car.get("shape"));
      quantity = static_cast<std::int64_t>(cells.size());
      goal.set("shape", std::move(cells));
    } else {
      quantity = static_cast<std::int64_t>(std::trunc(car.as_number()));
    }
    goal.set("pos", Vec2{edge - width / 2, TRACK_Y});
    goal.set("asset", "carriage");
    goal.set("quantity", quantity);
    goals.push_back(std::move(goal));
    edge -= width + 0.4;
  }
  // cars[0] stands nearest the engine. Reversing and then adding the engine makes the list run
  // from left to right.
  std::reverse(goals.begin(), goals.end());
  goals.push_back(engine_goal());
  return Value::list(std::move(goals));
}

// Gives the first matching root in model order, or an empty map, which callers recognise by its
// size of 0.
Value Session::goal_occupant(const Value& goal, Model& m) const {
  Vec2 at = goal.get("pos").as_vec2();
  const bool shaped = goal.has("shape");
  for (const Value& root : m.roots.items()) {
    const Value& node = root.get("node");
    double d = distance(root.get("pos").as_vec2(), at);
    // A shaped bay accepts a wider miss, 0.6 against 0.26, but wants exactly the same cells; its
    // quantity is not consulted.
    if (shaped) {
      if (d <= 0.6 && shape_cells(node) == goal.get("shape")) return root;
      continue;
    }
    if (d > 0.26) continue;
    if (is_group(node) && !exposure_closed(node_id(node), m.folded, false)) continue;
    // Compared as exact rationals, so a near miss in value does not fill the bay.
    if (measure(m, node) == Relation::rational(goal.get("quantity").as_int())) return root;
  }
  return Value::map();
}

// True when the station sets no goal, so `update_goal` can ask without checking.
bool Session::motion_goal_met() {
  const Value& goal = station().get("goal");
  if (!goal.is_map() || goal.size() == 0) return true;

  // Constructions standing in bays do not count as moving ones: with two in motion and one of them
  // in a bay, the count is 1.
  std::vector<std::int64_t> occupants;
  for (const Value& g : train_goal.items()) {
    Value occupant = goal_occupant(g, model);
    if (occupant.size() != 0) occupants.push_back(node_id(occupant.get("node")));
  }
  std::int64_t count = 0;
  bool within = false;
  for (const Value& root : model.roots.items()) {
    const Value& node = root.get("node");
    if (moving_in(node) &&
        std::find(occupants.begin(), occupants.end(), node_id(node)) == occupants.end())
      ++count;
    // Bay occupants are included here, unlike in the count above.
    within = within || (moves_within(node) && !paused(node));
  }
  // Truncated as `goal_fault` does; an absent count is 0, which any model meets.
  auto wanted = static_cast<std::int64_t>(std::trunc(goal.get("moving").as_number(0)));
  if (count < wanted) return false;
  return !goal.get("relative").as_bool() || within;
}

bool Session::moving_in(const Value& n) {
  // A paused construction still counts if some part of it, at any depth, has motion that is not
  // paused.
  if (n.has("motion") && !paused(n)) return true;
  for (const Value& p : n.get("parts").items())
    if (moving_in(p.get("node"))) return true;
  return false;
}

namespace {

std::vector<Rect> train_rooms(const Value& goals) {
  std::vector<Rect> out;
  for (const Value& goal : goals.items()) out.push_back(bay_room(goal));
  return out;
}

}  // namespace

// An empty Rect means there is no machine; `motion_area` tests for that by its width and height.
Rect Session::machine_area() const {
  if (!station().has("tool")) return Rect{};
  return clear_panel(train_rooms(train_goal));
}

Rect Session::motion_area() const {
  const Value goal = station().get("goal");
  if (!goal.is_map() || goal.size() == 0) return Rect{};
  std::vector<Rect> taken = train_rooms(train_goal);
  // The machine's panel is passed on as taken space, so the motion panel is chosen with it in
  // view.
  Rect machine = machine_area();
  if (machine.w > 0 && machine.h > 0) taken.push_back(machine);
  return clear_panel(taken);
}

// ---- checking the goal -------------------------------------------------------------

void Session::update_goal() {
  // Once addition is solved the keys are not scanned again.
  if (mode == "addition" && !solved.has("addition")) {
    std::vector<std::string> found;
    // Order and repeats do not matter: each wanted discovery has to appear among the keys at least
    // once.
    for (const MapEntry& e : keys.entries()) found.push_back(discovery(e.value));
    bool all = std::all_of(ADDITION_GOAL.begin(), ADDITION_GOAL.end(), [&](std::string_view t) {
      return std::find(found.begin(), found.end(), t) != found.end();
    });
    if (all) solved.set("addition", true);
  }
  if (!is_station()) return;

  bool bays_filled = true;
  for (const Value& g : train_goal.items())
    if (goal_occupant(g, model).size() == 0) bays_filled = false;
  // Worked out afresh on each call, so it can turn false again. A station without a tool ignores
  // `tool_ok`.
  goal_ready = bays_filled && motion_goal_met() && (tool_ok || !station().has("tool"));
  // Solving is never undone: a later move that breaks the goal leaves `solved` alone.
  if (goal_ready && mode != "custom") solved.set(mode, true);
}

// Returns the text that `update_goal` compares with the wanted discoveries, or "" for a key that
// counts as none.
std::string Session::discovery(const Value& n) const {
  if (n.size() == 0 || is_variable(n)) return "";
  if (is_operator(n)) {
    std::string s = symbol(n);
    // The signs are the typographic minus, times and division characters; an ASCII hyphen does not
    // match.
    return s == "+" || s == "\u2212" || s == "\u00d7" || s == "\u00f7" ? s : "";
  }
  Form f = symbolic_form(model, n);
  if (!f.is_constant()) return "";
  Rational q = f.terms[0].coef;
  // Only whole numbers from 1 to 9 count: 5 gives "5", while 1/2, -3 and 12 give "".
  if (q.d != 1 || q.n < 1 || q.n > 9) return "";
  return std::to_string(q.n);
}

// ---- the machine -------------------------------------------------------------------

void Session::empty_machine() {
  // Clears the same four fields that `read_tool` fills. With `tool_ok` false, a station with a
  // tool cannot become ready.
  tested_tool = Value::map();
  tool_results = Value::list();
  tool_ok = false;
  tool_tokens = Value::list();
}

// Each field falls back to an empty or wrapped value when the result lacks the expected kind.
// `goal_ready` reflects the new `tool_ok` only after the next `update_goal`.
void Session::read_tool(const Value& result) {
  tool_tokens = result.get("tokens").is_list() ? result.get("tokens")
                                               : Value::list({result.get("definition")});
  tested_tool = result.get("definition").is_map() ? result.get("definition") : Value::map();
  tool_results = result.get("outputs").is_list() ? result.get("outputs") : Value::list();
  tool_ok = result.get("passed").as_bool();
}

}  // namespace tabrilo
