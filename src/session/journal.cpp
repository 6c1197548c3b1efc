#include "session/journal.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <utility>

#include "value/hash.h"
#include "value/serialize.h"

namespace tabrilo {

namespace {

constexpr std::string_view SEGMENT_MARK = "TBJ1";
constexpr std::size_t FRAME_HEAD = 12;  // length (4) and checksum (8)
constexpr std::string_view STATE_FIELDS[] = {"roots", "folded", "next_id", "keys"};
constexpr std::string_view HISTORY_LISTS[] = {"past", "future"};

bool one_of(const Key& key, std::span<const std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view n) { return key.matches(n); });
}

bool same(const Value& a, const Value& b) { return a.same_storage(b) || a == b; }

// ---- entries ----

// How the list `to` is made from `from`: {`from`: d, `keep`: n, `add`: the rest}, so that
// `to` = from[d, d + n) followed by `add`, with the longest run kept; an added entry whose
// bytes are `prior` is written as an empty value.
Value list_move(const Value& from, const Value& to, std::string_view prior) {
  auto a = from.items();
  auto b = to.items();
  std::size_t best_from = 0, best_keep = 0;
  if (!b.empty()) {
    // Hashes are memoized on the entries, so a mismatch costs one compare.
    const std::uint64_t first = content_hash(b[0]);
    for (std::size_t d = 0; d < a.size(); ++d) {
      if (content_hash(a[d]) != first || !(a[d] == b[0])) continue;
      std::size_t n = 1;
      while (d + n < a.size() && n < b.size() && a[d + n] == b[n]) ++n;
      if (n > best_keep) {
        best_keep = n;
        best_from = d;
      }
      if (n == std::min(a.size() - d, b.size())) break;  // no later start keeps more
    }
  }
  std::vector<Value> added(b.begin() + static_cast<std::ptrdiff_t>(best_keep), b.end());
  if (!prior.empty())
    for (Value& v : added)
      if (v.is_bytes() && v.as_bytes() == prior) v = Value();
  return Value::map({{"from", static_cast<std::int64_t>(best_from)},
                     {"keep", static_cast<std::int64_t>(best_keep)},
                     {"add", Value::list(std::move(added))}});
}

// `list` moved as `move` says, an empty value in `add` standing for `prior` (the mode's
// state before the entry); unchanged when the move does not fit it.
Value moved(const Value& list, const Value& move, const std::function<Value()>& prior) {
  auto items = list.items();
  const std::int64_t from = move.get("from").as_int(-1), keep = move.get("keep").as_int(-1);
  const auto size = static_cast<std::int64_t>(items.size());
  if (from < 0 || keep < 0 || from > size || keep > size - from || !move.get("add").is_list())
    return list;
  std::vector<Value> out(items.begin() + from, items.begin() + from + keep);
  for (const Value& v : move.get("add").items()) {
    out.push_back(v.is_empty() ? prior() : v);
    if (out.back().is_empty()) return list;
  }
  return Value::list(std::move(out));
}

Value state_of(const Value& record) {
  std::vector<MapEntry> fields;
  for (std::string_view f : STATE_FIELDS) fields.push_back({Key(f), record.get(f)});
  return Value::map(std::move(fields));
}

// What changed from mode record `from` (empty for a new mode) to `to`, in the order of
// `to`'s fields, `state` standing where its first field does.
Value record_changes(const Value& from, const Value& to, std::string_view known,
                     std::string_view before) {
  // With both states' bytes at hand, comparing them is cheaper than walking two boards
  // that share no storage (a board fresh from a commit).
  const bool by_bytes = !known.empty() && !before.empty();
  Value changes = Value::map();
  for (const MapEntry& e : to.entries()) {
    const Value& old = from.get(e.key);
    const bool state_field = one_of(e.key, STATE_FIELDS);
    if (state_field && by_bytes) {
      if (known != before && !changes.has("state")) changes.set("state", Value());
      continue;
    }
    if (same(old, e.value) && from.has(e.key)) continue;
    if (state_field)
      changes.set("state", Value());  // filled in below, in place
    else if (one_of(e.key, HISTORY_LISTS))
      changes.set(e.key, list_move(old, e.value, before));
    else
      changes.set(e.key, e.value);
  }
  if (changes.has("state"))
    changes.set("state",
                Value::bytes(known.empty() ? serialize(state_of(to)) : std::string(known)));
  return changes;
}

