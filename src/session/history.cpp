#include "session/history.h"

#include <algorithm>
#include <utility>

#include "value/hash.h"
#include "value/patch.h"
#include "value/serialize.h"

namespace tabrilo {

Value construction_state(const Model& model, const Value& keys) {
  return Value::map({{"roots", model.roots},
                     {"folded", model.folded},
                     {"next_id", model.next_id},
                     {"keys", keys}});
}

namespace {

// Every node id of the tree is below `next_id`.
bool ids_below(const Value& n, std::int64_t next_id) {
  if (node_id(n) >= next_id) return false;
  for (const Value& p : n.get("parts").items())
    if (!ids_below(p.get("node"), next_id)) return false;
  return true;
}

}  // namespace

bool holds_board(const Value& record) {
  if (!record.is_map() || !record.get("roots").is_list() || !record.get("folded").is_map() ||
      !record.get("keys").is_map() || !record.get("next_id").is_int())
    return false;
  // A counter out of bounds would draw ids that overflow or meet the board's own.
  std::int64_t next_id = record.get("next_id").as_int();
  if (next_id < 1 || next_id > ID_LIMIT) return false;
  for (const Value& r : record.get("roots").items())
    if (!ids_below(r.get("node"), next_id)) return false;
  return true;
}

Model model_of(const Value& record) {
  Model m;
  m.roots = record.get("roots");
  m.folded = record.get("folded");
  m.next_id = record.get("next_id").as_int(1);
  return m;
}

std::optional<Restored> restored(std::string_view entry) {
  Decoded d = deserialize(entry);
  if (!d.ok() || !holds_board(d.value)) return std::nullopt;
  return Restored{model_of(d.value), d.value.get("keys"), Value::bytes(entry)};
}

namespace {

bool is_patch(const Value& entry) { return entry.get("patch").is_bytes(); }

// The bytes `entry` stands for, given those of the entry after it (null for the last).
std::optional<std::string> resolved(const Value& entry, const std::string* next) {
  if (entry.is_bytes()) return std::string(entry.as_bytes());
  if (!next || !is_patch(entry) || entry.get("size").as_int(-1) < 0) return std::nullopt;
  std::optional<std::string> bytes = apply_patch(
      *next, entry.get("patch").as_bytes(), static_cast<std::size_t>(entry.get("size").as_int()));
  if (!bytes || static_cast<std::int64_t>(bytes_hash(*bytes)) != entry.get("hash").as_int())
    return std::nullopt;
  return bytes;
}

// `whole`, told as a patch against `next` when that is much shorter.
Value leaning_on(std::string_view next, std::string_view whole) {
  std::string patch = make_patch(next, whole);
  if (patch.size() * 2 > whole.size()) return Value::bytes(whole);
  return Value::map({{"patch", Value::bytes(patch)},
                     {"size", static_cast<std::int64_t>(whole.size())},
                     {"hash", static_cast<std::int64_t>(bytes_hash(whole))}});
}

// Pushes the state `bytes` onto `list`, its last entry becoming a patch against it.
void push_state(Value& list, std::string_view bytes) {
  if (list.size() > 0 && list.at(list.size() - 1).is_bytes())
    list.set_at(list.size() - 1, leaning_on(bytes, list.at(list.size() - 1).as_bytes()));
  list.push(Value::bytes(bytes));
}

}  // namespace

std::size_t entry_size(const Value& entry) {
  if (entry.is_bytes()) return entry.as_bytes().size();
  return static_cast<std::size_t>(std::max<std::int64_t>(0, entry.get("size").as_int()));
}

std::optional<std::string> entry_bytes(const Value& entries, std::size_t index) {
  std::optional<std::string> bytes;
  for (std::size_t i = entries.size(); i-- > index;) {
    bytes = resolved(entries.at(i), bytes ? &*bytes : nullptr);
    if (!bytes) return std::nullopt;
  }
  return bytes;
}

Value sound_history(const Value& entries) {
  std::vector<Value> kept;
  std::optional<std::string> next;  // the bytes of the entry after, when it was kept
  for (std::size_t i = entries.size(); i-- > 0;) {
    std::optional<std::string> bytes = resolved(entries.at(i), next ? &*next : nullptr);
    if (bytes && restored(*bytes))
      kept.push_back(entries.at(i));
    else
      bytes.reset();
    next = std::move(bytes);
  }
  std::reverse(kept.begin(), kept.end());
  return Value::list(std::move(kept));
}

bool record_change(Value& past, Value& future, std::string before, std::string_view now) {
  if (before == now) return false;
  push_state(past, before);
  future = Value::list();
  std::size_t total = 0;
  for (const Value& e : past.items()) total += entry_size(e);
  // Drop from the oldest end in one go, so a long list is not shifted once per entry.
  std::size_t drop = 0;
  const std::size_t count = past.size();
  while (drop < count && (count - drop > HISTORY_LIMIT || total > HISTORY_BYTES)) {
    total -= entry_size(past.at(drop));
    ++drop;
  }
  if (drop > 0) {
    auto items = past.items();
    past = Value::list(
        std::vector<Value>(items.begin() + static_cast<std::ptrdiff_t>(drop), items.end()));
  }
  return true;
}

std::optional<Restored> step(Value& past, Value& future, bool back, std::string_view now) {
  Value& source = back ? past : future;
  Value& other = back ? future : past;
  if (source.size() == 0) return std::nullopt;
  const Value last = source.at(source.size() - 1);
  std::optional<Restored> state = restored(last.as_bytes());
  if (!state) return std::nullopt;
  state->entry = last;
  source.erase_at(source.size() - 1);
  // The entry that is now last leaned on the one taken; it becomes bytes again. One that
  // does not fit goes, with the patches that lean on it, so that the list stays steppable.
  const std::string base(last.as_bytes());
  for (const std::string* next = &base;
       source.size() > 0 && !source.at(source.size() - 1).is_bytes(); next = nullptr) {
    if (std::optional<std::string> bytes = resolved(source.at(source.size() - 1), next)) {
      source.set_at(source.size() - 1, Value::bytes(*bytes));
      break;
    }
    source.erase_at(source.size() - 1);
  }
  push_state(other, now);
  return state;
}

}  // namespace tabrilo
