#include "session/history.h"

#include <utility>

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

Value sound_history(const Value& entries) {
  std::vector<Value> kept;
  for (const Value& e : entries.items())
    if (e.is_bytes() && restored(e.as_bytes())) kept.push_back(e);
  return Value::list(std::move(kept));
}

bool record_change(Value& past, Value& future, std::string before, std::string_view now) {
  if (before == now) return false;
  past.push(Value::bytes(before));
  future = Value::list();
  std::size_t total = 0;
  for (const Value& e : past.items()) total += e.as_bytes().size();
  // Drop from the oldest end in one go, so a long list is not shifted once per entry.
  std::size_t drop = 0;
  const std::size_t count = past.size();
  while (drop < count && (count - drop > HISTORY_LIMIT || total > HISTORY_BYTES)) {
    total -= past.at(drop).as_bytes().size();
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
  std::optional<Restored> state = restored(source.at(source.size() - 1).as_bytes());
  if (!state) return std::nullopt;
  state->entry = source.at(source.size() - 1);
  source.erase_at(source.size() - 1);
  other.push(Value::bytes(now));
  return state;
}

}  // namespace tabrilo
