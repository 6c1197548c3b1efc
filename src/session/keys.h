// keys.h: what fills the key tray in each mode, its pages, and collections.
//
// The slot numbers and their tests live in admission/slots.h; here the sandbox palette,
// the keys a station gives and how many leading slots a mode gives (`given`), which slots
// each tray page shows, and collections: a folder key whose contents stand in the saved
// slots 21 to 28 while it is open. Every function takes plain records and returns new
// ones; the session keeps the tray and the open collections.
//
// Sections: picture ids · palette and station keys · pages · collections.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "admission/slots.h"
#include "value/value.h"

namespace tabrilo {

// ---- picture ids -------------------------------------------------------------------

// The picture materials of the palette's slots 18, 19, 20. Mirrors the ids of the
// material catalog (`Materials::keys()`, surface/material.h), in its order; a test keeps
// the two alike.
inline constexpr std::array<std::string_view, 3> PICTURE_IDS = {"engine", "carriage", "coupler"};

// The variable key a function or generator station gives.
inline constexpr std::int64_t STATION_VARIABLE = 900001;

// ---- palette and station keys ------------------------------------------------------

// The full sandbox tray: digits 0 to 9, the four operators, the colour and picture
// materials, and the marks (turn, record, stop, flag, share, import, shapes), numbered by
// one counter from 1 in that order.
Value palette();

// The palette key of a station symbol ("+", "−", "×", "÷", "↻", "●", "■"), or empty.
Value symbol_key(std::string_view symbol);

// The tray station `station` (the record of mode `mode`) starts with, from slot 0 up: its
// symbol keys, the variable key for a function or generator tool, copies of its `tools`,
// and, with a `tool` or `carry`, the tools `earned` in other stations while the tray
// holds fewer than 18 keys.
Value station_keys(const Value& station, std::string_view mode, const Value& earned);

// The number of leading slots whose keys the mode provides: in the world the palette's
// paints, the two image keys and the record key; in a station its symbol keys, tools and
// the variable key; 0 elsewhere. `station` is the mode's station record, or an empty map.
std::int64_t given(std::string_view mode, const Value& station, std::int64_t palette_size);

// ---- pages -------------------------------------------------------------------------

// The highest tray page of a mode: 2 in the sandbox, else 1.
std::int64_t last_page(std::string_view mode);
// `page` limited to 0 .. last_page(mode).
std::int64_t clamped_page(std::string_view mode, std::int64_t page);
// Every key of the tray sits below slot 9, so a station shows one view without pages.
bool fits_one_page(const Value& keys);
// The slots a tray page shows, in order. `station` tells whether the mode is a station;
// a station whose keys fit one page shows slots 0 to 8 and its delete slot whatever the
// page.
std::vector<std::int64_t> page_slots(std::string_view mode, bool station, const Value& keys,
                                     std::int64_t page);

// ---- collections -------------------------------------------------------------------

// The tray as shown and the open collections, innermost last; each open collection is
// {`slot`: the folder's saved slot in the tray it was opened from, `outer`: that tray}.
struct KeyTray {
  Value keys = Value::map();          // slot -> key, the open collection's in slots 21 to 28
  Value collections = Value::list();  // open collections, innermost last
};

// The folder in `slot` opened: its entries fill the saved slots of a copy of the tray.
// Unchanged when the slot holds no folder.
KeyTray open_collection(const KeyTray& tray, std::int64_t slot);
// The innermost collection closed, its saved slots folded back into its folder. Unchanged
// when none is open.
KeyTray close_collection(const KeyTray& tray);
// Every collection closed: the merged tray and no open collection.
KeyTray close_all_collections(const KeyTray& tray);
// The outermost tray with every change made inside collections folded back.
Value merged_keys(const KeyTray& tray);
// Index i -> the key in slot 21 + i, for each of the eight saved slots holding a key.
Value contents_of(const Value& view);

}  // namespace tabrilo