// ---- framing ----

void put_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t get_le(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= std::uint64_t(static_cast<unsigned char>(in[at + std::size_t(i)])) << (8 * i);
  return v;
}

// Adds the frame of `payload` to `out`.
void append_frame(std::string& out, std::string_view payload) {
  out.reserve(out.size() + FRAME_HEAD + payload.size());
  put_le(out, payload.size(), 4);
  put_le(out, bytes_hash(payload), 8);
  out.append(payload);
}

// The payload of the frame at `at`, or nothing when the frame is torn or damaged; `at`
// moves past a whole frame.
std::optional<std::string_view> next_frame(std::string_view bytes, std::size_t& at) {
  if (bytes.size() - at < FRAME_HEAD) return std::nullopt;
  const std::uint64_t length = get_le(bytes, at, 4);
  const std::uint64_t checksum = get_le(bytes, at + 4, 8);
  if (length > bytes.size() - at - FRAME_HEAD) return std::nullopt;
  std::string_view payload = bytes.substr(at + FRAME_HEAD, length);
  if (bytes_hash(payload) != checksum) return std::nullopt;
  at += FRAME_HEAD + length;
  return payload;
}

std::int64_t as_stored(std::uint64_t u) { return static_cast<std::int64_t>(u); }
std::uint64_t as_anchor(const Value& v) { return static_cast<std::uint64_t>(v.as_int()); }

}  // namespace

// ---- names ---------------------------------------------------------------------------

std::string segment_name(std::string_view file, std::int64_t number) {
  return std::string(file) + std::string(JOURNAL_SUFFIX) + std::to_string(number);
}

// ---- entries -----------------------------------------------------------------------

Value journal_entry(const Value& from, const Value& to, KnownState known) {
  Value set = Value::map();
  for (const MapEntry& e : to.entries())
    if (!e.key.matches("sessions") && !(from.has(e.key) && same(from.get(e.key), e.value)))
      set.set(e.key, e.value);

  const Value& was = from.get("sessions");
  const Value& now = to.get("sessions");
  bool reordered = was.size() != now.size();
  for (std::size_t i = 0; !reordered && i < now.size(); ++i)
    reordered = !(was.entries()[i].key == now.entries()[i].key);
  Value modes = Value::map();
  for (const MapEntry& e : now.entries()) {
    // A changed record is compared field by field below; only an untouched one is skipped.
    if (was.get(e.key).same_storage(e.value) && was.has(e.key)) continue;
    const bool mine = !known.mode.empty() && e.key.matches(known.mode);
    Value changes =
        record_changes(was.get(e.key), e.value, mine ? known.bytes : "", mine ? known.before : "");
    if (changes.size() > 0) modes.set(e.key, std::move(changes));
  }

  Value entry = Value::map();
  if (set.size() > 0) entry.set("set", std::move(set));
  if (reordered) {
    std::vector<Value> ids;
    for (const MapEntry& e : now.entries())
      ids.push_back(e.key.is_int() ? Value(e.key.as_int()) : Value(e.key.as_string()));
    entry.set("order", Value::list(std::move(ids)));
  }
  if (modes.size() > 0) entry.set("modes", std::move(modes));
  return entry.size() > 0 ? entry : Value();
}

HeldState held_state(const Value& record, KnownState known) {
  const Value& r = record.get("sessions").get(known.mode);
  if (known.mode.empty() || known.bytes.empty() || !r.is_map()) return {};
  return HeldState{std::string(known.mode), state_of(r), Value::bytes(std::string(known.bytes))};
}

std::string_view held_bytes(const HeldState& held, const Value& record, std::string_view mode) {
  if (mode.empty() || held.mode != mode || !held.bytes.is_bytes()) return {};
  const Value& r = record.get("sessions").get(mode);
  return r.is_map() && state_of(r) == held.state ? held.bytes.as_bytes() : std::string_view();
}

