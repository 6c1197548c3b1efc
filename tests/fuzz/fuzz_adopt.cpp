// Fuzzes adopting a progress file: any bytes load and adopt into records that save and
// adopt again to the same record, never a crash, a hang or an unbounded allocation. So
// that the record checks behind the version and the envelope are reached, a decodable
// input is also adopted as it stands, and as the `sessions` and the `custom` of a
// well-formed record. Every history entry that survives adoption is stepped through.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/memory_storage.h"
#include "session/history.h"
#include "session/save.h"
#include "value/serialize.h"

namespace {

using namespace tabrilo;

const Value STATION_ORDER = Value::list({"s1", "s2", "train"});

Value record_of(const Adopted& a) {
  return progress_record({a.mode, &a.sessions, a.solved, a.earned, a.granted, a.music_on,
                          a.custom});
}

void walk_history(ModeRecord r) {
  std::string now = serialize(construction_state(r.model, r.keys));
  while (std::optional<Restored> back = step(r.past, r.future, true, now))
    now = serialize(construction_state(back->model, back->keys));
  if (r.past.size() != 0) std::abort();  // adopted entries all hold boards
}

void check(const Value& data) {
  Adopted a = adopt(data, STATION_ORDER);
  for (const auto& [id, r] : a.sessions) walk_history(r);
  Value once = record_of(a);
  // What the game would write adopts back to exactly the same record.
  Decoded written = deserialize(serialize(once));
  if (!written.ok() || !usable_progress(written.value)) std::abort();
  if (!(record_of(adopt(written.value, STATION_ORDER)) == once)) std::abort();
}

Value envelope(const Value& sessions, const Value& custom) {
  return Value::map({{"version", SAVE_VERSION}, {"mode", "s1"}, {"sessions", sessions},
                     {"custom", custom}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  MemoryStorage disk;
  disk.write(SAVE_FILE, in);
  SaveBook book;
  Value loaded = load(disk, SAVE_FILE, book);
  if (loaded.present() != !book.damaged.pending) std::abort();
  check(loaded);

  Decoded d = deserialize(in);
  if (!d.ok()) return 0;
  check(d.value);
  check(envelope(d.value, Value::map()));
  check(envelope(Value::map(), d.value));
  return 0;
}
