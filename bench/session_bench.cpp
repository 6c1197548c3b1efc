// A commit on a sandbox with a full undo history while eight modes are remembered: the
// consume, the history entry, the goals and the save. In memory, and on real files in a
// temporary directory (with every flush a real fsync) at 30 and 120 roots, counting the
// bytes each commit writes; and the start-up of a session over a crowded progress file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "crowded.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_storage.h"
#include "session/construction_session.h"
#include "session/history.h"
#include "value/serialize.h"

namespace tabrilo {
namespace {

const char* STATIONS = R"({"worlds": [{"icon": "join", "stations": [
  {"id": "s1", "cars": [2, 3], "pieces": [[1, 0], 4]},
  {"id": "s2", "cars": [4], "pieces": [2, 2], "keys": ["+"]},
  {"id": "s3", "cars": [6], "pieces": [3, 2], "keys": ["×"]},
  {"id": "s4", "cars": [{"shape": [[0, 0], [1, 0]]}], "pieces": [2]},
  {"id": "s5", "cars": [], "pieces": [], "keys": ["↻"], "tool": {"kind": "turn"}}
]}]})";
const char* WORLD = R"({"palette": {"e": "#ffffff", "r": "#ff0000"}, "things": []})";

constexpr int ROOTS = 16;  // constructions on each board of the in-memory commit

Value view_of(Session& s, Vec2 start) {
  Value geometry = Value::list();
  for (const Body& b : project_scene(s.model.roots, s.model.folded)) geometry.push(body_value(b));
  return Value::map({{"area", Rect{-8, -4, 16, 14}},
                     {"geometry", geometry},
                     {"start", start},
                     {"selected", 0},
                     {"recording", 0}});
}

void BM_SandboxCommitWithSave(benchmark::State& state) {
  MemoryStorage disk;
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  SessionStart start = start_session(STATIONS, WORLD, setup);
  if (!start.ok()) {
    state.SkipWithError(start.error.c_str());
    return;
  }
  Session& s = *start.session;
  for (const char* mode : {"world", "addition", "s1", "s2", "s3", "s4", "s5", "sandbox"}) {
    s.enter(mode);
    fill(s, ROOTS);
  }

  // Each commit moves the first construction, a single block, up and back down.
  const std::int64_t id = node_id(s.model.roots.at(0).get("node"));
  double shift = -2.0;
  std::size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const Value root = s.model.root(id);
    Value body;
    for (const Body& b : project_scene(s.model.roots, s.model.folded))
      if (b.root == id && body.is_empty()) body = body_value(b);
    Vec2 from = body.get("center").as_vec2();
    Value grab = Value::map({{"entry", body}, {"pos", root.get("pos")}});
    s.prepare(grab, view_of(s, from), -1, Value::map(), Vec2{from.x, from.y + shift}, true, false);
    shift = -shift;
    state.ResumeTiming();

    Value outcome = s.commit();
    if (!outcome.get("changed").as_bool()) {
      state.SkipWithError("the drag did not change the board");
      break;
    }
    written = disk.files().at(std::string(SAVE_FILE)).size();
  }
  state.counters["file_bytes"] = static_cast<double>(written);
  state.counters["past"] = static_cast<double>(s.past.size());
}
BENCHMARK(BM_SandboxCommitWithSave)->Unit(benchmark::kMillisecond);

// A storage that counts the bytes it is asked to write.
class CountingStorage final : public Storage {
 public:
  explicit CountingStorage(Storage& inner) : inner_(inner) {}
  bool exists(std::string_view name) const override { return inner_.exists(name); }
  std::optional<std::string> read(std::string_view name) const override {
    return inner_.read(name);
  }
  bool write(std::string_view name, std::string_view bytes) override {
    written += bytes.size();
    return inner_.write(name, bytes);
  }
  bool write_at(std::string_view name, std::size_t offset, std::string_view bytes) override {
    written += bytes.size();
    return inner_.write_at(name, offset, bytes);
  }
  bool flush(std::string_view name) override { return inner_.flush(name); }
  Renamed rename(std::string_view from, std::string_view to) override {
    return inner_.rename(from, to);
  }
  bool sync() override { return inner_.sync(); }
  bool remove(std::string_view name) override { return inner_.remove(name); }
  std::vector<std::string> names() const override { return inner_.names(); }
  bool persist() override { return inner_.persist(); }
  std::string path_of(std::string_view name) const override { return inner_.path_of(name); }
  std::size_t written = 0;

 private:
  Storage& inner_;
};

const std::vector<std::string> OTHERS = {"world", "addition", "s1", "s2", "s3", "s4", "s5"};

