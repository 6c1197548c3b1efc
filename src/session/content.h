// content.h: the two data files the game's content comes from, read once at start-up.
//
// assets/stations.json holds the worlds of challenge stations, assets/world.json the
// living world's palette and the things standing in it. Both are authored with the game
// and trusted, so a file that breaks the schema is not repaired: it is refused with one
// message naming the file and the key, and the start-up reports it and stops.
//
// Sections: file names · Content · reading · checks · colour text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/assets.h"
#include "value/value.h"

namespace tabrilo {

// ---- file names --------------------------------------------------------------------

inline constexpr std::string_view STATIONS_FILE = "assets/stations.json";
inline constexpr std::string_view WORLD_FILE = "assets/world.json";
// Most paints a world palette may hold: with the two image keys and the record key they
// must leave slot 10, the last the world shows, to the player.
inline constexpr std::size_t MAX_WORLD_PAINTS = 7;

// The mode ids a station id may not take.
inline constexpr std::string_view RESERVED_MODES[] = {"home",       "world",    "sandbox",
                                                      "challenges", "addition", "custom"};

// ---- Content -----------------------------------------------------------------------

struct Content {
  Value worlds = Value::list();         // the world entries of the stations file, map order
  Value stations = Value::map();        // station id -> station record, as in the file
  Value station_order = Value::list();  // station ids, worlds in order, stations within each
  Value palette = Value::map();         // world letter -> Color, in the file's order
  Value things = Value::list();         // the world's thing definitions, each with `pos`
};

struct LoadedContent {
  Content content;
  std::string error;  // "<file>: <key>: <what is wrong>", empty when both files are sound
  bool ok() const { return error.empty(); }
};

// ---- reading -----------------------------------------------------------------------

// Both files from their texts; the first fault found ends the reading.
LoadedContent read_content(std::string_view stations_text, std::string_view world_text);
// Both files through the assets; a file that cannot be read is a fault too.
LoadedContent load_content(const Assets& assets);

// ---- checks ------------------------------------------------------------------------

// The first fault of a station record as "<key>: <what is wrong>", the key relative to
// the record; "" when it is sound. Ids are checked by the file reader, not here.
std::string station_fault(const Value& station);
// The first fault of a thing definition under `palette` (letter -> colour), or "".
std::string thing_fault(const Value& thing, const Value& palette, bool limb);

// ---- colour text -------------------------------------------------------------------

// "#rrggbb" or "#rrggbbaa" in hexadecimal digits; nothing for any other text.
std::optional<Color> color_text(std::string_view text);

}  // namespace tabrilo
