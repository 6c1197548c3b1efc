// journal.h: what each save changed, kept in a journal beside the progress file.
//
// The progress file holds a whole progress record, replaced now and then through a
// temporary file; the journal beside it holds what every save changed since: each entry
// names the top-level fields that changed, and for each mode record its new construction
// state, page and tested tool when they changed and how its history lists moved (entries
// dropped from the front, entries kept, entries added at the end), never a whole history.
// A commit's entry is therefore about its new state and its one undo entry.
//
// The journal lives in numbered segment files, "<file>.journal.1", ".2", .... A segment
// opens with a header that ties it to the progress file it continues (the file's size and
// hash, and a number drawn when the journal began, so that segments of an earlier journal
// are never taken for this one's); then come entries, each framed by its length and a
// checksum. Reading takes the entries in order and stops at the first frame that is torn
// or damaged, or at a segment that does not continue the journal: what comes before it
// is kept. On the disk one segment takes every entry, written after the last one: a
// fresh segment is laid out with room (zero bytes) for the entries to come, so that an
// entry written into it changes no file size and its flush waits for its bytes alone;
// zeros after the last entry are that room, not a torn entry. In the browser, whose store
// copies whole files, every entry gets a segment of its own, without room.
//
// Sections: names and limits · entries · segments · reading · writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage.h"
#include "value/value.h"

namespace tabrilo {

// ---- names and limits --------------------------------------------------------------

inline constexpr std::string_view JOURNAL_SUFFIX = ".journal.";  // then the segment number
inline constexpr std::size_t FOLD_BYTES = 1024 * 1024;           // a journal this long is folded...
inline constexpr std::int64_t MAX_SEGMENTS = 64;                 // ...and one of this many segments

// "<file>.journal.<number>".
std::string segment_name(std::string_view file, std::int64_t number);

// ---- entries -----------------------------------------------------------------------

// What turns the progress record `from` into `to` (both as `progress_record` builds
// them): a map with `set` (top-level fields that changed, with their new values),
// `order` (the mode ids of `to`, present only when the set or order of modes changed)
// and `modes` (mode id -> what changed in its record: `state`, the serialized
// construction state; `page`; `tested_tool`; `past` and `future` as moves {`from`,
// `keep`, `add`}). An empty value when nothing changed.
//
// `known` names a mode whose construction state the caller has serialized already (a
// commit has, for its history), so that it is not serialized again; and, when the caller
// knows them, the bytes of that mode's state in `from`. A history entry added with
// exactly those bytes (a commit's undo entry, an undo's redo entry) stands in `add` as an
// empty value, "the state before this entry", so that the entry does not repeat it.
struct KnownState {
  std::string_view mode;    // empty: none
  std::string_view bytes;   // the serialized construction state of that mode in `to`
  std::string_view before;  // ...and in `from`; empty when not known
};
Value journal_entry(const Value& from, const Value& to, KnownState known = {});

// The serialized construction state of one mode as the files hold it, kept from one save
// to the next so that the next entry can refer to it (`KnownState::before`).
struct HeldState {
  std::string mode;
  Value state;  // the mode record's {roots, folded, next_id, keys} the bytes were made from
  Value bytes;
};
// What to hold once `record` is written, `known` naming its current mode's state.
HeldState held_state(const Value& record, KnownState known);
// The held bytes when they are still those of mode `mode`'s state in `record` (compared
// by identity while the record shares storage with the one held), else empty.
std::string_view held_bytes(const HeldState& held, const Value& record, std::string_view mode);

// `record` with the entries applied in order. Entries come from the disk: whatever in
// them does not fit (a state that is not a map, a move out of range) changes nothing.
Value replayed(Value record, const std::vector<Value>& entries);

// ---- segments ----------------------------------------------------------------------

// What a journal continues: the progress file's size and hash, and the journal's number.
struct JournalAnchor {
  std::uint64_t base_size = 0;
  std::uint64_t base_hash = 0;
  std::uint64_t nonce = 0;
  friend bool operator==(const JournalAnchor&, const JournalAnchor&) = default;
};

// The anchor of a progress file's bytes, or of their size and hash, with a fresh journal
// number.
JournalAnchor anchor_of(std::string_view base_bytes);
JournalAnchor anchor_of(std::uint64_t base_size, std::uint64_t base_hash);

// One entry's frame: its length (4 bytes), its checksum (8 bytes), then the payload.
std::string frame(std::string_view payload);
// The opening of segment `number`: a mark and the framed header.
std::string segment_opening(const JournalAnchor& anchor, std::int64_t number);

// ---- reading -----------------------------------------------------------------------

// The state of the journal on the disk, as far as the session knows it.
struct Journal {
  JournalAnchor anchor;        // what it continues
  bool open = false;           // entries may be added: the segments on the disk are whole
  std::int64_t segments = 0;   // segments of this journal on the disk
  std::size_t bytes = 0;       // their bytes in all, room left out
  std::size_t last_bytes =
      0;  // the bytes of the last segment, room left out: where the next entry goes
  bool unflushed = false;      // the last entry is whole, but its flush failed
};

struct JournalRead {
  std::vector<Value> entries;  // the whole entries, in order
  Journal journal;             // open unless something torn or damaged was dropped
};

// The journal that continues the progress file whose bytes are `base_bytes`.
JournalRead read_journal(const Storage& storage, std::string_view file,
                         std::string_view base_bytes);

// ---- writing -----------------------------------------------------------------------

// Writes the opening of the journal's first segment, with no entry yet, so that a file
// just written is known at the next start for one this game wrote, followed by `room`
// zero bytes for the entries to come. A failure of the opening leaves the journal
// without segments: the first entry writes the opening again; room that could not be
// laid out is only slower to write into.
void begin_journal(Storage& storage, std::string_view file, Journal& journal, std::size_t room = 0);

// Whether the journal has grown enough to be folded into a fresh progress file (longer
// than FOLD_BYTES and than that file, or MAX_SEGMENTS segments).
bool wants_fold(const Journal& journal);

// What adding an entry did, read back from the disk when it failed.
enum class Added {
  done,       // the entry is in the journal, flushed
  nothing,    // the journal is as it was, and entries may still be added
  torn,       // part of the entry is there, which a reader drops; the journal is closed
  unflushed,  // the whole entry is there but its flush failed; the journal is closed
  unknown,    // what the journal holds could not be read back; the journal is closed
};

// Adds one entry: written after the last entry of the last segment, or in a segment of
// its own (the first one, or every one when `own_segment`), flushed; a new segment's
// directory entry is synced too. A closed journal takes nothing (answers `nothing`): the caller
// folds.
Added add_entry(Storage& storage, std::string_view file, Journal& journal, std::string_view payload,
                bool own_segment);

// Flushes the last segment and the directory again after `unflushed`; true when that
// worked.
bool reflush(Storage& storage, std::string_view file, Journal& journal);

}  // namespace tabrilo
