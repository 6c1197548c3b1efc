// Saving and the history on a full progress: eight modes, each a board and a tray of
// twenty keys with a full undo history of 48 entries. The board is either a busy one (six
// constructions of six blocks) or a crowded one (twenty of twelve), given as the
// benchmark's argument. The parts a commit pays for: recording the change, the standing,
// building the record, comparing it with the file's and writing it.
#include <benchmark/benchmark.h>

#include <string>

#include "model/toy_model.h"
#include "platform/headless/memory_storage.h"
#include "session/history.h"
#include "session/save.h"
#include "value/serialize.h"

namespace tabrilo {
namespace {

const char* const MODES[] = {"world", "sandbox", "addition", "s1", "s2", "s3", "s4", "s5"};

// `size` constructions of `size` blocks, 6 or 20 of 12.
Model board(std::int64_t size, std::int64_t variant) {
  Model m;
  Counter c;
  const int count = size == 6 ? 6 : 20, blocks = size == 6 ? 6 : 12;
  for (int i = 0; i < count; ++i) {
    Value unit = Value::map({{"id", _next(c)}, {"color", VALUE_COLOR}});
    m.roots.push(placed_node(repeated(unit, blocks + (i == 0 ? variant % 7 : 0), c),
                             Vec2{double(i % 5) * 4, double(i / 5) * 4}));
  }
  m.next_id = c.next;
  return m;
}

Value tray() {
  Value keys = Value::map();
  for (int s = 0; s < 20; ++s)
    keys.set(s, Value::map({{"id", s + 1}, {"color", VALUE_COLOR}, {"measure", Value::list({s, 1})}}));
  return keys;
}

ModeRecord filled(std::int64_t size, std::int64_t seed) {
  ModeRecord r;
  r.model = board(size, seed);
  r.keys = tray();
  for (std::int64_t i = 0; i < std::int64_t(HISTORY_LIMIT); ++i)
    r.past.push(Value::bytes(serialize(construction_state(board(size, seed + i + 1), r.keys))));
  return r;
}

struct Full {
  ModeRecords sessions;
  Value solved = Value::map({{"s1", true}});
  explicit Full(std::int64_t size) {
    for (std::int64_t i = 0; i < 8; ++i) remember(sessions, MODES[i], filled(size, i * 100));
  }
  Value record(bool music) const {
    return progress_record({"sandbox", &sessions, solved, Value::map(), Value::map(), music,
                            Value::map()});
  }
};

void BM_RecordChangeAtTheLimit(benchmark::State& state) {
  ModeRecord r = filled(state.range(0), 0);
  std::string now = serialize(construction_state(r.model, r.keys));
  std::string before = serialize(construction_state(board(state.range(0), 999), r.keys));
  for (auto _ : state) {
    Value past = r.past, future = Value::list();
    benchmark::DoNotOptimize(record_change(past, future, before, now));
  }
}
BENCHMARK(BM_RecordChangeAtTheLimit)->Arg(6)->Arg(20);

void BM_Standing(benchmark::State& state) {
  Full f(state.range(0));
  const ModeRecord& r = *find_record(f.sessions, "sandbox");
  for (auto _ : state) {
    Standing s;
    s.mode = "sandbox";
    // A state not serialized before, as after a change from outside.
    const std::string bytes = serialize(construction_state(r.model, r.keys));
    s.state = bytes;
    s.collection_slots = Value::list();
    s.past = r.past.size();
    s.solved = f.solved;
    benchmark::DoNotOptimize(standing(s));
  }
}
BENCHMARK(BM_Standing)->Arg(6)->Arg(20);

// Nothing changed since the last write: the record is built and compared, not written.
void BM_SaveUnchanged(benchmark::State& state) {
  Full f(state.range(0));
  MemoryStorage disk;
  SaveBook book;
  SaveOutlet out;
  out.storage = &disk;
  save(f.record(true), "", true, book, out);
  for (auto _ : state) save(f.record(true), "", true, book, out);
  state.counters["bytes"] = double(serialize(book.saved).size());
}
BENCHMARK(BM_SaveUnchanged)->Arg(6)->Arg(20)->Unit(benchmark::kMillisecond);

// Every save writes: the temporary file, the flush and the rename.
void BM_SaveWritten(benchmark::State& state) {
  Full f(state.range(0));
  MemoryStorage disk;
  SaveBook book;
  SaveOutlet out;
  out.storage = &disk;
  bool music = true;
  for (auto _ : state) {
    music = !music;
    save(f.record(music), "", true, book, out);
  }
  state.counters["bytes"] = double(serialize(book.saved).size());
}
BENCHMARK(BM_SaveWritten)->Arg(6)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabrilo
