// Fuzzes adopting a progress file: any bytes load and adopt into records that save and
// adopt again to the same record, never a crash, a hang or an unbounded allocation. So
// that the record checks behind the version and the envelope are reached, a decodable
// input is also adopted as it stands, and as the `sessions` and the `custom` of a
// well-formed record. Every history entry that survives adoption is stepped through.
// A file that loads then starts a whole session (entering its stored mode, re-testing
// its tool), which steps back and forth and leaves the mode; a second start on what it
// wrote keeps every record as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_storage.h"
#include "session/construction_session.h"
#include "session/history.h"
#include "session/save.h"
#include "value/serialize.h"

namespace {

using namespace tabrilo;

const Value STATION_ORDER = Value::list({"s1", "s2", "train"});

// Stations under the ids above: a train, a function tool, a motion goal.
const char* STATIONS = R"({"worlds": [{"icon": "join", "stations": [
  {"id": "s1", "cars": [2, 3], "pieces": [[1, 0], 4], "keys": ["+"]},
  {"id": "s2", "cars": [], "pieces": [2], "keys": ["+", "×"],
   "tool": {"kind": "function", "examples": [[1, 2], [3, 6]]}},
  {"id": "train", "cars": [1], "pieces": [{"shape": [[0, 0], [1, 0]]}, 1], "keys": ["●"],
   "goal": {"moving": 1}}
]}]})";
const char* WORLD = R"({"palette": {"e": "#ffffff", "r": "#ff0000"},
  "things": [{"pos": [0, 0], "rows": ["re"]}]})";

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

// A session started on the file, and a second one on what the first wrote.
void play(std::string_view file) {
  MemoryStorage disk;
  disk.write(SAVE_FILE, file);
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  setup.warn = [](std::string_view) { std::abort(); };  // memory never fails to write
  {
    SessionStart start = start_session(STATIONS, WORLD, setup);
    if (!start.ok()) std::abort();
    Session& s = *start.session;
    s.step(true);
    s.step(false);
    s.enter("home");
  }
  Value written = deserialize(*disk.read(SAVE_FILE)).value;
  SessionStart again = start_session(STATIONS, WORLD, setup);
  if (!again.ok()) std::abort();
  Value rewritten = deserialize(*disk.read(SAVE_FILE)).value;
  // Adopting puts the mode records in its own order; nothing else may change.
  const Value& before = written.get("sessions");
  const Value& after = rewritten.get("sessions");
  if (!(written.without("sessions") == rewritten.without("sessions")) ||
      before.size() != after.size())
    std::abort();
  for (const MapEntry& e : before.entries())
    if (!(after.get(e.key) == e.value)) std::abort();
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
  // A whole session costs far more than the checks: only files that load get one.
  if (loaded.present()) play(in);

  Decoded d = deserialize(in);
  if (!d.ok()) return 0;
  check(d.value);
  check(envelope(d.value, Value::map()));
  check(envelope(Value::map(), d.value));
  return 0;
}
