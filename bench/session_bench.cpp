// A commit on a sandbox with a full undo history while eight modes are remembered: the
// consume, the history entry, the goals and the save that writes the whole progress file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_storage.h"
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

constexpr int ROOTS = 16;  // constructions on each board

// A board of ROOTS values from 1 to 9, in rows, each shown closed.
Model busy_board() {
  Model m;
  Counter c{1};
  for (int i = 0; i < ROOTS; ++i) {
    Value n = value_node(Relation::rational(1 + i % 9), c);
    if (is_group(n)) m.folded.set(node_id(n), true);
    m.roots.push(placed_node(n, Vec2{-6.0 + 3.0 * (i % 5), 1.0 + 2.5 * (i / 5)}));
  }
  m.next_id = c.next;
  refresh_observations(m);
  return m;
}

// Fills the current mode with a busy board and a full history of it, and saves.
void fill(Session& s) {
  s.model = busy_board();
  Value past = Value::list();
  for (std::size_t i = 0; i < HISTORY_LIMIT; ++i) {
    Model m = s.model;
    m.next_id += static_cast<std::int64_t>(i);
    past.push(Value::bytes(serialize(construction_state(m, s.merged_keys()))));
  }
  s.past = past;
  s.save();
}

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
    fill(s);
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

}  // namespace
}  // namespace tabrilo
