#include "session/save.h"

#include <algorithm>
#include <string>

#include "admission/sharing.h"
#include "session/history.h"
#include "value/hash.h"
#include "value/serialize.h"

namespace tabrilo {

namespace {

// A saved challenge comes from outside as a share code does: its tools are checked as
// definitions too, not only its record.
bool sound_custom(const Value& c) {
  if (!c.is_map() || c.size() == 0 || !sound_challenge(c)) return false;
  std::int64_t budget = DEFINITION_BUDGET;
  for (const Value& tool : c.get("tools").items())
    if (!sound_definition(tool, 1, budget)) return false;
  return true;
}

}  // namespace

// ---- mode records ------------------------------------------------------------------

ModeRecord* find_record(ModeRecords& sessions, std::string_view mode) {
  for (auto& [id, record] : sessions)
    if (id == mode) return &record;
  return nullptr;
}

const ModeRecord* find_record(const ModeRecords& sessions, std::string_view mode) {
  for (const auto& [id, record] : sessions)
    if (id == mode) return &record;
  return nullptr;
}

void remember(ModeRecords& sessions, std::string_view mode, ModeRecord record) {
  if (ModeRecord* old = find_record(sessions, mode)) {
    *old = std::move(record);
    return;
  }
  sessions.emplace_back(std::string(mode), std::move(record));
}

bool forget(ModeRecords& sessions, std::string_view mode) {
  for (auto it = sessions.begin(); it != sessions.end(); ++it) {
    if (it->first == mode) {
      sessions.erase(it);
      return true;
    }
  }
  return false;
}

// ---- loading -----------------------------------------------------------------------

bool usable_progress(const Value& data) {
  return data.is_map() && data.get("version").as_int(0) == SAVE_VERSION &&
         data.get("sessions").is_map();
}

namespace {

// What is wrong with a file's bytes, or "" when they hold a progress record.
std::string fault_of(const std::optional<std::string>& bytes, Value& data) {
  if (!bytes) return "it cannot be read";
  if (bytes->empty()) return "it is empty";
  Decoded d = deserialize(*bytes);
  if (!d.ok()) return "it is damaged: " + d.error;
  if (!usable_progress(d.value)) {
    std::int64_t version = d.value.get("version").as_int(0);
    if (d.value.is_map() && version > SAVE_VERSION)
      return "it was written by a newer version of the game (" + std::to_string(version) + ")";
    return "it holds no progress of this version";
  }
  data = std::move(d.value);
  return "";
}

}  // namespace

Value load(const Storage& storage, std::string_view name, SaveBook& book) {
  if (!storage.exists(name)) return Value();
  std::optional<std::string> bytes = storage.read(name);
  Value data;
  std::string fault = fault_of(bytes, data);
  if (fault.empty()) {
    JournalRead j = read_journal(storage, name, *bytes);
    if (!j.entries.empty()) {
      Value later = replayed(data, j.entries);
      // Entries are ours and checksummed; one that spoils the record is not taken.
      if (usable_progress(later))
        data = std::move(later);
      else
        j.journal.open = false;
    }
    book.written = data;
    book.journal = j.journal;
    book.checked = j.journal.segments > 0;
    return data;
  }
  book.damaged = Damaged{true, true, bytes && bytes->empty(), false, std::move(fault), ""};
  return Value();
}

std::string rescue_name(std::string_view name, std::int64_t n) {
  return std::string(name) + std::string(RESCUE_SUFFIX) + std::to_string(n);
}

std::vector<std::int64_t> rescue_numbers(const Storage& storage, std::string_view name) {
  const std::string prefix = std::string(name) + std::string(RESCUE_SUFFIX);
  std::vector<std::int64_t> out;
  for (const std::string& file : storage.names()) {
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = file.substr(prefix.size());
    // Nine digits at most, so that the next number cannot overflow.
    if (digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    out.push_back(std::stoll(digits));
  }
  std::sort(out.begin(), out.end());
  return out;
}

void remove_leftovers(Storage& storage, std::string_view name) {
  const std::string temp = std::string(name) + std::string(TEMP_SUFFIX);
  if (storage.exists(temp)) storage.remove(temp);
}

// ---- adopting ----------------------------------------------------------------------

namespace {

const Value& map_or_empty(const Value& v) {
  static const Value empty = Value::map();
  return v.is_map() ? v : empty;
}

ModeRecord mode_record(const Value& r, const Value& earned_tool, bool checked) {
  ModeRecord m;
  m.model = model_of(r);
  m.keys = r.get("keys");
  m.page = r.get("page").as_int(0);
  m.past = checked && r.get("past").is_list() ? r.get("past") : sound_history(r.get("past"));
  m.future =
      checked && r.get("future").is_list() ? r.get("future") : sound_history(r.get("future"));
  const Value& tested = r.get("tested_tool");
  m.tested_tool = tested.is_map() ? tested : map_or_empty(earned_tool);
  return m;
}

}  // namespace

Adopted adopt(const Value& data, const Value& station_order, bool checked) {
  Adopted a;
  a.solved = map_or_empty(data.get("solved"));
  a.earned = map_or_empty(data.get("earned"));
  a.granted = map_or_empty(data.get("granted"));
  a.music_on = data.get("music").as_bool(true);
  a.reduced_motion = data.get("reduced_motion").as_bool(false);
  const Value& custom = data.get("custom");
  if (sound_custom(custom)) a.custom = custom;

  const Value& stored = data.get("sessions");
  auto take = [&](std::string_view id) {
    const Value& r = stored.get(id);
    if (holds_board(r)) remember(a.sessions, id, mode_record(r, a.earned.get(id), checked));
  };
  for (std::string_view id : {"world", "sandbox", "addition"}) take(id);
  if (a.custom.size() > 0) take("custom");
  for (const Value& id : station_order.items())
    if (id.is_string()) take(id.as_string());

  a.mode = std::string(data.get("mode").as_string("home"));
  return a;
}

// ---- saving ------------------------------------------------------------------------

Value file_record(const ModeRecord& record) {
  return Value::map({{"roots", record.model.roots},
                     {"folded", record.model.folded},
                     {"next_id", record.model.next_id},
                     {"keys", record.keys},
                     {"page", record.page},
                     {"past", record.past},
                     {"future", record.future},
                     {"tested_tool", record.tested_tool}});
}

Value progress_record(const Progress& progress) {
  std::vector<MapEntry> sessions;
  if (progress.sessions)
    for (const auto& [id, record] : *progress.sessions)
      sessions.push_back({Key(id), file_record(record)});
  return Value::map({{"version", SAVE_VERSION},
                     {"mode", progress.mode},
                     {"sessions", Value::map(std::move(sessions))},
                     {"solved", progress.solved},
                     {"earned", progress.earned},
                     {"granted", progress.granted},
                     {"music", progress.music_on},
                     {"custom", progress.custom.is_map() ? progress.custom : Value::map()},
                     {"reduced_motion", progress.reduced_motion}});
}

std::string standing(const Standing& s) {
  // The state's bytes are at hand; serializing the board again would cost as much as the save.
  return serialize_list({serialize(Value(s.mode)), s.state, serialize(s.collection_slots),
                         serialize(Value(std::int64_t(s.past))),
                         serialize(Value(std::int64_t(s.future))), serialize(s.solved),
                         serialize(s.earned), serialize(s.granted), serialize(s.tested_tool)});
}

HostProgress host_progress(std::string_view mode, bool playable, const Value& solved) {
  HostProgress p;
  if (playable) p.at = std::string(mode);
  for (const MapEntry& e : solved.entries()) {
    if (!e.key.is_string()) continue;
    if (!p.finished.empty()) p.finished += ",";
    p.finished += e.key.as_string();
  }
  return p;
}

namespace {

void warn(const SaveOutlet& out, std::string_view message) {
  if (out.warn) out.warn(message);
}

// The numbers of the journal segments beside `name`, in no particular order.
std::vector<std::int64_t> segment_numbers(const Storage& storage, const std::string& name) {
  const std::string prefix = name + std::string(JOURNAL_SUFFIX);
  std::vector<std::int64_t> numbers;
  for (const std::string& file : storage.names()) {
    if (file.rfind(prefix, 0) != 0) continue;
    const std::string rest = file.substr(prefix.size());
    if (!rest.empty() && rest.size() < 10 &&
        rest.find_first_not_of("0123456789") == std::string::npos)
      numbers.push_back(std::stoll(rest));
  }
  return numbers;
}

// Moves a file that failed the checks aside to a fresh rescue copy, with its journal,
// once, and drops the oldest copies beyond the limit. An empty file has nothing to keep. False when
// the move failed, and the file must not be replaced yet.
bool keep_damaged(Storage& storage, const SaveOutlet& out, Damaged& damaged) {
  if (!damaged.pending) return true;
  const std::string& name = out.name;
  const std::string where = storage.path_of(name);
  if ((damaged.empty && segment_numbers(storage, name).empty()) || !storage.exists(name)) {
    damaged.pending = false;
    warn(out, "Tabrilo progress in " + where + " could not be read (" + damaged.reason +
                  "); the game starts afresh");
    return true;
  }
  std::vector<std::int64_t> numbers = rescue_numbers(storage, name);
  std::int64_t n = numbers.empty() ? 1 : numbers.back() + 1;
  while (storage.exists(rescue_name(name, n))) ++n;
  const std::string rescue = rescue_name(name, n);
  // The journal beside the file goes with it, under the copy's name, before the file:
  // what it holds is the newest progress, and a fresh file would drop it.
  bool moved = true;
  for (std::int64_t k : segment_numbers(storage, name))
    moved =
        moved && storage.rename(segment_name(name, k), segment_name(rescue, k)) != Renamed::failed;
  if (!moved || storage.rename(name, rescue) == Renamed::failed) {
    if (!damaged.told)
      warn(out, "Tabrilo progress in " + where + " could not be read (" + damaged.reason +
                    ") nor moved aside; it stays as it is until it can be");
    damaged.told = true;
    return false;
  }
  damaged.pending = false;
  damaged.kept_as = storage.path_of(rescue);
  warn(out, "Tabrilo progress in " + where + " could not be read (" + damaged.reason +
                "); it is kept as " + damaged.kept_as + " and the game starts afresh");
  numbers.push_back(n);
  for (std::size_t i = 0; i + RESCUE_LIMIT < numbers.size(); ++i) {
    const std::string old = rescue_name(name, numbers[i]);
    for (std::int64_t k : segment_numbers(storage, old)) storage.remove(segment_name(old, k));
    storage.remove(old);
  }
  return true;
}

// Removes every journal segment beside `name`, the last first, once a fresh file holds
// what they held; one that stays is of no journal the file continues.
void drop_segments(Storage& storage, const std::string& name) {
  std::vector<std::int64_t> numbers = segment_numbers(storage, name);
  std::sort(numbers.rbegin(), numbers.rend());
  for (std::int64_t n : numbers) storage.remove(segment_name(name, n));
}

// Writes the whole record through the temporary file and renames it over the file;
// the journal starts afresh after it.
void fold(const Value& record, SaveBook& book, const SaveOutlet& out) {
  book.save_failed = true;
  if (!out.storage) {
    warn(out, SAVE_WARNING);
    return;
  }
  Storage& storage = *out.storage;
  const std::string temp = out.name + std::string(TEMP_SUFFIX);
  // On the disk the record goes out in pieces, so that its whole encoding is never in
  // memory beside it; the browser's store copies the file at every write, so there it
  // goes whole, in a buffer of exactly its size.
  const std::size_t piece = out.browser ? serialized_size(record) + 1 : FOLD_PIECE;
  std::size_t size = 0;
  BytesHasher hash;
  const bool written = serialize_pieces(record, piece, [&](std::string_view bytes) {
    hash.add(bytes);
    const bool ok = size == 0 ? storage.write(temp, bytes) : storage.write_at(temp, size, bytes);
    size += bytes.size();
    return ok;
  });
  if (!written || !storage.flush(temp)) {
    // A full disk leaves part of the file behind.
    storage.remove(temp);
    warn(out, SAVE_WARNING);
    return;
  }
  if (!keep_damaged(storage, out, book.damaged)) {
    storage.remove(temp);
    warn(out, REPLACE_WARNING);
    return;
  }
  Renamed renamed = storage.rename(temp, out.name);
  if (renamed == Renamed::failed) {
    storage.remove(temp);
    // The file is most likely as it was, but nothing may be skipped on that belief.
    book.written.reset();
    warn(out, REPLACE_WARNING);
    return;
  }
  // The file holds the new bytes, even when the rename is not yet durable.
  book.written = record;
  book.journal = Journal{anchor_of(size, hash.digest()), true, 0, 0};
  book.unsynced = renamed == Renamed::unsynced;
  if (book.unsynced) {
    // The old file may yet come back, with the journal that continues it.
    warn(out, SYNC_WARNING);
    return;
  }
  drop_segments(storage, out.name);
  // The journal's first segment opens at once: it says that this game wrote the file. On
  // the disk it has room for as much as the journal takes before the next fold.
  begin_journal(storage, out.name, book.journal, out.browser ? 0 : std::max(FOLD_BYTES, size));
  book.save_failed = false;
  if (out.browser) storage.persist();
}

}  // namespace

void save(const Value& record, std::string standing, bool playable, SaveBook& book,
          const SaveOutlet& out, KnownState known) {
  book.saved = record;
  book.seal = std::move(standing);
  if (out.browser && out.host) {
    HostProgress p = host_progress(record.get("mode").as_string(), playable, record.get("solved"));
    out.host->publish_progress(p.at, p.finished);
  }
  Value entry;
  if (book.written) {
    known.before = held_bytes(book.held, *book.written, known.mode);
    entry = journal_entry(*book.written, record, known);
    // The files already hold this record: nothing to write, and nothing failed, even
    // when an earlier write of a state since undone did; only a rename still to be made
    // durable is tried again.
    if (entry.is_empty()) {
      book.held = held_state(record, known);
      if (book.unsynced && out.storage && out.storage->sync()) book.unsynced = false;
      if (book.journal.unflushed && out.storage) reflush(*out.storage, out.name, book.journal);
      const bool unsafe = book.unsynced || book.journal.unflushed;
      if (unsafe) warn(out, SYNC_WARNING);
      book.save_failed = unsafe;
      return;
    }
  }
  if (!book.written || !out.storage || !book.journal.open || book.unsynced ||
      wants_fold(book.journal)) {
    fold(record, book, out);
    if (book.written && book.written->same_storage(record)) book.held = held_state(record, known);
    return;
  }
  book.save_failed = true;
  switch (add_entry(*out.storage, out.name, book.journal, serialize(entry), out.browser)) {
    case Added::done:
      book.written = record;
      book.held = held_state(record, known);
      book.save_failed = false;
      if (out.browser) out.storage->persist();
      return;
    case Added::nothing:
    case Added::torn:  // a reader drops it: the files hold what they held
      warn(out, SAVE_WARNING);
      return;
    case Added::unflushed:
      book.written = record;
      book.held = held_state(record, known);
      warn(out, SYNC_WARNING);
      return;
    case Added::unknown:
      book.written.reset();
      warn(out, SAVE_WARNING);
      return;
  }
}

void settle(SaveBook& book, const SaveOutlet& out) {
  if (!book.seal) return;
  if (book.written && book.journal.segments == 0 && *book.written == book.saved) return;
  fold(book.saved, book, out);
}

// ---- guard -------------------------------------------------------------------------

std::optional<Value> guard(const SaveBook& book, std::string_view standing) {
  if (!book.seal || *book.seal == standing) return std::nullopt;
  return book.saved;
}

}  // namespace tabrilo
