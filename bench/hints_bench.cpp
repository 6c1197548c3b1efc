// The hint of the playground's, the world's, the sandbox's and every shipped station's fresh
// start, and of each station halfway along its hinted way, computed cold: the search's memo
// emptied and no hint cached, so that it runs the estimate, the arithmetic search and the
// simulated gestures of `nearest` through the real admission. The aim is under 50 ms for
// every station. A warm hint (cached until the next change) is read for comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "headless_view.h"
#include "surface/hints/hint.h"
#include "surface/view/toy.h"
#include "value/json.h"

namespace {

using namespace tabrilo;

const std::string ASSETS = TABRILO_ASSET_DIR;

// A view of the shipped game standing at a station's fresh start.
using Station = HeadlessView;

// The hint of the station's table as it stands, found afresh each time: nothing kept of
// the search or of the hint told before.
void time_cold_hint(benchmark::State& state, Station& s) {
  std::size_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.caches.ways.clear();
    s.toy->told.reset();
    s.toy->ended.clear();
    state.ResumeTiming();
    next_step(*s.toy);
    points = s.toy->told->size();
  }
  state.counters["points"] = double(points);
}

void cold_hint(benchmark::State& state, const std::string& id) {
  Station s(id);
  if (!s.toy) {
    state.SkipWithError("the station could not be entered");
    return;
  }
  time_cold_hint(state, s);
}

void warm_hint(benchmark::State& state) {
  Station s("train");
  if (!s.toy) {
    state.SkipWithError("the station could not be entered");
    return;
  }
  hint(*s.toy);
  for (auto _ : state) benchmark::DoNotOptimize(hint(*s.toy));
}
BENCHMARK(warm_hint);

// Follows the hint once: a drag from its first point to its second, or a tap on its one
// point, through the real pointer path; false when there is none.
bool follow_hint(Station& s) {
  s.clock.advance_frames(std::int64_t((STUCK + 0.1) * FakeClock::FRAME_RATE));
  std::vector<Vec2> h = hint(*s.toy);
  if (h.empty()) return false;
  Vec2 from = h[0], to = h.size() == 2 ? h[1] : h[0];
  s.toy->pointing(PointerPhase::down, -2, from);
  for (int i = 1; i <= 8; ++i) {
    double t = i / 8.0;
    s.clock.advance_frame();
    s.toy->pointing(PointerPhase::move, -2,
                    {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  s.toy->pointing(PointerPhase::up, -2, to);
  return true;
}

// The cold hint halfway along the way the hints lead: the tables in the middle of a way
// hold half-built constructions (and, in the equation stations, the equation being built),
// whose candidates cost more than the fresh start's.
void cold_hint_midway(benchmark::State& state, const std::string& id) {
  std::size_t moves = 0;
  {
    Station walk(id);
    if (!walk.toy) {
      state.SkipWithError("the station could not be entered");
      return;
    }
    while (moves < 25 && !walk.toy->goal_ready() && follow_hint(walk)) ++moves;
  }
  Station s(id);
  for (std::size_t i = 0; i < moves / 2; ++i) follow_hint(s);
  time_cold_hint(state, s);
  state.counters["move"] = double(moves / 2);
}

// One cold benchmark per screen with hints and per station of the shipped data file, and
// one halfway along each station's hinted way.
const bool registered = [] {
  for (const char* id : {"addition", "world", "sandbox"})
    benchmark::RegisterBenchmark((std::string("cold_hint/") + id).c_str(), cold_hint,
                                 std::string(id))
        ->Unit(benchmark::kMillisecond);
  ParsedJson doc = parse_json(read_text(ASSETS + "/stations.json"));
  for (const Value& w : doc.value.get("worlds").items())
    for (const Value& st : w.get("stations").items()) {
      std::string id(st.get("id").as_string());
      benchmark::RegisterBenchmark(("cold_hint/" + id).c_str(), cold_hint, id)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("cold_hint_midway/" + id).c_str(), cold_hint_midway, id)
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace
