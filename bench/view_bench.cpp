// A drag through the view: 60 pointer moves of a piece over a station board of 30 roots,
// each move a full `prepare` (what is under the pointer, the proposal, the projection on a
// model copy, the preview kept by the view). The view runs over a real session with a
// fake clock and the data files of the game, plus one station of thirty pieces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/toy.h"

namespace {

using namespace tabrilo;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One world with one station: two cars and thirty pieces of 1 to 5, laid four a row.
std::string busy_stations() {
  std::string pieces;
  for (int i = 0; i < 30; ++i) pieces += (i ? ", " : "") + std::to_string(1 + i % 5);
  return R"({"worlds": [{"icon": "cargo", "stations": [{"id": "busy", "cars": [4, 3], "keys": ["+"], "pieces": [)" +
         pieces + "]}]}]}";
}

struct Drag {
  MemoryStorage storage;
  FakeClock clock;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;

  Drag() {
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
  }
};

void BM_DragOverStation30(benchmark::State& state) {
  Drag d;
  if (!d.toy || d.toy->session->model.roots.size() < 30) {
    state.SkipWithError("the station did not start with thirty roots");
    return;
  }
  Toy& toy = *d.toy;
  // The last piece, carried along a loop over the whole board.
  const Value& last = toy.session->model.roots.at(toy.session->model.roots.size() - 1);
  Vec2 from = toy.screen(last.get("pos").as_vec2());
  Rect b = toy.board;
  Vec2 centre{b.x + b.w / 2, b.y + b.h / 2};
  // Each iteration is one move; every 60 moves the drag ends and a new one begins, off
  // the clock.
  std::int64_t moves = 0, prepared = 0;
  toy.pointing(PointerPhase::down, MOUSE_ID, from);
  for (auto _ : state) {
    ++moves;
    double a = double(moves % 60) / 60.0 * 2 * 3.14159265358979;
    toy.pointing(PointerPhase::move, MOUSE_ID,
                 {centre.x + 0.4 * b.w * std::cos(a), centre.y + 0.4 * b.h * std::sin(a)});
    prepared += toy.preview.size() != 0;
    if (moves % 60 == 0) {
      state.PauseTiming();
      toy.pointing(PointerPhase::cancel, MOUSE_ID, from);
      toy.pointing(PointerPhase::down, MOUSE_ID, from);
      state.ResumeTiming();
    }
  }
  toy.pointing(PointerPhase::cancel, MOUSE_ID, from);
  state.counters["previewed"] = benchmark::Counter(double(prepared) / double(moves));
}
BENCHMARK(BM_DragOverStation30)->Unit(benchmark::kMicrosecond);

}  // namespace