Value replayed(Value record, const std::vector<Value>& entries) {
  Value sessions = record.get("sessions");
  if (!sessions.is_map()) sessions = Value::map();
  // Only the last state of each mode is decoded.
  std::vector<MapEntry> states;
  auto forget_state = [&](const Key& id) {
    std::erase_if(states, [&](const MapEntry& s) { return s.key == id; });
  };
  for (const Value& entry : entries) {
    for (const MapEntry& e : entry.get("set").entries())
      if (!e.key.matches("sessions")) record.set(e.key, e.value);
    if (entry.get("order").is_list()) {
      std::vector<MapEntry> ordered;
      for (const Value& id : entry.get("order").items()) {
        if (!id.is_string() && !id.is_int()) continue;
        Key key = id.is_int() ? Key(id.as_int()) : Key(id.as_string());
        const Value& r = sessions.get(key);
        ordered.push_back({key, r.is_map() ? r : Value::map()});
      }
      Value reordered = Value::map(std::move(ordered));
      std::erase_if(states, [&](const MapEntry& s) { return !reordered.has(s.key); });
      sessions = std::move(reordered);
    }
    for (const MapEntry& m : entry.get("modes").entries()) {
      Value r = sessions.get(m.key);
      if (!r.is_map()) r = Value::map();
      // The mode's state before this entry: the last one an entry gave, else the record's.
      Value prior;
      for (const MapEntry& s : states)
        if (s.key == m.key) prior = s.value;
      const Value r_before = r;
      auto prior_state = [&] {
        if (prior.is_empty() && r_before.has("roots"))
          prior = Value::bytes(serialize(state_of(r_before)));
        return prior;
      };
      for (const MapEntry& c : m.value.entries()) {
        if (c.key.matches("state")) {
          forget_state(m.key);
          if (!c.value.is_bytes()) continue;
          states.push_back({m.key, c.value});
          // A new record keeps its fields in the order the file has them.
          if (!r.has("roots"))
            for (std::string_view f : STATE_FIELDS) r.set(f, Value());
        } else if (one_of(c.key, HISTORY_LISTS)) {
          r.set(c.key, moved(r.get(c.key), c.value, prior_state));
        } else {
          r.set(c.key, c.value);
        }
      }
      sessions.set(m.key, std::move(r));
    }
  }
  for (const MapEntry& s : states) {
    Decoded d = deserialize(s.value.as_bytes());
    Value* r = sessions.edit(s.key);
    // The state goes in as it was saved; adopting judges it as it judges the file.
    if (!r || !d.ok() || !d.value.is_map()) continue;
    for (std::string_view f : STATE_FIELDS) r->set(f, d.value.get(f));
  }
  record.set("sessions", std::move(sessions));
  return record;
}

// ---- segments ----------------------------------------------------------------------

JournalAnchor anchor_of(std::string_view base_bytes) {
  return anchor_of(base_bytes.size(), bytes_hash(base_bytes));
}

JournalAnchor anchor_of(std::uint64_t base_size, std::uint64_t base_hash) {
  std::random_device random;
  const std::uint64_t nonce = (std::uint64_t(random()) << 32) ^ random();
  return JournalAnchor{base_size, base_hash, nonce};
}

std::string frame(std::string_view payload) {
  std::string out;
  append_frame(out, payload);
  return out;
}

std::string segment_opening(const JournalAnchor& anchor, std::int64_t number) {
  Value header = Value::map({{"size", as_stored(anchor.base_size)},
                             {"hash", as_stored(anchor.base_hash)},
                             {"nonce", as_stored(anchor.nonce)},
                             {"segment", number}});
  return std::string(SEGMENT_MARK) + frame(serialize(header));
}

// ---- reading -----------------------------------------------------------------------