// A session over `setup` crowded with `roots` constructions in the sandbox and the other
// modes, then closed and opened again: play starts on the crowded file as it was left.
SessionStart crowded_again(const SessionSetup& setup, int roots) {
  SessionStart start = start_session(STATIONS, WORLD, setup);
  if (!start.ok()) return start;
  crowd(*start.session, OTHERS, roots);
  start.session.reset();
  return start_session(STATIONS, WORLD, setup);
}

// Commits on the crowded sandbox over real files (second argument 1) or in memory (0,
// which leaves what the disk costs out): the time of each commit with its save (median
// and fastest, in milliseconds) and the bytes it asked the disk to write.
void BM_CommitWithSaveOnDisk(benchmark::State& state) {
  DiskDir dir;
  NativeStorage native(dir.path);
  MemoryStorage memory;
  CountingStorage disk(state.range(1) ? static_cast<Storage&>(native) : memory);
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  SessionStart start = crowded_again(setup, static_cast<int>(state.range(0)));
  if (!start.ok()) {
    state.SkipWithError(start.error.c_str());
    return;
  }
  Session& s = *start.session;

  const std::int64_t id = node_id(s.model.roots.at(0).get("node"));
  double shift = -2.0;
  std::vector<double> times;
  const std::size_t written_before = disk.written;
  for (auto _ : state) {
    state.PauseTiming();
    const Value root = s.model.root(id);
    Value body;
    for (const Body& b : project_scene(s.model.roots, s.model.folded))
      if (b.root == id && body.is_empty()) body = body_value(b);
    Vec2 from = body.get("center").as_vec2();
    Value grab = Value::map({{"entry", body}, {"pos", root.get("pos")}});
    s.prepare(grab, view_of(s, from), -1, Value::map(), Vec2{from.x, from.y + shift}, true, false);
    shift = -shift;
    state.ResumeTiming();

    auto t0 = std::chrono::steady_clock::now();
    Value outcome = s.commit();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!outcome.get("changed").as_bool() || s.save_failed) {
      state.SkipWithError("the drag did not change the board, or the save failed");
      break;
    }
  }
  state.counters["median_ms"] = median(times);
  state.counters["min_ms"] = times.empty() ? 0 : *std::min_element(times.begin(), times.end());
  state.counters["bytes_per_commit"] =
      times.empty() ? 0 : double(disk.written - written_before) / double(times.size());
  state.counters["state_bytes"] = double(serialize(s.construction_state()).size());
  std::size_t files = dir.bytes();
  for (const auto& [name, bytes] : memory.files()) files += bytes.size();
  state.counters["files_bytes"] = double(files);
}
// A fixed number of commits, so that the journal's folds come at their own rate.
BENCHMARK(BM_CommitWithSaveOnDisk)
    ->Args({30, 1})
    ->Args({120, 1})
    ->Args({120, 0})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// Undo and redo in turn on the crowded sandbox of `roots` constructions over real files:
// the time of each step with its save (median, in milliseconds).
void BM_UndoRedoOnDisk(benchmark::State& state) {
  DiskDir dir;
  NativeStorage disk(dir.path);
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  SessionStart start = crowded_again(setup, static_cast<int>(state.range(0)));
  if (!start.ok()) {
    state.SkipWithError(start.error.c_str());
    return;
  }
  Session& s = *start.session;
  std::vector<double> times;
  bool back = true;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool stepped = s.step(back);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!stepped || s.save_failed) {
      state.SkipWithError("nothing to step, or the save failed");
      break;
    }
    back = !back;
  }
  state.counters["median_ms"] = median(times);
}
BENCHMARK(BM_UndoRedoOnDisk)->Arg(120)->Iterations(200)->Unit(benchmark::kMillisecond);

// Start-up over a crowded progress file on disk (the sandbox of `roots` constructions,
// every mode with a full history): reading, checking and adopting it, entering its mode
// and the save that finds nothing to write.
void BM_StartUpCrowded(benchmark::State& state) {
  DiskDir dir;
  NativeStorage disk(dir.path);
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  {
    SessionStart start = start_session(STATIONS, WORLD, setup);
    if (!start.ok()) {
      state.SkipWithError(start.error.c_str());
      return;
    }
    crowd(*start.session, OTHERS, static_cast<int>(state.range(0)));
  }
  std::vector<double> times;
  std::size_t roots = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    SessionStart again = start_session(STATIONS, WORLD, setup);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    roots = again.ok() ? again.session->model.roots.size() : 0;
    state.PauseTiming();
    again.session.reset();
    state.ResumeTiming();
  }
  state.counters["median_ms"] = median(times);
  state.counters["files_bytes"] = double(dir.bytes());
  state.counters["roots"] = double(roots);
}
BENCHMARK(BM_StartUpCrowded)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabrilo
