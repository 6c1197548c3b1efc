// modes.cpp: which modes exist, what each starts with, loading a mode from its record,
// the tray's collections, and granting earned tools to the sandbox.
#include <cmath>
#include <utility>

#include "admission/bays.h"
#include "admission/slots.h"
#include "admission/tools.h"
#include "session/construction_session.h"
#include "session/history.h"
#include "session/keys.h"
#include "session/world_start.h"

namespace tabrilo {

namespace {

// Switching modes replaces the session's live board, tray, page and history: `load_mode` clears
// the shared state, then either copies the mode's record from `sessions` or lets `start_fresh`
// build an opening board. The station and world builders number their nodes from one counter and
// store where it ended in `model.next_id`, so later nodes continue from there. The collection
// methods pass `keys` and `collections` through the functions on `KeyTray` and move both results
// back together, since neither makes sense without the other. Earned tools go into the live
// sandbox tray or its stored record, with `granted` remembering which have been placed.
constexpr std::string_view FIXED_MODES[] = {"home", "world", "sandbox", "challenges", "addition"};

// The addition playground's two blocks.
constexpr Color ADDITION_LEFT = {0x65 / 255.0, 0xc9 / 255.0, 0xdf / 255.0, 1};
constexpr Color ADDITION_RIGHT = {0xff / 255.0, 0xbd / 255.0, 0x62 / 255.0, 1};

// A carriage given in a bay: the pair [quantity, car index].
bool carriage_piece(const Value& piece) {
  return piece.is_list() && piece.size() == 2 && piece.at(0).is_number() && piece.at(1).is_number();
}

bool wide_layout(const Value& station) {
  for (const Value& k : station.get("keys").items()) {
    std::string_view s = k.as_string();
    // The second symbol is the minus sign U+2212, not the ASCII hyphen, so a key written "-" does
    // not count. A station with only "+" is not wide.
    if (s == "\u00d7" || s == "\u2212" || s == "\u00f7") return true;
  }
  return false;
}

}  // namespace

// ---- modes -------------------------------------------------------------------------

bool Session::known(std::string_view id) const {
  for (std::string_view m : FIXED_MODES)
    if (id == m) return true;
  return stations.has(id);
}

bool Session::is_station(std::string_view id) const { return stations.has(id); }

bool Session::playable() const {
  return mode == "world" || mode == "sandbox" || mode == "addition" || is_station();
}

// Falls back to an empty map outside stations, so callers can chain `get` without asking for the
// mode first.
Value Session::station() const {
  const Value& s = stations.get(std::string_view(mode));
  return s.is_map() ? s : Value::map();
}

std::int64_t Session::given() const {
  // The qualified name is needed, since a plain `given` would find this member.
  return tabrilo::given(mode, station(), static_cast<std::int64_t>(world_palette_.size()));
}

// Folds open collections into a copy; the live tray stays open as shown.
Value Session::merged_keys() const { return tabrilo::merged_keys(KeyTray{keys, collections}); }

Value Session::construction_state() const {
  return tabrilo::construction_state(model, merged_keys());
}

// ---- loading a mode ----------------------------------------------------------------

void Session::load_mode(std::string_view to) {
  collections = Value::list();
  // Set before the calls below, because `playable`, `station` and the record lookup all read
  // `mode`. The string is built before the assignment, so `to` may be a view of `mode` itself.
  mode = std::string(to);
  page = 0;
  past = Value::list();
  future = Value::list();
  empty_machine();
  goal_ready = false;
  train_goal = bays();
  // A mode that is not played keeps the last board and tray in memory, unshown.
  if (!playable()) return;

  if (const ModeRecord* record = find_record(sessions, mode)) {
    model = record->model;
    keys = record->keys;
    past = record->past;
    future = record->future;
    tested_tool = record->tested_tool;
    refresh_observations(model);
    const Value& tool = station().get("tool");
    // The record holds the tested tool but no result, so the evaluation is run again on the
    // restored board.
    if (tested_tool.size() != 0 && tool.is_map())
      read_tool(evaluate_tool(model, tool, tested_tool));
    // A stored page may lie outside the mode's range, so it is limited here.
    page = clamped_page(mode, record->page);
  } else {
    start_fresh();
  }
  // Comes after both branches because it writes into `keys`, which each of them replaces.
  if (mode == "sandbox") grant_earned();
  update_goal();
}

void Session::start_fresh() {
  model = Model{};
  if (mode == "sandbox") {
    keys = palette();
  } else if (is_station()) {
    keys = station_keys(station(), mode, earned);
    start_station();
  } else {
    keys = Value::map();
  }
  // Runs after the tray was set to an empty map, which `start_world` fills slot by slot.
  if (mode == "world") start_world();
  if (mode == "addition") {
    model.roots.push(placed_node(model.unit(ADDITION_LEFT), Vec2{-1.5, 0}));
    model.roots.push(placed_node(model.unit(ADDITION_RIGHT), Vec2{1.5, 0}));
  }
  refresh_observations(model);
}

void Session::start_station() {
  const Value s = station();
  Value items = Value::list();
  items.push(Value::map({{"pos", Vec2{2.4, -1.4}}, {"quantity", 1}, {"asset", "engine"}}));
  Value loose = Value::list();
  for (const Value& piece : s.get("pieces").items()) {
    if (!carriage_piece(piece)) {
      loose.push(piece);
      continue;
    }
    // Cars stand 1.6 apart to the left of the engine at 2.4: car 0 at 0.8, car 1 at -0.8, car 2 at
    // -2.4. A fraction is cut off, so 1.9 counts as car 1.
    double car = std::trunc(piece.at(1).as_number());
    items.push(Value::map(
        {{"pos", Vec2{0.8 - 1.6 * car, -1.4}}, {"quantity", piece.at(0)}, {"asset", "carriage"}}));
  }
  const bool wide = wide_layout(s);
  // Below the train, even where a tall shaped bay reaches down.
  double top = pieces_top(bays());
  for (const Value& item : laid_out(loose, top, wide ? 2 : 4, wide ? 1.6 : 0.6).items())
    items.push(item);

  Counter counter{model.next_id};
  for (const Value& built : built_items(items, counter).items()) {
    const Value& node = built.get("node");
    model.roots.push(placed_node(node, built.get("pos").as_vec2()));
    // Groups start folded unless their built item is marked `open`.
    if (is_group(node) && !built.get("open").as_bool()) model.folded.set(node_id(node), true);
  }
  model.next_id = counter.next;
}

// The world's things on the board; in the tray a paint key per palette letter, the
// mirror and quarter-turn image keys and the record key.
void Session::start_world() {
  std::int64_t slot = 0;
  Value paints = Value::map();  // letter -> paint key
  for (const MapEntry& e : world_palette_.entries()) {
    Value paint = Value::map({{"id", slot}, {"color", e.value}});
    if (e.key.matches("e")) paint.set("surface", Value::map({{"id", 0}, {"asset", "eye"}}));
    // `paints` must take its copy before the move into the tray on the next line.
    paints.set(e.key, paint);
    keys.set(slot, std::move(paint));
    ++slot;
  }
  Counter counter{1};
  model.roots = world_roots(world_things_, paints, counter);
  // The image keys are joined in a scratch model, so what `joined` records in its model stays off
  // the board, while their ids continue the board's counter.
  Model scratch;
  const Value poses[] = {Value::map({{"rotate", 0}, {"flip", true}}), Value::map({{"rotate", 1}})};
  for (const Value& p : poses) {
    Value pose = p.with("id", _next(counter));
    Value plus = Value::map({{"id", _next(counter)}, {"law", "+"}});
    keys.set(slot++, joined(scratch, plus, pose, counter, *setup_.clock));
  }
  keys.set(slot, Value::map({{"id", slot}, {"record", true}}));
  model.next_id = counter.next;
  // The entry 0 is what marks a model as a living world everywhere.
  model.folded = Value::map({{0, false}});
}

// ---- collections -------------------------------------------------------------------

void Session::open_collection(std::int64_t slot) {
  KeyTray tray = tabrilo::open_collection(KeyTray{keys, collections}, slot);
  keys = std::move(tray.keys);
  collections = std::move(tray.collections);
}

void Session::close_all_collections() {
  KeyTray tray = tabrilo::close_all_collections(KeyTray{keys, collections});
  keys = std::move(tray.keys);
  collections = std::move(tray.collections);
}

// ---- earned tools ------------------------------------------------------------------

void Session::grant_earned() {
  ModeRecord* record = find_record(sessions, "sandbox");
  // With no stored sandbox there is no tray to fill; the tools wait until `load_mode` enters the
  // sandbox.
  if (mode != "sandbox" && record == nullptr) return;
  Value& target = mode == "sandbox" ? keys : record->keys;
  for (const MapEntry& e : earned.entries()) {
    // Each tool is granted once, so one the player has removed does not come back.
    if (granted.has(e.key)) continue;
    // Asked again for each tool, since the previous one took a slot. When the tray is full the
    // rest stay out of `granted` and are tried at the next call.
    std::vector<std::int64_t> free = free_slots(target);
    if (free.empty()) return;
    target.set(free.front(), e.value);
    granted.set(e.key, true);
  }
}

}  // namespace tabrilo
