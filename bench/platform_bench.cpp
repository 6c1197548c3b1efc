// Drawing speed of the native canvas: a whole demonstration frame at the default size,
// and the pieces that dominate it (tinted textures, pictures, text).
#include <benchmark/benchmark.h>

#include "platform/cairo/cairo_canvas.h"
#include "platform/headless/fake_clock.h"
#include "platform/native/native_assets.h"
#include "surface/demo.h"
#include "surface/view/material.h"

namespace tabrilo {
namespace {

// Times native drawing on Cairo canvases, with the assets object and the canvas made before each
// loop. The frame case hands assets and a fake clock to a headless platform, and the demo is sized
// and told it is ready before its first draw. The other cases draw one piece straight onto the
// canvas and never clear it, so each pass paints over the last.
void BM_DemoFrame(benchmark::State& state) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  FakeClock clock;
  Platform platform;
  platform.assets = &assets;
  platform.clock = &clock;
  platform.headless = true;
  CairoCanvas canvas(assets, 1300, 800);
  Demo demo(platform);
  demo.resize({1300, 800});
  demo.ready();
  for (auto _ : state) {
    demo.draw(canvas);
    benchmark::DoNotOptimize(canvas.pixels());
  }
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond);

void BM_TintedTexture(benchmark::State& state) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas canvas(assets, 400, 400);
  double side = static_cast<double>(state.range(0));
  for (auto _ : state)
    canvas.draw_texture("materials/block.png", {10, 10, side, side}, {0.9, 0.5, 0.3, 1});
}
BENCHMARK(BM_TintedTexture)->Arg(24)->Arg(62)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_EngineAtMovingX(benchmark::State& state) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas canvas(assets, 300, 300);
  Materials materials;
  Value engine = Value::map({{"asset", "engine"}});
  double x = 0;
  for (auto _ : state) {
    materials.draw(canvas, {20, 20, 200, 200}, engine, x);
    // Moves on after every draw (0, 0.01, 0.02), so no pass repeats the x of the one before.
    x += 0.01;
  }
}
BENCHMARK(BM_EngineAtMovingX)->Unit(benchmark::kMicrosecond);

void BM_Text(benchmark::State& state) {
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas canvas(assets, 400, 100);
  for (auto _ : state) {
    // Measuring is timed along with drawing, as centring needs the width first: a text 120 wide
    // starts at 140 on this canvas of 400.
    double w = canvas.measure_text("12 + 30 = 42", 28);
    canvas.draw_text("12 + 30 = 42", {200 - w / 2, 60}, 28, {0.15, 0.28, 0.3, 1});
  }
}
BENCHMARK(BM_Text)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabrilo
