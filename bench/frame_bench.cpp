// One whole frame of a station board of thirty roots, composed from scratch as every
// redraw does: on the recording canvas (the composition alone) and on Cairo at
// 1300 × 800 (what the desktop window and the screenshots pay). The view runs over a real
// session with a fake clock, the world file of the game and one station of thirty pieces.
#include <benchmark/benchmark.h>

#include "headless_view.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/headless/recording_canvas.h"
#include "surface/drawing/frame.h"

namespace {

using namespace tabrilo;

// The busy station with a selected root, so that the dock's panels and the tray's lit
// slot are drawn too.
struct Station : HeadlessView {
  Station() : HeadlessView("busy", busy_stations()) {
    if (ready()) toy->selected = toy->session->model.roots.at(0).get("node").get("id").as_int();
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
