// Fuzzes adopting a progress file: any bytes load and adopt into records that save and
// adopt again to the same record, never a crash, a hang or an unbounded allocation. A
// file that loads starts a whole session (entering its stored mode, re-testing its
// tool), which steps back and forth and leaves the mode; a second start on what it
// wrote keeps every record as it was. Every history entry that survives adoption is
// stepped through. So that the record checks behind the version and the envelope are
// reached, any other decodable input is adopted as it stands, and as the `sessions` and
// the `custom` of a well-formed record. Real files run to megabytes: each input is
// decoded and adopted as few times as these checks need.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_assets.h"
#include "session/construction_session.h"
#include "session/history.h"
#include "session/save.h"
#include "value/serialize.h"

namespace {

using namespace tabrilo;

// The game's own data files, read once: every input plays on the shipped stations, so
// that the station records of a real progress file are adopted.
const Content& content() {
  static const Content c = [] {
    NativeAssets assets(TABRILO_ASSET_DIR);
    LoadedContent loaded = load_content(assets);
    if (!loaded.ok()) std::abort();
    return loaded.content;
  }();
  return c;
}

Value record_of(const Adopted& a) {
  return progress_record(
      {a.mode, &a.sessions, a.solved, a.earned, a.granted, a.music_on, a.custom});
}

void walk_history(ModeRecord r) {
  std::string now = serialize(construction_state(r.model, r.keys));
  while (std::optional<Restored> back = step(r.past, r.future, true, now))
    now = serialize(construction_state(back->model, back->keys));
  if (r.past.size() != 0) std::abort();  // adopted entries all hold boards
}

void check(const Value& data) {
  Adopted a = adopt(data, content().station_order);
  for (const auto& [id, r] : a.sessions) walk_history(r);
  Value once = record_of(a);
  // What the game would write adopts back to exactly the same record.
  Decoded written = deserialize(serialize(once));
  if (!written.ok() || !usable_progress(written.value)) std::abort();
  if (!(record_of(adopt(written.value, content().station_order)) == once)) std::abort();
}

Value envelope(const Value& sessions, const Value& custom) {
  return Value::map(
      {{"version", SAVE_VERSION}, {"mode", "s1"}, {"sessions", sessions}, {"custom", custom}});
}

// A session started on the file, whose adopted histories are stepped through, and a
// second one on what the first wrote, which must hold the same progress.
void play(std::string_view file) {
  MemoryStorage disk;
  disk.write(SAVE_FILE, file);
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  setup.warn = [](std::string_view) { std::abort(); };  // memory never fails to write
  Session s(content(), setup);
  for (const auto& [id, r] : s.sessions) walk_history(r);
  s.step(true);
  s.step(false);
  s.enter("home");
  Session again(content(), setup);
  // Adopting puts the mode records in its own order; nothing else may change.
  if (again.mode != s.mode || again.sessions.size() != s.sessions.size() ||
      !(again.solved == s.solved) || !(again.earned == s.earned) || !(again.granted == s.granted) ||
      again.music_on != s.music_on || !(again.stations.get("custom") == s.stations.get("custom")))
    std::abort();
  for (const auto& [id, r] : s.sessions) {
    const ModeRecord* other = find_record(again.sessions, id);
    if (!other || !(file_record(*other) == file_record(r))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  MemoryStorage disk;
  disk.write(SAVE_FILE, in);
  SaveBook book;
  Value loaded = load(disk, SAVE_FILE, book);
  if (loaded.present() != !book.damaged.pending) std::abort();
  Value decoded;
  if (loaded.present()) {
    // A file that loads gets whole sessions, whose second start checks that what the
    // first wrote adopts back the same.
    play(in);
    decoded = std::move(loaded);
  } else {
    Decoded d = deserialize(in);
    if (!d.ok()) return 0;
    decoded = std::move(d.value);
    check(decoded);
  }
  check(envelope(decoded, Value::map()));
  check(envelope(Value::map(), decoded));
  return 0;
}
