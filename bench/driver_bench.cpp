// One pointer move through the automation driver, as a test or a script sends it: the
// JSON command read and the view's `pointing` with its `prepare` (the driver draws the
// frame of a run of moves when the next other command comes); and the same move followed
// by a command that finds the frame drawn, on Cairo at 1300 × 800 (`Drawn`). The board is
// a sandbox of 30 small closed pieces; its last piece is carried to points of an ellipse
// over the others, in a stride that samples the whole ellipse however few moves run. And
// one wait of a minute in the living world, whose creatures keep the per-frame update
// running.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/driver.h"
#include "app/shell.h"
#include "big_boards.h"

namespace {

using namespace tabrilo;
using namespace tabrilo::big_boards;

std::string move_line(const char* phase, Vec2 p) {
  return std::string(R"({"do":"pointer","phase":")") + phase + R"(","at":[)" + std::to_string(p.x) +
         "," + std::to_string(p.y) + "]}";
}

void pointer_moves(benchmark::State& state, bool drawn) {
  char dir[] = "/tmp/tabrilo-bench-XXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("no temporary data directory");
    return;
  }
  {
    DriverOptions options;
    options.data_dir = dir;
    options.assets_dir = TABRILO_ASSET_DIR;
    Driver driver(options, make_game_view);
    Toy* toy = driver.started() ? dynamic_cast<Toy*>(&driver.view()) : nullptr;
    if (!toy) {
      state.SkipWithError("the game did not start");
    } else {
      show(*toy, sandbox_board(int(state.range(0))));
      driver.handle(R"({"do":"state"})");
      const Value& last = toy->session->model.roots.at(toy->session->model.roots.size() - 1);
      Vec2 from = toy->screen(last.get("pos").as_vec2());
      Rect r = board_bounds(*toy);
      Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
      std::int64_t count = 0;
      driver.handle(move_line("down", from));
      for (auto _ : state) {
        ++count;
        double a = double(count * 37 % 60) / 60.0 * 2 * 3.14159265358979;
        driver.handle(
            move_line("move", {c.x + 0.45 * r.w * std::cos(a), c.y + 0.45 * r.h * std::sin(a)}));
        if (drawn) driver.handle(R"({"do":"clipboard"})");
        if (count % 60 == 0) {
          state.PauseTiming();
          driver.handle(move_line("cancel", from));
          driver.handle(move_line("down", from));
          state.ResumeTiming();
        }
      }
      driver.handle(move_line("cancel", from));
      state.counters["bodies"] = double(toy->geometry.size());
    }
  }
  std::filesystem::remove_all(dir);
}
void BM_DriverPointerMove_Sandbox(benchmark::State& state) { pointer_moves(state, false); }
BENCHMARK(BM_DriverPointerMove_Sandbox)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_DriverPointerMoveDrawn_Sandbox(benchmark::State& state) { pointer_moves(state, true); }
BENCHMARK(BM_DriverPointerMoveDrawn_Sandbox)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_DriverWait_World(benchmark::State& state) {
  char dir[] = "/tmp/tabrilo-bench-XXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("no temporary data directory");
    return;
  }
  {
    DriverOptions options;
    options.data_dir = dir;
    options.assets_dir = TABRILO_ASSET_DIR;
    Driver driver(options, make_game_view);
    if (!driver.started()) {
      state.SkipWithError("the game did not start");
    } else {
      driver.handle(R"({"do":"tap","at":{"button":"world"}})");
      const std::string wait = R"({"do":"wait","seconds":)" + std::to_string(state.range(0)) + "}";
      for (auto _ : state) driver.handle(wait);
      state.counters["frames_on"] = driver.view().wants_frames() ? 1 : 0;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DriverWait_World)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
