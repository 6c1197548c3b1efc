// save.h: the progress file and the state guard.
//
// All progress lives in one serialized record in the data directory, and in the journal
// beside it of what each save changed since (journal.h). Loading reads and checks the
// file and replays the journal onto it; adopting turns the record into the session's
// progress and mode records, dropping whatever is broken record by record. Saving builds
// the record again (cheaply: it shares its storage with the session's state), seals the
// session's standing, and writes only what differs from what the files hold: one journal
// entry, flushed; or, when the journal has grown long or a failure left the files
// uncertain, the whole record through a temporary file, flushed, then renamed over the
// file, which begins a fresh journal (a fold). A file that failed the checks
// is moved aside to a rescue copy "<name>.bad-N" (numbered, never overwritten, the few
// newest kept) before anything replaces it, so that a damaged file, or one from a newer
// version, can still be recovered; the log names both files. The guard compares the standing
// with the seal and hands back the saved record when something changed it from outside.
//
// Sections: names and messages · mode records · loading · adopting · saving · guard.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/toy_model.h"
#include "platform/host.h"
#include "platform/storage.h"
#include "session/journal.h"
#include "value/value.h"

namespace tabrilo {

// ---- names and messages ------------------------------------------------------------

inline constexpr std::int64_t SAVE_VERSION = 2;
inline constexpr std::string_view SAVE_FILE = "kalvenor-v2.save";
inline constexpr std::string_view TEMP_SUFFIX = ".tmp";     // beside the file while writing
inline constexpr std::string_view RESCUE_SUFFIX = ".bad-";  // + N: a file that failed the checks
inline constexpr std::size_t FOLD_PIECE = 256 * 1024;  // a fold writes the file in pieces this long
inline constexpr std::size_t RESCUE_LIMIT = 5;  // rescue copies kept; the oldest go first
inline constexpr std::string_view SAVE_WARNING = "Could not save Tabrilo progress";
inline constexpr std::string_view REPLACE_WARNING = "Could not replace Tabrilo progress";
inline constexpr std::string_view SYNC_WARNING = "Could not make Tabrilo progress safe on the disk";

// Where warnings go (the platform's log).
using Warn = std::function<void(std::string_view)>;

// ---- mode records ------------------------------------------------------------------

// The remembered state of one playable mode.
struct ModeRecord {
  Model model;                       // the board
  Value keys = Value::map();         // the tray, every collection merged back
  std::int64_t page = 0;             // the tray page, unclamped
  Value past = Value::list();        // undo entries, oldest first
  Value future = Value::list();      // redo entries
  Value tested_tool = Value::map();  // the definition last tested, or an empty map
};

// Mode id -> record, in the order the modes were first stored.
using ModeRecords = std::vector<std::pair<std::string, ModeRecord>>;

ModeRecord* find_record(ModeRecords& sessions, std::string_view mode);
const ModeRecord* find_record(const ModeRecords& sessions, std::string_view mode);
// Stores the record of `mode`, in place when it has one, else at the end.
void remember(ModeRecords& sessions, std::string_view mode, ModeRecord record);
// Removes the record of `mode`; false when there was none.
bool forget(ModeRecords& sessions, std::string_view mode);

// ---- loading -----------------------------------------------------------------------

// A progress file that failed the checks at start-up.
struct Damaged {
  bool found = false;    // the file existed and failed the checks
  bool pending = false;  // it is still to be moved aside before the file is replaced
  bool empty = false;    // it held no bytes at all: there is nothing to keep
  bool told = false;     // the log has heard that it stays in place for now
  std::string reason;    // what was wrong, for the log
  std::string kept_as;   // the rescue copy's path, once moved aside
};

// What saving knows between calls.
struct SaveBook {
  Value saved;                      // the record built by the last save
  std::optional<std::string> seal;  // the standing at the last save; none before it
  // The record the file and its journal hold; none when there is no file, or when a
  // failure may have changed them, so that the next save writes the whole record.
  std::optional<Value> written;
  Journal journal;  // the journal beside the file
  HeldState held;   // a mode's state as the files hold it, for the next entry to refer to
  // The file was written by this game: a journal segment beside it continues exactly
  // these bytes. Every history entry in it was checked before it was written.
  bool checked = false;
  bool unsynced = false;     // the last rename is not yet durable
  bool save_failed = false;  // a write started and has not yet succeeded
  Damaged damaged;           // the file to keep before the first replacement
};

// Whether a read value is a progress record of this version: a map whose `version` is
// SAVE_VERSION (a missing one counts as 0) and whose `sessions` is a map.
bool usable_progress(const Value& data);

// Reads the file `name` and its journal: the record when the file passes the checks, with
// the journal's whole entries applied (and `written` becomes it), else an empty value; a
// file that exists but fails is marked in `damaged`, and its journal is not read.
Value load(const Storage& storage, std::string_view name, SaveBook& book);

// The name of rescue copy `n` of the file `name`, and the numbers of those beside it,
// lowest (oldest) first.
std::string rescue_name(std::string_view name, std::int64_t n);
std::vector<std::int64_t> rescue_numbers(const Storage& storage, std::string_view name);

// Removes what an interrupted save left beside the file `name` (its temporary file).
void remove_leftovers(Storage& storage, std::string_view name);

// ---- adopting ----------------------------------------------------------------------

// The progress taken from a record, ready for the session to install.
struct Adopted {
  Value solved = Value::map();   // mode id -> true
  Value earned = Value::map();   // station id -> tool definition
  Value granted = Value::map();  // station id -> true
  bool music_on = true;
  bool reduced_motion = false;
  Value custom = Value::map();  // the authored challenge for station "custom", or empty
  ModeRecords sessions;         // the records that passed, in adoption order
  std::string mode = "home";    // the stored mode; the session loads it when known
};

// The progress in `data`. Records are looked for under "world", "sandbox", "addition",
// "custom" (only when the challenge passes its check) and the ids of `station_order`
// (a list of strings), in that order; a record is taken when it holds a board. History
// entries that hold no board are dropped, unless `checked` says the record's were
// checked when it was written (a file this game wrote, or its own saved record).
Adopted adopt(const Value& data, const Value& station_order, bool checked = false);

// ---- saving ------------------------------------------------------------------------

// A mode record as the file holds it.
Value file_record(const ModeRecord& record);

// The record the file holds: `version`, `mode`, `sessions`, `solved`, `earned`,
// `granted`, `music`, `custom` (the "custom" station, or an empty map), `reduced_motion`.
struct Progress {
  std::string_view mode;
  const ModeRecords* sessions = nullptr;
  Value solved, earned, granted;
  bool music_on = true;
  Value custom;
  bool reduced_motion = false;
};
Value progress_record(const Progress& progress);

// What the guard watches: the serialized list [mode, construction state, slots of the
// open collections, length of `past`, length of `future`, `solved`, `earned`, `granted`,
// `tested_tool`].
struct Standing {
  std::string_view mode;
  std::string_view state;  // the serialized construction state with the merged tray (history.h)
  Value collection_slots;  // list of the open collections' slots, outermost first
  std::size_t past = 0;
  std::size_t future = 0;
  Value solved, earned, granted, tested_tool;
};
std::string standing(const Standing& s);

// The host page's progress record: `at` the mode when playable, else ""; `finished` the
// ids of `solved`, in order, joined with ",".
struct HostProgress {
  std::string at;
  std::string finished;
};
HostProgress host_progress(std::string_view mode, bool playable, const Value& solved);

// Where saves go.
struct SaveOutlet {
  Storage* storage = nullptr;
  std::string name = std::string(SAVE_FILE);
  Host* host = nullptr;  // the web page; null outside the browser
  bool browser = false;  // publish to the page and persist the directory after a write
  Warn warn;
};

// Records `record` and seals `standing`; in a browser publishes the host progress
// (`playable` says whether the record's mode is); then, unless the files already hold
// this record, writes what changed as a journal entry, or folds. A failed write leaves
// `save_failed` set and a warning in the log, and nothing older lost: a failed fold
// leaves the file as it was and no temporary file; a failed entry may or may not have
// reached the journal, so the next save folds, whatever it holds. A rename that happened
// but is not yet durable counts as written, keeps `save_failed` set and is made durable
// by the next save.
// `known` may name the current mode's construction state, already serialized.
void save(const Value& record, std::string standing, bool playable, SaveBook& book,
          const SaveOutlet& out, KnownState known = {});

// Folds a journal that holds anything into a fresh file, as a clean exit does, writing
// the last saved record when the files do not hold it yet.
void settle(SaveBook& book, const SaveOutlet& out);

// ---- guard -------------------------------------------------------------------------

// The saved record to adopt again when a seal exists and `standing` differs from it;
// nothing while the state is as last saved.
std::optional<Value> guard(const SaveBook& book, std::string_view standing);

}  // namespace tabrilo
