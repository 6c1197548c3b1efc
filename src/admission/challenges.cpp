// challenges.cpp: authoring a challenge from the sandbox board, offering keys to it,
// and the law and cell helpers it uses.
#include "admission/challenges.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "admission/bays.h"
#include "admission/sharing.h"
#include "admission/slots.h"
#include "admission/tools.h"
#include "model/evaluation.h"
#include "model/geometry.h"
#include "model/relation.h"
#include "model/separation.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

bool worth_one(Model& model, const Value& n) { return measure(model, n) == Rational{1, 1}; }

// The root's cells when it shows as exactly q separate unit bodies (q > 1), else empty.
Value piece_shape(Model& model, const Value& placed, std::int64_t q) {
  // A value of one or less has no shape to record, so the caller writes it as a plain number.
  if (q <= 1) return {};
  const Value& node = placed.get("node");
  std::vector<Body> shown =
      project(node.without("motion"), placed.get("pos").as_vec2(), model.folded);
  std::int64_t count = 0;
  for (const Body& b : shown) {
    if (b.seam) continue;
    // One body worth anything but 1 rules the shape out: a 3 shown as a 2 and a 1 is recorded as
    // the number 3, not as cells.
    if (!worth_one(model, b.node)) return {};
    ++count;
  }
  if (count != q) return {};
  Value cells = shape_cells(node);
  return cells.size() == 0 ? Value() : path_order(cells);
}

// Tray keys in slot order.
std::vector<Value> keys_in_order(const Value& keys) {
  // Sorting by slot makes the choice among several flagged tools definite: authored_challenge
  // takes the first, the one in the lowest slot.
  std::vector<std::pair<std::int64_t, Value>> slots;
  for (const MapEntry& e : keys.entries()) slots.emplace_back(e.key.as_int(), e.value);
  std::sort(slots.begin(), slots.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Value> out;
  for (auto& s : slots) out.push_back(std::move(s.second));
  return out;
}

// The linear search keeps the symbols in order of first use, which a sorted set would lose.
void add_symbol(Value& out, std::string_view symbol) {
  for (const Value& s : out.items())
    if (s.as_string() == symbol) return;
  out.push(Value(symbol));
}

// Everything but the id must match, so a key with any further field is not a quarter turn and is
// offered as a tool instead.
bool quarter_turn(const Value& n) { return n.without("id") == Value::map({{"rotate", 1}}); }

using Cell = std::pair<double, double>;

Cell cell_of(const Value& c) { return {c.at(0).as_number(), c.at(1).as_number()}; }

// True for one step along one axis. A diagonal neighbour sums to 2 and the cell itself to 0, so
// counting neighbours never counts the cell itself.
bool touching(Cell a, Cell b) {
  return std::fabs(a.first - b.first) + std::fabs(a.second - b.second) == 1;
}

}  // namespace

// ---- authoring ---------------------------------------------------------------------

Value authored_challenge(Model& model, const Value& keys) {
  std::vector<Value> flagged;
  for (const Value& key : keys_in_order(keys))
    if (key.get("goal").as_bool() && !tool_kind(key).empty()) flagged.push_back(key);

  Value cars = Value::list();
  Value pieces = Value::list();
  Value laws = Value::list();
  Value inputs = Value::list();
  std::int64_t moving = 0;
  bool relative = false;

  for (const Value& placed : model.roots.items()) {
    const Value& node = placed.get("node");
    Rational q = measure(model, node);
    // Only roots with a positive whole value take part; the others are passed over, flagged as
    // goals or not.
    if (q.empty() || q.d != 1 || q.n <= 0) continue;

    Value shape = piece_shape(model, placed, q.n);
    bool shaped = shape.size() > 0;
    Value piece = shaped ? Value::map({{"shape", shape}}) : Value::map({{"q", q.n}});
    const Value& asset = node.get("surface").get("asset");
    if (asset.is_string()) piece.set("paint", asset);
    // A bare number is enough unless there is a shape or paint to carry along.
    Value plain = shaped || piece.has("paint") ? piece : Value(q.n);

    // The order of these cases matters. With a flagged tool, every goal root that gets here is a
    // test input, even a moving one; without it, motion is looked at before the root can become a
    // car.
    if (!node.get("goal").as_bool()) {
      pieces.push(plain);
    } else if (!flagged.empty()) {
      inputs.push(shaped ? shape : Value(q.n));
    } else if (moves(node)) {
      ++moving;
      // One root that moves within itself makes the whole goal relative.
      relative = relative || moves_within(node);
      // Moving pieces come first, in board order.
      pieces.insert_at(static_cast<std::size_t>(moving - 1), plain);
    } else if (cars.size() < CAR_LIMIT) {
      cars.push(shaped ? Value::map({{"shape", shape}}) : Value(q.n));
      // Such a car also yields a piece that pairs its value with the car's index, so this must
      // follow the push: a 4 that is the second car gives [4, 1].
      if (asset.as_string() == "carriage" && !shaped)
        pieces.push(Value::list({q.n, static_cast<std::int64_t>(cars.size() - 1)}));
      collect_laws(model, node, laws);
    }
  }

  Value challenge = Value::map({{"cars", cars}, {"pieces", pieces}, {"keys", laws}});
  if (moving > 0) challenge.set("goal", Value::map({{"moving", moving}, {"relative", relative}}));
  if (!flagged.empty()) {
    // Only the first flagged tool is used, and if no objective can be made from it the whole
    // challenge is refused.
    Value tool = tool_objective(flagged.front(), inputs);
    if (tool.size() == 0) return {};
    challenge.set("tool", std::move(tool));
  }
  bool has_tool = challenge.has("tool");
  // A challenge needs something to reach (a car, a moving piece or a tool) and, unless it has a
  // tool, at least one piece to work with.
  if (cars.size() == 0 && moving == 0 && !has_tool) return {};
  if (pieces.size() == 0 && !has_tool) return {};
  // What the check at the next start or at import would refuse is never made, so every
  // challenge key that exists can be played, reopened and shared.
  if (!sound_challenge(challenge)) return {};
  return challenge;
}

