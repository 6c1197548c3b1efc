// A drag through the view: 60 pointer moves of a piece over a station board of 30 roots,
// each move a full `prepare` (what is under the pointer, the proposal, the projection on a
// model copy, the preview kept by the view). The view runs over a real session with a
// fake clock and the data files of the game, plus one station of thirty pieces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "headless_view.h"
#include "surface/view/toy.h"

namespace {

using namespace tabrilo;

void BM_DragOverStation30(benchmark::State& state) {
  HeadlessView d("busy", busy_stations());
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
