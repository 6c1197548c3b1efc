// sharing.h: share codes, the checks that keep outside definitions sound, and renewing
// an imported key's ids.
//
// A share code is "TABRILO1:" followed by the base64 text of the serialized map
// {"tabrilo": 1, "key": the key}. Codes come from the clipboard, so decoding trusts
// nothing: the text, the bytes and every value inside the key are checked before the key
// may enter the tray, and whatever fails is refused as a whole (an empty result).
//
// Sections: limits · codes · checks · renewal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

// ---- limits ------------------------------------------------------------------------

inline constexpr std::string_view CODE_PREFIX = "TABRILO1:";
inline constexpr std::size_t CODE_LIMIT = 200000;        // characters, trimmed, prefix included
inline constexpr std::int64_t DEFINITION_BUDGET = 4000;  // definitions checked in one code
inline constexpr std::int64_t DEFINITION_DEPTH = 40;     // nesting; the key is depth 0
inline constexpr std::int64_t TIMES_LIMIT = 64;          // `times` of a step
inline constexpr std::size_t CAR_LIMIT = 3;              // cars of a challenge
inline constexpr std::size_t PIECE_LIMIT = 12;           // pieces of a challenge
inline constexpr std::size_t OFFER_LIMIT = 12;           // keys + tools of a challenge
inline constexpr double NUMBER_LIMIT = 1000;             // numbers in a challenge: 0 to this
inline constexpr std::size_t SHAPE_CELL_LIMIT = 64;            // cells of a shape: 1 to this
inline constexpr std::size_t EXAMPLE_LIMIT = 6;          // examples of a tool: 1 to this
// Coordinates of positions and motion paths, in cells; far beyond any board.
inline constexpr double COORDINATE_LIMIT = 1e6;

// A key a shared definition may carry, and the one kind its value must have.
struct KnownKey {
  std::string_view key;
  Kind kind;
};

// `law` is allowed besides these; any other key makes a definition unsound.
inline constexpr std::array<KnownKey, 23> KNOWN = {{
    {"id", Kind::integer},       {"color", Kind::color},    {"measure", Kind::list},
    {"parts", Kind::list},       {"links", Kind::list},     {"inputs", Kind::map},
    {"variable", Kind::integer}, {"surface", Kind::map},    {"shape", Kind::string},
    {"rgb", Kind::list},         {"asset", Kind::string},   {"rotate", Kind::integer},
    {"turn", Kind::integer},     {"flip", Kind::boolean},   {"twin", Kind::integer},
    {"motion", Kind::map},       {"collection", Kind::map}, {"challenge", Kind::map},
    {"goal", Kind::boolean},     {"form", Kind::map},       {"acts", Kind::list},
    {"times", Kind::integer},    {"tint", Kind::list},
}};

// ---- codes -------------------------------------------------------------------------

// The share code of a key.
std::string encode_key(const Value& n);
// {`definition`: the key with fresh ids counted from `next_id`, `next_id`: the counter
// after them}, or an empty map when the text is refused.
Value decode_key(std::string_view text, std::int64_t next_id);

// ---- checks ------------------------------------------------------------------------

// Whether a definition from outside may enter the game; `budget` counts down one per
// definition checked and the check fails once it falls below 0.
bool sound_definition(const Value& n, std::int64_t depth, std::int64_t& budget);
// Whether a challenge record (a station record without `id`) is within every limit.
bool sound_challenge(const Value& c);

// ---- renewal -----------------------------------------------------------------------

// The key with fresh ids: a folder's entries each renewed, a group instantiated, anything
// else as it is.
Value renewed(const Value& n, Counter& counter);

}  // namespace tabrilo
