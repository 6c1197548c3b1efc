// content.cpp: reading and checking assets/stations.json and assets/world.json.
#include "session/content.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "admission/slots.h"
#include "value/json.h"

namespace tabrilo {

namespace {

// Turns the two JSON texts into a Content, or into one error string at the first fault met.
// Reading starts with the stations text and goes on to the world text, each parsed first and then
// walked record by record. The checkers nest as the data does: an inner one names a key relative
// to the value it was given, and its callers prepend their own keys on the way out. Data is stored
// only after its own check, and a result with an error carries an empty Content.
const char* const TOOL_KINDS[] = {"function", "generator", "turn", "motion"};

// What is wrong and at which key, relative to the record checked; no `what` when sound.
struct Fault {
  // Empty when the fault is in the checked value itself; starts with "[" when it is in a list
  // element of that value.
  std::string key;
  std::string what;
  // True means faulty, so `if (Fault f = check(...)) return f;` leaves at the first fault. A fault
  // built with an empty `what` would pass as sound.
  explicit operator bool() const { return !what.empty(); }
};

Fault ok() { return {}; }
Fault wrong(std::string key, std::string what) { return {std::move(key), std::move(what)}; }

// An empty key gives a bare index: indexed("", 2) is "[2]", which `under` later joins without a
// dot.
std::string indexed(std::string_view key, std::size_t i) {
  return std::string(key) + "[" + std::to_string(i) + "]";
}

// The fault seen from the record that holds the checked one under `key`.
Fault under(const std::string& key, Fault f) {
  // A sound result passes through untouched, so callers can wrap a check in `under` without
  // testing it first.
  if (!f) return f;
  // Builds the path from the inside out: "[2]" under "shape" becomes "shape[2]", and that under
  // "cars[1]" becomes "cars[1].shape[2]".
  if (f.key.empty())
    f.key = key;
  else if (f.key.front() == '[')
    f.key = key + f.key;
  else
    f.key = key + "." + f.key;
  return f;
}

std::string message(const Fault& f) {
  if (!f) return {};
  return f.key.empty() ? f.what : f.key + ": " + f.what;
}

// The text of a value in a message: strings quoted, anything else by its kind.
std::string shown(const Value& v) {
  // Numbers are written in full because messages quote a car index; a real shows six decimals, so
  // 1.5 reads "1.500000".
  if (v.is_string()) return "\"" + std::string(v.as_string()) + "\"";
  if (v.is_int()) return std::to_string(v.as_int());
  if (v.is_real()) return std::to_string(v.as_real());
  if (v.is_list()) return "a list";
  if (v.is_map()) return "an object";
  if (v.is_bool()) return v.as_bool() ? "true" : "false";
  return "nothing";
}

bool pair_of_numbers(const Value& v) {
  return v.is_list() && v.size() == 2 && v.at(0).is_number() && v.at(1).is_number();
}

// A non-empty list of [x, y] cells.
Fault cells_fault(const Value& cells) {
  if (!cells.is_list() || cells.size() == 0)
    return wrong("", "wants a non-empty list of [x, y] cells");
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (!pair_of_numbers(cells.at(i))) return wrong(indexed("", i), "wants an [x, y] cell");
  return ok();
}

// A car's shape also starts at 0 in both x and y, as the bay compares it.
Fault car_shape_fault(const Value& cells) {
  // Must come first: the loop below reads two numbers from each cell, and a non-empty list is what
  // makes both minima finite.
  if (Fault f = cells_fault(cells)) return f;
  double x = INFINITY, y = INFINITY;
  for (const Value& c : cells.items()) {
    // Truncated as `sorted_cells` truncates, so the check sees the cells the bay will hold. Cells
    // [1,0] and [2,0] give x = 1 and are refused; [0,1] and [1,0] pass, since the two zeros may
    // come from different cells.
    x = std::min(x, std::trunc(c.at(0).as_number()));
    y = std::min(y, std::trunc(c.at(1).as_number()));
  }
  if (x != 0 || y != 0) return wrong("", "wants its smallest x and smallest y to be 0");
  return ok();
}

Fault car_fault(const Value& car) {
  // A plain number is a quantity without a shape; `Session::bays` truncates it to an integer.
  if (car.is_number()) return ok();
  if (!car.is_map() || !car.has("shape"))
    return wrong("", "wants a number or an object with a shape");
  return under("shape", car_shape_fault(car.get("shape")));
}

// `cars` is the length of the station's train and bounds the car index a pair may name.
Fault piece_fault(const Value& piece, std::size_t cars) {
  if (piece.is_number()) return ok();
  if (piece.is_list()) {
    if (!pair_of_numbers(piece)) return wrong("", "wants a pair [quantity, car index]");
    // Compared as a double, before any conversion to an integer, so a huge index cannot overflow.
    // In a train of 3 the indices 0 to 2 pass and 1.9 names car 1; with no cars, no index passes.
    double car = std::trunc(piece.at(1).as_number());
    if (car < 0 || car >= static_cast<double>(cars))
      return wrong("[1]",
                   "car " + shown(piece.at(1)) + " is not in a train of " + std::to_string(cars));
    return ok();
  }
  if (!piece.is_map())
    return wrong("", "wants a number, an object or a pair [quantity, car index]");
  if (piece.has("q") && !piece.get("q").is_number()) return wrong("q", "wants a number");
  // Only the cells are checked: unlike a car's shape, a piece's shape need not start at 0.
  if (piece.has("shape"))
    if (Fault f = under("shape", cells_fault(piece.get("shape")))) return f;
  if (piece.has("paint") && !piece.get("paint").is_string())
    return wrong("paint", "wants a string");
  return ok();
}

// The kind is settled first because it decides what the example pairs must hold; examples may be
// absent.
Fault tool_fault(const Value& tool) {
  if (!tool.is_map()) return wrong("", "wants an object");
  std::string_view kind = tool.get("kind").as_string();
  bool known_kind = false;
  for (const char* k : TOOL_KINDS) known_kind = known_kind || kind == k;
  if (!known_kind) return wrong("kind", shown(tool.get("kind")) + " is no tool kind");
  if (!tool.has("examples")) return ok();
  const Value& examples = tool.get("examples");
  if (!examples.is_list()) return wrong("examples", "wants a list of [input, wanted] pairs");
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const Value& e = examples.at(i);
    std::string key = indexed("examples", i);
    if (!e.is_list() || e.size() != 2) return wrong(key, "wants a pair [input, wanted]");
    // A turn maps one shape to another, so both halves are cell lists. A motion pair is checked
    // for its length alone, and the remaining kinds need two numbers.
    if (kind == "turn") {
      if (Fault f = under(key + "[0]", cells_fault(e.at(0)))) return f;
      if (Fault f = under(key + "[1]", cells_fault(e.at(1)))) return f;
    } else if (kind != "motion" && !pair_of_numbers(e)) {
      return wrong(key, "wants two numbers");
    }
  }
  return ok();
}

// Takes the station's pieces as well, because the number of moving constructions decides which
// pieces need a shape.
Fault goal_fault(const Value& goal, const Value& pieces) {
  if (!goal.is_map()) return wrong("", "wants an object");
  if (goal.has("moving") && !goal.get("moving").is_number())
    return wrong("moving", "wants a number");
  if (goal.has("relative") && !goal.get("relative").is_bool())
    return wrong("relative", "wants a boolean");
  // Each wanted moving construction shows a piece in its lane: piece k, or the last.
  double moving = std::trunc(goal.get("moving").as_number(0));
  // After truncation an absent count, 0 and 0.9 all ask for no moving construction, so the pieces
  // do not matter.
  if (moving < 1) return ok();
  if (pieces.size() == 0) return wrong("moving", "wants pieces to show in its lanes");
  // Stops at the shorter of the two counts. With moving 5 and two pieces both need a shape, since
  // the last one serves the remaining lanes; with moving 1 only pieces[0] does.
  for (std::size_t k = 0; k < pieces.size() && static_cast<double>(k) < moving; ++k)
    if (!pieces.at(k).has("shape"))
      return wrong("moving", "wants " + indexed("pieces", k) + " to be an object with a shape");
  return ok();
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string_view> characters(std::string_view text) {
  // The views point into `text` and are valid only as long as its storage is.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Where char is signed, a byte from 0x80 up would be negative and count as ASCII without this
    // cast.
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 starts a character of two bytes. A stray continuation
    // byte counts as one, so the loop always advances.
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xe  ? 3
                    : (c >> 3) == 0x1e ? 4
                                       : 1;
    // A character cut off at the end of the text yields the bytes that are left instead of running
    // past them.
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Cars are checked before pieces, whose pairs index into them, and pieces before the goal, which
// relies on them being a list.
Fault station_record_fault(const Value& station) {
  if (!station.is_map()) return wrong("", "wants an object");
  const Value& cars = station.get("cars");
  if (!cars.is_list()) return wrong("cars", "wants a list");
  for (std::size_t i = 0; i < cars.size(); ++i)
    if (Fault f = under(indexed("cars", i), car_fault(cars.at(i)))) return f;
  const Value& pieces = station.get("pieces");
  if (!pieces.is_list()) return wrong("pieces", "wants a list");
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (Fault f = under(indexed("pieces", i), piece_fault(pieces.at(i), cars.size()))) return f;
  // From here on the keys are optional: an absent one is sound, a present one must have the right
  // form.
  if (station.has("keys")) {
    const Value& keys = station.get("keys");
    if (!keys.is_list()) return wrong("keys", "wants a list of symbols");
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (!keys.at(i).is_string() || !station_key(keys.at(i).as_string()))
        return wrong(indexed("keys", i), shown(keys.at(i)) + " is no station key");
  }
  if (station.has("tools")) {
    const Value& tools = station.get("tools");
    if (!tools.is_list()) return wrong("tools", "wants a list of keys");
    for (std::size_t i = 0; i < tools.size(); ++i)
      if (!tools.at(i).is_map() || tools.at(i).size() == 0)
        return wrong(indexed("tools", i), "wants a key");
  }
  if (station.has("tool"))
    if (Fault f = under("tool", tool_fault(station.get("tool")))) return f;
  if (station.has("goal"))
    if (Fault f = under("goal", goal_fault(station.get("goal"), pieces))) return f;
  for (const char* flag : {"carry", "payoff"})
    if (station.has(flag) && !station.get(flag).is_bool()) return wrong(flag, "wants a boolean");
  return ok();
}

// Calls itself for limbs, so nested faults read like "limbs[0].limbs[1].rows". `limb` only selects
// the key that holds the position.
Fault thing_record_fault(const Value& thing, const Value& palette, bool limb) {
  if (!thing.is_map()) return wrong("", "wants an object");
  const Value& rows = thing.get("rows");
  if (!rows.is_list()) return wrong("rows", "wants a list of strings");
  // Characters outside the palette are blanks, not faults, but the rows together must fill at
  // least one cell. Empty rows are therefore refused too.
  std::size_t filled = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if (!rows.at(y).is_string()) return wrong(indexed("rows", y), "wants a string");
    // Split by character, not by byte, because a palette letter may take several bytes.
    for (std::string_view c : characters(rows.at(y).as_string()))
      if (palette.has(c)) ++filled;
  }
  if (filled == 0) return wrong("rows", "no palette letter fills a cell");
  const char* place = limb ? "at" : "pos";
  if (!pair_of_numbers(thing.get(place))) return wrong(place, "wants [x, y] numbers");
  if (thing.has("motion") && !thing.get("motion").is_map())
    return wrong("motion", "wants an object");
  if (thing.has("limbs")) {
    const Value& limbs = thing.get("limbs");
    if (!limbs.is_list()) return wrong("limbs", "wants a list of things");
    for (std::size_t i = 0; i < limbs.size(); ++i)
      if (Fault f = under(indexed("limbs", i), thing_record_fault(limbs.at(i), palette, true)))
        return f;
  }
  return ok();
}

// Reads the stations file into `out`.
Fault read_stations(const Value& doc, Content& out) {
  if (!doc.is_map()) return wrong("worlds", "wants an object holding worlds");
  const Value& worlds = doc.get("worlds");
  if (!worlds.is_list()) return wrong("worlds", "wants a list of worlds");
  for (std::size_t w = 0; w < worlds.size(); ++w) {
    const Value& world = worlds.at(w);
    std::string key = indexed("worlds", w);
    if (!world.is_map()) return wrong(key, "wants an object");
    if (!world.get("icon").is_string()) return wrong(key + ".icon", "wants a string");
    const Value& stations = world.get("stations");
    if (!stations.is_list()) return wrong(key + ".stations", "wants a list of stations");
    for (std::size_t s = 0; s < stations.size(); ++s) {
      const Value& station = stations.at(s);
      // Gives full paths such as "worlds[0].stations[2]", to which the record's own keys are
      // added.
      std::string skey = key + "." + indexed("stations", s);
      if (!station.is_map()) return wrong(skey, "wants an object");
      const Value& id = station.get("id");
      if (!id.is_string() || id.as_string().empty()) return wrong(skey + ".id", "wants a string");
      // A station's id also serves as its mode, and `update_goal` records solved stations and the
      // addition mode in the same map, so the names must not meet.
      for (std::string_view reserved : RESERVED_MODES)
        if (id.as_string() == reserved)
          return wrong(skey + ".id", shown(id) + " is a mode of its own");
      // Ids must be unique across all worlds, not just within one, because a single map holds
      // every station.
      if (out.stations.has(id.as_string()))
        return wrong(skey + ".id", shown(id) + " repeats a station id");
      if (Fault f = under(skey, station_record_fault(station))) return f;
      out.stations.set(id.as_string(), station);
      // Pushed together with the map entry, so the order list and the map hold the same ids.
      out.station_order.push(id);
    }
  }
  out.worlds = worlds;
  return ok();
}

// Reads the world file into `out`.
Fault read_world(const Value& doc, Content& out) {
  if (!doc.is_map()) return wrong("palette", "wants an object holding palette and things");
  const Value& palette = doc.get("palette");
  if (!palette.is_map() || palette.size() == 0)
    return wrong("palette", "wants an object of paints");
  Value colors = Value::map();
  for (const MapEntry& e : palette.entries()) {
    std::string_view letter = e.key.as_string();
    std::string key = "palette." + std::string(letter);
    // One character, not one byte: a letter of two UTF-8 bytes is accepted, while "ab" and an
    // empty key are refused.
    if (characters(letter).size() != 1) return wrong(key, "a palette key is one character");
    std::optional<Color> c = color_text(e.value.as_string());
    if (!e.value.is_string() || !c) return wrong(key, shown(e.value) + " is no colour");
    // Stores the parsed Color; the things below are checked against this map, not the raw palette.
    colors.set(letter, *c);
  }
  if (!colors.has("e")) return wrong("palette.e", "the palette wants the letter \"e\" (the eye)");
  // The world's tray shows slots 0 to 10: the paints and the three fixed keys after them
  // must leave the player at least one slot for keeping a thing.
  if (colors.size() > MAX_WORLD_PAINTS)
    return wrong("palette", "more than " + std::to_string(MAX_WORLD_PAINTS) +
                                " paints leave no tray slot for the player's keys");
  const Value& things = doc.get("things");
  if (!things.is_list()) return wrong("things", "wants a list of things");
  for (std::size_t i = 0; i < things.size(); ++i)
    if (Fault f = under(indexed("things", i), thing_record_fault(things.at(i), colors, false)))
      return f;
  // Assigned only after every thing has passed.
  out.palette = colors;
  out.things = things;
  return ok();
}

std::string file_fault(std::string_view file, const std::string& what) {
  return std::string(file) + ": " + what;
}

}  // namespace

// ---- checks ------------------------------------------------------------------------

std::string station_fault(const Value& station) { return message(station_record_fault(station)); }

std::string thing_fault(const Value& thing, const Value& palette, bool limb) {
  return message(thing_record_fault(thing, palette, limb));
}

// ---- reading -----------------------------------------------------------------------

LoadedContent read_content(std::string_view stations_text, std::string_view world_text) {
  LoadedContent out;
  // Stations come first, so when both texts are faulty the error names the stations file.
  ParsedJson stations = parse_json(stations_text);
  if (!stations.ok()) {
    out.error = file_fault(STATIONS_FILE, "not a JSON document: " + stations.error);
    return out;
  }
  // `out.content` may hold some stations by now, so a fault returns a fresh result with an empty
  // Content.
  if (Fault f = read_stations(stations.value, out.content))
    return LoadedContent{{}, file_fault(STATIONS_FILE, message(f))};
  ParsedJson world = parse_json(world_text);
  if (!world.ok()) {
    return LoadedContent{{}, file_fault(WORLD_FILE, "not a JSON document: " + world.error)};
  }
  if (Fault f = read_world(world.value, out.content))
    return LoadedContent{{}, file_fault(WORLD_FILE, message(f))};
  return out;
}

// Both files are read before either is parsed, so an unreadable world file is reported ahead of a
// fault inside the stations file.
LoadedContent load_content(const Assets& assets) {
  std::optional<std::string> stations = assets.read(STATIONS_FILE);
  if (!stations) return LoadedContent{{}, file_fault(STATIONS_FILE, "cannot be read")};
  std::optional<std::string> world = assets.read(WORLD_FILE);
  if (!world) return LoadedContent{{}, file_fault(WORLD_FILE, "cannot be read")};
  return read_content(*stations, *world);
}

// ---- colour text -------------------------------------------------------------------

std::optional<Color> color_text(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  // Alpha starts at 1 and stays there when only six digits are given.
  double channel[4] = {0, 0, 0, 1};
  // Two digits per channel: six digits fill three channels, eight fill four. "#ff8000" gives 1,
  // 128/255, 0 and alpha 1.
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    int v = 0;
    for (char c : text.substr(2 * i, 2)) {
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return std::nullopt;
      // The first digit ends up worth sixteen: "80" gives 8 * 16 + 0 = 128.
      v = v * 16 + d;
    }
    channel[i] = v / 255.0;
  }
  return Color{channel[0], channel[1], channel[2], channel[3]};
}

}  // namespace tabrilo
