// keys.cpp: the sandbox palette, station trays, tray pages and collections.
#include "session/keys.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/nodes.h"
#include "model/relation.h"

namespace tabrilo {

namespace {

// Keys a station tray takes earned tools up to.
constexpr std::size_t STATION_TRAY_LIMIT = 18;

// The laws of the palette's operators, slots 10 to 13.
Value operator_law(int i) {
  Value plus = "+";
  Value times = Value::list({"+", "+"});
  // Cases 1 and 3 wrap the laws of cases 0 and 2 as `forward` with port 0, so slot 11 is built on
  // slot 10's law and slot 13 on slot 12's.
  switch (i) {
    case 0:
      return plus;
    case 1:
      return Value::map({{"forward", plus}, {"port", 0}});
    case 2:
      return times;
    default:
      return Value::map({{"forward", times}, {"port", 0}});
  }
}

// Both `station_keys` and `given` ask this, so the variable key is laid in the tray and counted
// under the same condition.
bool gives_variable(const Value& station) {
  std::string_view kind = station.get("tool").get("kind").as_string();
  return kind == "function" || kind == "generator";
}

}  // namespace

// ---- palette and station keys ------------------------------------------------------

Value palette() {
  // The counter starts at 1 on each call and is drawn on in a fixed order, so every palette has
  // the same ids. Moving a block below would renumber the keys after it.
  Counter counter{1};
  Value keys = Value::map();
  for (std::int64_t i = 0; i <= 9; ++i) keys.set(i, value_node(Relation::rational(i), counter));
  for (int i = 0; i < 4; ++i)
    keys.set(10 + i, Value::map({{"id", _next(counter)}, {"law", operator_law(i)}}));
  for (int c = 0; c < 3; ++c) {
    // Material c has channel c at 1 and the others at 0: c = 1 gives {0, 1, 0}.
    Value rgb = Value::list();
    for (int k = 0; k < 3; ++k) rgb.push(Relation::to_value(Relation::rational(k == c ? 1 : 0)));
    keys.set(FIRST_MATERIAL + c, Value::map({{"id", _next(counter)}, {"rgb", rgb}}));
  }
  for (std::size_t i = 0; i < PICTURE_IDS.size(); ++i)
    keys.set(FIRST_MATERIAL + 3 + static_cast<std::int64_t>(i),
             Value::map({{"id", _next(counter)}, {"asset", PICTURE_IDS[i]}}));

  // The slots are spelled out, but the ids follow the order of this table, since the loop below
  // draws one per row.
  const std::pair<std::int64_t, MapEntry> marks[] = {
      {ROTATE, {"rotate", 1}},
      {RECORD, {"record", true}},
      {STOP, {"stop", true}},
      {FLAG, {"flag", true}},
      {SHARE, {"share", true}},
      {IMPORT, {"import", true}},
      {SHAPES, {"shape", "rect"}},
      {SHAPES + 1, {"shape", "ellipse"}},
      {SHAPES + 2, {"shape", "polygon"}},
      {SHAPES + 3, {"shape", "path"}},
  };
  for (const auto& [slot, mark] : marks) keys.set(slot, Value::map({{"id", _next(counter)}, mark}));
  return keys;
}

// Builds a whole palette for one lookup, so the key returned carries the id it has there. An
// unlisted symbol gives an empty Value.
Value symbol_key(std::string_view symbol) {
  for (const StationKey& k : STATION_KEYS)
    if (k.symbol == symbol) return palette().get(k.slot);
  return {};
}

Value station_keys(const Value& station, std::string_view mode, const Value& earned) {
  Value keys = Value::map();
  // `slot` moves only through `put`, which leaves no gaps. With two symbols, a function tool and
  // one entry in `tools`, the symbols take slots 0 and 1, the variable 2, the tool 3, and earned
  // tools begin at 4, which is what `given` returns. Earned tools must stay last, or they would
  // fall among the given slots.
  std::int64_t slot = 0;
  auto put = [&](Value key) { keys.set(slot++, std::move(key)); };

  if (station.get("keys").size() > 0) {
    Value full = palette();
    for (const Value& symbol : station.get("keys").items())
      for (const StationKey& k : STATION_KEYS)
        if (symbol.as_string() == k.symbol) put(full.get(k.slot));
  }
  if (gives_variable(station))
    put(Value::map({{"id", STATION_VARIABLE}, {"variable", STATION_VARIABLE}}));
  // Values share nothing mutable, so a copy is the deep copy the tray needs.
  for (const Value& tool : station.get("tools").items()) put(tool);

  // The limit counts the station's own keys but holds back only earned tools: after 15 own keys at
  // most three are added, and a station with more than 18 keeps them all.
  if (station.has("tool") || station.get("carry").as_bool()) {
    for (const MapEntry& e : earned.entries()) {
      if (keys.size() >= STATION_TRAY_LIMIT) break;
      // Earned tools are keyed by the mode they were earned in, so a station does not hand out its
      // own result.
      if (e.key.matches(mode)) continue;
      put(e.value);
    }
  }
  return keys;
}

std::int64_t given(std::string_view mode, const Value& station, std::int64_t palette_size) {
  // Matches what `start_world` lays down: with five palette entries, the paints take slots 0 to 4,
  // the image keys 5 and 6 and the record key 7, giving 8.
  if (mode == "world") return palette_size + 3;
  if (!station.is_map() || station.size() == 0) return 0;
  return static_cast<std::int64_t>(station.get("keys").size() + station.get("tools").size()) +
         (gives_variable(station) ? 1 : 0);
}

// ---- pages -------------------------------------------------------------------------

std::int64_t last_page(std::string_view mode) { return mode == "sandbox" ? 2 : 1; }

std::int64_t clamped_page(std::string_view mode, std::int64_t page) {
  return std::clamp<std::int64_t>(page, 0, last_page(mode));
}

// An empty tray passes. Slots 0 to 8 plus the delete slot make ten entries, as many as an ordinary
// page shows.
bool fits_one_page(const Value& keys) {
  for (const MapEntry& e : keys.entries())
    if (e.key.as_int() >= 9) return false;
  return true;
}

std::vector<std::int64_t> page_slots(std::string_view mode, bool station, const Value& keys,
                                     std::int64_t page) {
  if (mode == "sandbox") {
    // Page 0 is listed in runs of four, digits first and an operator at the end of each. Clamping
    // first means `default` stands for page 2 alone.
    switch (clamped_page(mode, page)) {
      case 0:
        return {7, 8, 9, 13, 4, 5, 6, 12, 1, 2, 3, 11, 0, ROTATE, DELETE, 10};
      case 1:
        return {15, 16, 17, 18, 19, 20, RECORD, STOP, FLAG, 35, 36, 37, 38};
      default:
        return {21, 22, 23, 24, 25, 26, 27, 28, SHARE, IMPORT};
    }
  }
  std::vector<std::int64_t> out;
  if (mode == "world") {
    for (std::int64_t i = 0; i <= 10; ++i) out.push_back(i);
    out.push_back(CHALLENGE_DELETE);
    return out;
  }
  if (station && fits_one_page(keys)) {
    for (std::int64_t i = 0; i <= 8; ++i) out.push_back(i);
    out.push_back(CHALLENGE_DELETE);
    return out;
  }
  // Page 1 gives slots 10 to 19. Outside the sandbox the page is at most 1, so this never reaches
  // slot 20.
  std::int64_t first = 10 * clamped_page(mode, page);
  for (std::int64_t i = first; i < first + 10; ++i) out.push_back(i);
  return out;
}

// ---- collections -------------------------------------------------------------------

Value contents_of(const Value& view) {
  Value out = Value::map();
  // The reverse of the filling loop in `open_collection`. Gaps survive: keys in slots 21 and 23
  // come out at 0 and 2, with no entry for 1.
  for (std::int64_t i = 0; i < 8; ++i) {
    const Value& key = view.get(FIRST_RETAINED + i);
    if (key.size() > 0) out.set(i, key);
  }
  return out;
}

namespace {

bool saved_key(const Key& k) { return k.is_int() && saved_slot(k.as_int()); }

// The outer tray's saved slots, with the folder in `slot` holding what the saved slots of
// `inner` hold; every other slot as `inner` has it, since the palette, marks and shapes are
// the same keys inside the collection. Slots keep the outer tray's order.
Value folded_back(const Value& outer, std::int64_t slot, const Value& inner) {
  std::vector<MapEntry> out;
  out.reserve(outer.size() + 1);
  // The folder's own slot is itself a saved slot, so it has to be tested before `saved_key`, or
  // the folder would keep its old contents. An unsaved key that `inner` lacks is dropped, which
  // carries a removal made inside the collection outwards.
  for (const MapEntry& e : outer.entries()) {
    if (e.key.is_int() && e.key.as_int() == slot)
      out.push_back(MapEntry{e.key, e.value.with("collection", contents_of(inner))});
    else if (saved_key(e.key))
      out.push_back(e);
    else if (inner.has(e.key))
      out.push_back(MapEntry{e.key, inner.get(e.key)});
  }
  // Unsaved keys added while the collection was open go to the end. Saved ones are skipped because
  // they are already inside the folder.
  for (const MapEntry& e : inner.entries())
    if (!saved_key(e.key) && !outer.has(e.key)) out.push_back(e);
  return Value::map(std::move(out));
}

}  // namespace

KeyTray open_collection(const KeyTray& tray, std::int64_t slot) {
  const Value& collection = tray.keys.get(slot).get("collection");
  if (!collection.is_map()) return tray;

  // The outer saved keys are left out before the folder's are set, so an index missing from the
  // folder shows as an empty slot and not as the outer key.
  Value view = Value::map();
  for (const MapEntry& e : tray.keys.entries())
    if (!(e.key.is_int() && saved_slot(e.key.as_int()))) view.set(e.key, e.value);
  for (std::int64_t i = 0; i < 8; ++i) {
    const Value& key = collection.get(i);
    if (key.size() > 0) view.set(FIRST_RETAINED + i, key);
  }
  KeyTray out{std::move(view), tray.collections};
  // The frame keeps the whole outer tray, the only place where the saved keys hidden by the view
  // survive until closing.
  out.collections.push(Value::map({{"slot", slot}, {"outer", tray.keys}}));
  return out;
}

KeyTray close_collection(const KeyTray& tray) {
  std::size_t n = tray.collections.size();
  if (n == 0) return tray;
  const Value& frame = tray.collections.at(n - 1);
  KeyTray out{folded_back(frame.get("outer"), frame.get("slot").as_int(), tray.keys),
              tray.collections};
  out.collections.erase_at(n - 1);
  return out;
}

Value merged_keys(const KeyTray& tray) {
  Value keys = tray.keys;
  // Works from the innermost frame outwards, because each result is the `inner` of the next: with
  // two open, frame 1 is folded first and its tray then goes into the folder of frame 0. With none
  // open the tray returns as it is.
  for (std::size_t i = tray.collections.size(); i-- > 0;) {
    const Value& frame = tray.collections.at(i);
    keys = folded_back(frame.get("outer"), frame.get("slot").as_int(), keys);
  }
  return keys;
}

KeyTray close_all_collections(const KeyTray& tray) {
  return KeyTray{merged_keys(tray), Value::list()};
}

}  // namespace tabrilo
