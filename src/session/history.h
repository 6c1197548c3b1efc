// history.h: the undo and redo history of one mode, as lists of serialized states.
//
// A construction state is the map {`roots`, `folded`, `next_id`, `keys`} of a board and
// its tray with every open collection merged back. History entries stand for the
// serialized bytes of such states: `past` runs oldest first and its last entry is what
// undo returns to; `future` holds what redo returns to, last entry first. `past` is kept
// within HISTORY_LIMIT entries and HISTORY_BYTES bytes in all, counting each entry as the
// bytes it stands for.
//
// The last entry of a list is the state's bytes. Any other entry may instead be a patch
// against the entry after it (patch.h): the map {`patch`, `size`, `hash`}, with the size
// and `bytes_hash` of the bytes it stands for. A gesture changes a root or two of a
// board, so 48 states held this way take little more room, in memory and in the file,
// than one; stepping turns the entry that becomes last back into bytes.
//
// Sections: limits · construction states · recording and stepping.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/toy_model.h"
#include "value/value.h"

namespace tabrilo {

// ---- limits ------------------------------------------------------------------------

inline constexpr std::size_t HISTORY_LIMIT = 48;               // entries in `past`
inline constexpr std::size_t HISTORY_BYTES = 4 * 1024 * 1024;  // bytes over `past`

// ---- construction states -----------------------------------------------------------

// The state {`roots`, `folded`, `next_id`, `keys`} of a board and its merged tray.
Value construction_state(const Model& model, const Value& keys);

// Whether a record read from outside can stand for a board: `roots` a list, `folded` and
// `keys` maps, `next_id` an integer from 1 to ID_LIMIT above every node id of the board.
bool holds_board(const Value& record);

// A fresh Model with the record's roots, folded map and id counter (caches empty).
Model model_of(const Value& record);

// A board and tray taken back from the history.
struct Restored {
  Model model;  // fresh, with the state's roots, folded map and next id
  Value keys;   // the merged tray of the state
  Value entry;  // the history entry it came from: the state's bytes
};

// The state stored in a history entry, or nothing when its bytes do not hold one.
std::optional<Restored> restored(std::string_view entry);

// The size of the bytes a history entry stands for.
std::size_t entry_size(const Value& entry);

// The bytes entry `index` of a history list stands for, patches applied from the end of
// the list; nothing when an entry on the way is neither bytes nor a patch that fits.
std::optional<std::string> entry_bytes(const Value& entries, std::size_t index);

// A history list as read from a file: its entries that stand for a board, in order;
// anything else is dropped, with the patches that lean on it.
Value sound_history(const Value& entries);

// ---- recording and stepping --------------------------------------------------------

// Records a change whose state before was `before` and whose state now is `now` (both
// serialized): nothing when they are equal; else `before` joins `past`, `future` is
// cleared and the oldest entries go until `past` is within the limits. True when
// something was recorded.
bool record_change(Value& past, Value& future, std::string before, std::string_view now);

// One step of undo (`back`) or redo from the state `now` (serialized): the source's last
// entry leaves it, `now` joins the other list (without the limits) and the state to
// install is returned. Nothing, and no list changed, when the source is empty or its last
// entry is unreadable.
std::optional<Restored> step(Value& past, Value& future, bool back, std::string_view now);

}  // namespace tabrilo
