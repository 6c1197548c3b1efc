// The hint of every shipped station's fresh start, computed cold: the search's memo
// emptied and no hint cached, so that it runs the estimate, the arithmetic search and the
// simulated gestures of `nearest` through the real admission. The aim is under 50 ms for
// every station. A warm hint (cached until the next change) is read for comparison.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/hints.h"
#include "surface/toy.h"
#include "value/json.h"

namespace {

using namespace tabrilo;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string ASSETS = TABRILO_ASSET_DIR;

// A view of the shipped game standing at a station's fresh start.
struct Station {
  MemoryStorage storage;
  FakeClock clock;
  NativeAssets assets{ASSETS};
  MemoryClipboard clipboard;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;

  explicit Station(const std::string& id) {
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.headless = true;
    platform.log = [](std::string_view) {};
    LoadedContent content = load_content(assets);
    if (!content.ok()) return;
    toy = std::make_unique<Toy>(platform, content.content, caches);
    toy->resize({1300, 800});
    toy->ready();
    toy->enter_mode(id);
    if (toy->screen_mode() != id) toy.reset();
  }
};

void cold_hint(benchmark::State& state, const std::string& id) {
  Station s(id);
  if (!s.toy) {
    state.SkipWithError("the station could not be entered");
    return;
  }
  std::size_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.caches.ways.answers.clear();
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

// One cold benchmark per station of the shipped data file.
const bool registered = [] {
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
