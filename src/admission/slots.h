// slots.h: the key tray's slot numbers, the symbols a station may list, and the slot tests.
//
// The tray is a map from slot number to key. The numbers mean the same in every mode; each
// mode fills them differently (the sandbox palette, a station's keys, the living world's
// paints). The saved slots 21 to 28 are the player's own in the sandbox.
//
// Sections: slot constants · station keys · slot tests.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "value/value.h"

namespace tabrilo {

// ---- slot constants ----------------------------------------------------------------

inline constexpr std::int64_t DELETE = 14;            // the sandbox's delete slot
inline constexpr std::int64_t FIRST_MATERIAL = 15;    // red, green, blue, then the images
inline constexpr std::int64_t CHALLENGE_DELETE = 19;  // the delete slot everywhere else
inline constexpr std::int64_t FIRST_RETAINED = 21;    // the first of the eight saved slots
inline constexpr std::int64_t ROTATE = 29;            // {`rotate`: 1}
inline constexpr std::int64_t RECORD = 30;            // {`record`: true}
inline constexpr std::int64_t STOP = 31;              // {`stop`: true}
inline constexpr std::int64_t FLAG = 32;              // {`flag`: true}
inline constexpr std::int64_t SHARE = 33;             // {`share`: true}
inline constexpr std::int64_t IMPORT = 34;            // {`import`: true}
inline constexpr std::int64_t SHAPES = 35;            // the four shape keys, 35 to 38
inline constexpr std::int64_t KEY_COUNT = 39;         // the sandbox shows slots 0 to 38

// ---- station keys ------------------------------------------------------------------

// A symbol a station may list, and the palette slot whose key it gives.
struct StationKey {
  std::string_view symbol;
  std::int64_t slot;
};

// "−" is the minus sign U+2212 and "÷" the division sign, exactly as written.
inline constexpr std::array<StationKey, 7> STATION_KEYS = {{{"+", 10},
                                                            {"\u2212", 11},
                                                            {"\u00d7", 12},
                                                            {"\u00f7", 13},
                                                            {"\u21bb", ROTATE},
                                                            {"\u25cf", RECORD},
                                                            {"\u25a0", STOP}}};

inline bool station_key(std::string_view symbol) {
  for (const StationKey& k : STATION_KEYS)
    if (k.symbol == symbol) return true;
  return false;
}

// ---- slot tests --------------------------------------------------------------------

inline bool saved_slot(std::int64_t i) { return i >= FIRST_RETAINED && i < FIRST_RETAINED + 8; }

inline std::int64_t deletion_slot(std::string_view mode) {
  return mode == "sandbox" ? DELETE : CHALLENGE_DELETE;
}

// The saved slots of the tray that hold no key, ascending.
inline std::vector<std::int64_t> free_slots(const Value& keys) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = FIRST_RETAINED; i < FIRST_RETAINED + 8; ++i)
    if (keys.get(i).size() == 0) out.push_back(i);
  return out;
}

}  // namespace tabrilo