JournalRead read_journal(const Storage& storage, std::string_view file,
                         std::string_view base_bytes) {
  JournalRead r;
  Journal& j = r.journal;
  j.anchor = anchor_of(base_bytes);
  j.open = true;
  for (std::int64_t number = 1; number <= MAX_SEGMENTS; ++number) {
    const std::string name = segment_name(file, number);
    if (!storage.exists(name)) break;
    std::optional<std::string> bytes = storage.read(name);
    if (!bytes) {
      j.open = false;
      break;
    }
    std::string_view in = *bytes;
    // A segment that opens otherwise belongs to an earlier journal, or was cut short
    // before its opening was whole: the journal ends before it.
    std::size_t at = SEGMENT_MARK.size();
    if (in.substr(0, at) != SEGMENT_MARK) break;
    std::optional<std::string_view> head = next_frame(in, at);
    if (!head) break;
    Decoded h = deserialize(*head);
    if (!h.ok() || as_anchor(h.value.get("size")) != j.anchor.base_size ||
        as_anchor(h.value.get("hash")) != j.anchor.base_hash ||
        h.value.get("segment").as_int() != number ||
        (number > 1 && as_anchor(h.value.get("nonce")) != j.anchor.nonce))
      break;
    if (number == 1) j.anchor.nonce = as_anchor(h.value.get("nonce"));
    j.segments = number;
    while (at < in.size()) {
      const std::size_t start = at;
      std::optional<std::string_view> payload = next_frame(in, at);
      Decoded d = payload ? deserialize(*payload) : Decoded{Value(), "torn"};
      if (!d.ok() || !d.value.is_map()) {
        at = start;
        // Zeros to the end are room laid out for entries to come; anything else is a torn
        // or damaged entry, dropped with everything after it.
        if (in.find_first_not_of('\0', at) != std::string_view::npos) j.open = false;
        break;
      }
      r.entries.push_back(std::move(d.value));
    }
    j.bytes += at;
    j.last_bytes = at;
    if (!j.open) return r;
  }
  return r;
}

// ---- writing -----------------------------------------------------------------------

void begin_journal(Storage& storage, std::string_view file, Journal& journal, std::size_t room) {
  if (!journal.open || journal.segments > 0) return;
  const std::string name = segment_name(file, 1);
  const std::string opening = segment_opening(journal.anchor, 1);
  if (!storage.write(name, opening) || !storage.flush(name) || !storage.sync()) {
    storage.remove(name);
    return;
  }
  journal.segments = 1;
  journal.bytes = journal.last_bytes = opening.size();
  // Laid out in pieces, so that room for a large journal costs little memory.
  const std::string zeros(std::min<std::size_t>(room, 256 * 1024), '\0');
  bool laid = true;
  for (std::size_t done = 0; laid && done < room; done += zeros.size())
    laid = storage.write_at(name, opening.size() + done,
                            std::string_view(zeros).substr(0, room - done));
  if (room > 0 && laid) storage.flush(name);
}

bool wants_fold(const Journal& journal) {
  return journal.bytes > std::max<std::size_t>(FOLD_BYTES, journal.anchor.base_size) ||
         journal.segments >= MAX_SEGMENTS;
}

Added add_entry(Storage& storage, std::string_view file, Journal& journal, std::string_view payload,
                bool own_segment) {
  if (!journal.open) return Added::nothing;
  const bool fresh = journal.segments == 0 || own_segment;
  const std::int64_t number = fresh ? journal.segments + 1 : journal.segments;
  const std::string name = segment_name(file, number);
  // What the segment holds before, and what is added to it.
  const std::size_t before = fresh ? 0 : journal.last_bytes;
  std::string added = fresh ? segment_opening(journal.anchor, number) : std::string();
  append_frame(added, payload);
  const bool written = fresh ? storage.write(name, added) : storage.write_at(name, before, added);
  const bool durable = written && storage.flush(name) && (!fresh || storage.sync());
  if (durable) {
    journal.segments = number;
    journal.bytes += added.size();
    journal.last_bytes = before + added.size();
    return Added::done;
  }
  // Read back what the failure left.
  std::optional<std::string> now =
      storage.exists(name) ? storage.read(name) : std::optional<std::string>(std::string());
  if (!now) {
    journal.open = false;
    return Added::unknown;
  }
  std::string_view got = *now;
  if (fresh) {
    // A new segment is written whole again by the next entry; only all of it counts.
    if (got != added) return Added::nothing;
  } else if (got.size() < before) {
    journal.open = false;
    return Added::unknown;
  } else if (got.substr(before, added.size()) != added) {
    // Only zeros where the entry was to go: none of it is there (its room, or nothing).
    const std::string_view there = got.substr(before, added.size());
    if (there.find_first_not_of('\0') == std::string_view::npos) return Added::nothing;
    journal.open = false;
    return Added::torn;  // a reader drops it
  }
  journal.segments = number;
  journal.bytes += added.size();
  journal.last_bytes = before + added.size();
  journal.open = false;
  journal.unflushed = true;
  return Added::unflushed;
}

bool reflush(Storage& storage, std::string_view file, Journal& journal) {
  const std::string name = segment_name(file, journal.segments);
  if (storage.flush(name) && storage.sync()) journal.unflushed = false;
  return !journal.unflushed;
}

}  // namespace tabrilo