// ---- offering keys -----------------------------------------------------------------

Value offered(const Value& keys, std::int64_t slot, const Value& n, const Value& earned) {
  Value key = keys.get(slot);
  Value challenge = key.get("challenge");
  if (!challenge.is_map()) return {};

  bool is_earned = false;
  // Earned tools are matched by their whole value; the station id they are stored under plays no
  // part.
  for (const MapEntry& e : earned.entries()) is_earned = is_earned || e.value == n;

  // The engine is tested first, so an engine that was also earned sets the payoff. Neither this
  // case nor the next counts towards OFFER_LIMIT.
  if (!is_group(n) && n.get("asset").as_string() == "engine") {
    challenge.set("payoff", true);
  } else if (is_earned) {
    challenge.set("carry", true);
  } else {
    Value listed = challenge.get("keys").is_list() ? challenge.get("keys") : Value::list();
    Value tools = challenge.get("tools").is_list() ? challenge.get("tools") : Value::list();
    // Symbols and tools share one limit.
    if (listed.size() + tools.size() >= OFFER_LIMIT) return {};
    // Keys with a symbol of their own are listed once by that symbol; any other key is stored
    // whole among the tools.
    if (is_operator(n) && station_key(symbol(n))) {
      add_symbol(listed, symbol(n));
    } else if (quarter_turn(n)) {
      add_symbol(listed, "\u21bb");
    } else if (n.get("record").as_bool()) {
      add_symbol(listed, "\u25cf");
    } else if (n.get("stop").as_bool()) {
      add_symbol(listed, "\u25a0");
    } else {
      tools.push(n);
    }
    challenge.set("keys", std::move(listed));
    if (tools.size() > 0) challenge.set("tools", std::move(tools));
  }
  Value changed = key.with("challenge", std::move(challenge));
  std::int64_t budget = DEFINITION_BUDGET;
  // The changed key is checked whole before a plan is made, so a refused offer leaves the tray's
  // key as it was.
  if (!sound_definition(changed, 0, budget)) return {};
  return Value::map({{"op", "keys"}, {"paint_key", slot}, {"definition", std::move(changed)}});
}

// ---- helpers -----------------------------------------------------------------------

void collect_laws(Model& model, const Value& n, Value& out) {
  // An operator ends the descent: it adds at most its own symbol, and equality adds none.
  if (is_operator(n)) {
    if (!is_equality(n) && station_key(symbol(n))) add_symbol(out, symbol(n));
    return;
  }
  if (!is_group(n)) return;
  // A chain such as 1+1+1 stops here, so its joins are not listed. With 2+1 the 2 is not worth
  // one, and the parts are searched.
  bool plain_chain = true;
  Value terms = constituents(n);
  for (const Value& c : terms.items())
    plain_chain = plain_chain && !is_group(c) && worth_one(model, c);
  if (plain_chain) return;
  for (const Value& p : n.get("parts").items()) collect_laws(model, p.get("node"), out);
}

// Walks the cells greedily without backtracking, comparing cells pairwise, which suits small
// shapes.
Value path_order(const Value& cells) {
  std::vector<Cell> left;
  for (const Value& c : cells.items()) left.push_back(cell_of(c));
  if (left.empty()) return Value::list();

  std::size_t start = 0;
  // Starts above any possible count so that the first cell is always accepted; on a tie the
  // earlier cell stays. For (1,0), (0,0), (2,0) the counts are 2, 1, 1, so the walk starts at
  // (0,0), an end of the line.
  std::size_t fewest = left.size() + 1;
  for (std::size_t i = 0; i < left.size(); ++i) {
    std::size_t count = static_cast<std::size_t>(
        std::count_if(left.begin(), left.end(), [&](Cell o) { return touching(left[i], o); }));
    if (count < fewest) {
      fewest = count;
      start = i;
    }
  }

  // The order holds indices, so the result can return the given cell values themselves.
  std::vector<std::size_t> order{start};
  std::set<Cell> taken{left[start]};
  std::vector<std::size_t> remaining;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (i != start) remaining.push_back(i);

  auto touches_taken = [&](Cell c) {
    for (Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}})
      if (taken.count({c.first + d.first, c.second + d.second})) return true;
    return false;
  };
  while (!remaining.empty()) {
    // Prefers a neighbour of the last cell, then of any cell taken, then whatever is left. In a T
    // of (0,0), (1,0), (2,0), (1,1) the walk reaches (2,0), finds no neighbour there, and takes
    // (1,1) because it touches (1,0).
    Cell last = left[order.back()];
    auto next = std::find_if(remaining.begin(), remaining.end(),
                             [&](std::size_t i) { return touching(left[i], last); });
    if (next == remaining.end())
      next = std::find_if(remaining.begin(), remaining.end(),
                          [&](std::size_t i) { return touches_taken(left[i]); });
    // Separate groups of cells end up here; each pass removes one cell, so the loop always ends.
    if (next == remaining.end()) next = remaining.begin();
    // Both uses of next must come before the erase, which invalidates it.
    order.push_back(*next);
    taken.insert(left[*next]);
    remaining.erase(next);
  }

  std::vector<Value> out;
  for (std::size_t i : order) out.push_back(cells.at(i));
  return Value::list(std::move(out));
}

}  // namespace tabrilo
