// One whole frame of a station board of thirty roots, composed from scratch as every
// redraw does: on the recording canvas (the composition alone) and on Cairo at
// 1300 × 800 (what the desktop window and the screenshots pay). The view runs over a real
// session with a fake clock, the world file of the game and one station of thirty pieces.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/cairo/cairo_canvas.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/headless/recording_canvas.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/frame.h"
#include "surface/toy.h"

namespace {

using namespace tabrilo;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One world with one station: two cars and thirty pieces of 1 to 5.
std::string busy_stations() {
  std::string pieces;
  for (int i = 0; i < 30; ++i) pieces += (i ? ", " : "") + std::to_string(1 + i % 5);
  return R"({"worlds": [{"icon": "cargo", "stations": [{"id": "busy", "cars": [4, 3], "keys": ["+"], "pieces": [)" +
         pieces + "]}]}]}";
}

struct Station {
  MemoryStorage storage;
  FakeClock clock;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;

  Station() {
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.headless = true;
    platform.log = [](std::string_view) {};
    LoadedContent content =
        read_content(busy_stations(), read_text(std::string(TABRILO_ASSET_DIR) + "/world.json"));
    if (!content.ok()) return;
    toy = std::make_unique<Toy>(platform, content.content, caches);
    toy->resize({1300, 800});
    toy->ready();
    toy->enter_mode("busy");
    // A selected root, so that the dock's panels and the tray's lit slot are drawn too.
    if (toy->session->model.roots.size() > 0)
      toy->selected = toy->session->model.roots.at(0).get("node").get("id").as_int();
  }
  bool ready() const { return toy && toy->session->model.roots.size() >= 30; }
};

void BM_FrameStation30Recording(benchmark::State& state) {
  Station s;
  if (!s.ready()) {
    state.SkipWithError("the station did not start with thirty roots");
    return;
  }
  RecordingCanvas canvas({1300, 800});
  for (auto _ : state) {
    canvas.clear();
    draw_frame(*s.toy, canvas);
    benchmark::DoNotOptimize(canvas.calls().size());
  }
  state.counters["calls"] = double(canvas.calls().size());
}
BENCHMARK(BM_FrameStation30Recording)->Unit(benchmark::kMicrosecond);

void BM_FrameStation30Cairo(benchmark::State& state) {
  Station s;
  if (!s.ready()) {
    state.SkipWithError("the station did not start with thirty roots");
    return;
  }
  CairoCanvas canvas(s.assets, 1300, 800);
  draw_frame(*s.toy, canvas);  // textures and pictures loaded once, as the window does
  for (auto _ : state) draw_frame(*s.toy, canvas);
}
BENCHMARK(BM_FrameStation30Cairo)->Unit(benchmark::kMillisecond);

}  // namespace
