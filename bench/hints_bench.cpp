// The hint of the playground's, the world's, the sandbox's and every shipped station's fresh
// start, computed cold: the search's memo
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

void cold_hint(benchmark::State& state, const std::string& id) {
  Station s(id);
  if (!s.toy) {
    state.SkipWithError("the station could not be entered");
    return;
  }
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

// One cold benchmark per screen with hints and per station of the shipped data file.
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
    }
  return true;
}();

}  // namespace
