// How a frame and a pointer move grow with what is on the board: a chain of 40, 160 and
// 320 unit blocks, the sum of 500 in rows (closed and all open), 22 × 23 open, and
// sandboxes of 30 and 120 small pieces, each on a 1300 × 800 sandbox view over a real
// session with a fake clock. The name carries the case and its size; the `bodies` counter
// says how many bodies the board projects to, so the growth shows against it.
//
// BM_FrameCairo_*: one whole frame drawn on Cairo from scratch, as after a new layout
// (nothing kept from the frame before). BM_FrameCairoBoardChanged_*: the frame after
// the board changed (its first root selected, then not, in turn): the ground and the
// tray are painted back, the board and the panels drawn. BM_FrameCairoUnchanged_*: the
// same frame again, every part painted back; `kept_mb` the pixels the canvas keeps for
// its parts. BM_PointerMove_*: one move of a drag, the `prepare` it runs included: a unit
// block from the tray carried around a construction, close enough to be offered a join;
// in a sandbox its last piece carried over the others.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "big_boards.h"
#include "headless_view.h"
#include "platform/cairo/cairo_canvas.h"
#include "surface/drawing/frame.h"

namespace {

using namespace tabrilo;
using namespace tabrilo::big_boards;

struct Board : HeadlessView {
  explicit Board(Model m) : HeadlessView("sandbox") {
    if (toy) show(*toy, std::move(m));
  }
  bool ready() const { return toy && toy->screen_mode() == "sandbox" && toy->geometry.size() > 0; }
};

enum class Since { nothing_kept, board_changed, unchanged };

void frame(benchmark::State& state, Model m, Since since) {
  Board b(std::move(m));
  if (!b.ready()) {
    state.SkipWithError("the sandbox did not show the board");
    return;
  }
  Toy& toy = *b.toy;
  CairoCanvas canvas(b.assets, 1300, 800);
  draw_frame(toy, canvas);  // textures and pictures loaded once, as the window does
  const std::int64_t first = node_id(toy.session->model.roots.at(0).get("node"));
  const std::size_t before = canvas.painted_back();
  for (auto _ : state) {
    if (since == Since::nothing_kept) canvas.forget_kept();
    if (since == Since::board_changed) toy.selected = toy.selected == 0 ? first : 0;
    draw_frame(toy, canvas);
  }
  state.counters["bodies"] = double(toy.geometry.size());
  state.counters["kept_mb"] = double(canvas.kept_bytes()) / 1e6;
  state.counters["painted_back"] =
      double(canvas.painted_back() - before) /
      double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Each iteration is one move to one of 60 points of a loop, visited in a stride of 37 so
// that however few iterations run they sample the whole loop; every 60 moves the drag
// ends and a new one begins, off the clock.
void moves(benchmark::State& state, Board& b, Vec2 from, const std::function<Vec2(double)>& loop) {
  Toy& toy = *b.toy;
  std::int64_t count = 0, previewed = 0;
  toy.pointing(PointerPhase::down, MOUSE_ID, from);
  for (auto _ : state) {
    ++count;
    toy.pointing(PointerPhase::move, MOUSE_ID, loop(double(count * 37 % 60) / 60.0));
    previewed += toy.preview.size() != 0;
    if (count % 60 == 0) {
      state.PauseTiming();
      toy.pointing(PointerPhase::cancel, MOUSE_ID, from);
      toy.pointing(PointerPhase::down, MOUSE_ID, from);
      state.ResumeTiming();
    }
  }
  toy.pointing(PointerPhase::cancel, MOUSE_ID, from);
  state.counters["bodies"] = double(toy.geometry.size());
  state.counters["previewed"] = double(previewed) / double(std::max<std::int64_t>(count, 1));
}

// The unit block of slot 1 carried around the construction, half a cell outside it.
void key_around(benchmark::State& state, Model m) {
  Board b(std::move(m));
  if (!b.ready()) {
    state.SkipWithError("the sandbox did not show the board");
    return;
  }
  Toy& toy = *b.toy;
  Rect r = board_bounds(toy);
  double out = 0.5 * toy.scale_px;
  r = {r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out};
  Rect slot = toy.slots.at(1);
  Vec2 from{slot.x + slot.w / 2, slot.y + slot.h / 2};
  // Along the four sides in turn, a quarter of the loop each.
  moves(state, b, from, [r](double u) {
    double t = std::fmod(4 * u, 1.0);
    switch (int(4 * u)) {
      case 0:
        return Vec2{r.x + t * r.w, r.y};
      case 1:
        return Vec2{r.x + r.w, r.y + t * r.h};
      case 2:
        return Vec2{r.x + r.w - t * r.w, r.y + r.h};
      default:
        return Vec2{r.x, r.y + r.h - t * r.h};
    }
  });
}

// The last piece carried along an ellipse over the whole board.
void piece_over(benchmark::State& state, Model m) {
  Board b(std::move(m));
  if (!b.ready()) {
    state.SkipWithError("the sandbox did not show the board");
    return;
  }
  Toy& toy = *b.toy;
  const Value& last = toy.session->model.roots.at(toy.session->model.roots.size() - 1);
  Vec2 from = toy.screen(last.get("pos").as_vec2());
  Rect r = board_bounds(toy);
  Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
  moves(state, b, from, [r, c](double u) {
    double a = u * 2 * 3.14159265358979;
    return Vec2{c.x + 0.45 * r.w * std::cos(a), c.y + 0.45 * r.h * std::sin(a)};
  });
}

// Every case's frame under three names: from scratch, after a change of the board, and
// unchanged; with the sizes a case comes in.
int register_frames() {
  struct Case {
    std::string name;
    std::function<Model(int)> board;
    std::vector<int> sizes;  // none: one size
  };
  const Case cases[] = {
      {"Chain", [](int n) { return chain_board(n); }, {40, 160, 320}},
      {"Sum500", [](int) { return sum500_board(false); }, {}},
      {"Sum500Open", [](int) { return sum500_board(true); }, {}},
      {"Product22x23", [](int) { return product_board(); }, {}},
      {"Sandbox", [](int n) { return sandbox_board(n); }, {30, 120}},
  };
  const std::pair<std::string, Since> kinds[] = {
      {"BM_FrameCairo_", Since::nothing_kept},
      {"BM_FrameCairoBoardChanged_", Since::board_changed},
      {"BM_FrameCairoUnchanged_", Since::unchanged}};
  for (const auto& [prefix, since] : kinds)
    for (const Case& c : cases) {
      std::vector<int> sizes = c.sizes.empty() ? std::vector<int>{0} : c.sizes;
      for (int n : sizes) {
        std::string name = prefix + c.name + (c.sizes.empty() ? "" : "/" + std::to_string(n));
        auto board = c.board;
        Since s = since;
        benchmark::RegisterBenchmark(name.c_str(), [board, s, n](benchmark::State& state) {
          frame(state, board(n), s);
        })->Unit(benchmark::kMillisecond);
      }
    }
  return 0;
}
const int frames_registered = register_frames();

void BM_PointerMove_Chain(benchmark::State& state) {
  key_around(state, chain_board(int(state.range(0))));
}
BENCHMARK(BM_PointerMove_Chain)->Arg(40)->Arg(160)->Arg(320)->Unit(benchmark::kMicrosecond);

void BM_PointerMove_Sum500(benchmark::State& state) { key_around(state, sum500_board(false)); }
BENCHMARK(BM_PointerMove_Sum500)->Unit(benchmark::kMicrosecond);

void BM_PointerMove_Sum500Open(benchmark::State& state) { key_around(state, sum500_board(true)); }
BENCHMARK(BM_PointerMove_Sum500Open)->Unit(benchmark::kMicrosecond);

void BM_PointerMove_Product22x23(benchmark::State& state) { key_around(state, product_board()); }
BENCHMARK(BM_PointerMove_Product22x23)->Unit(benchmark::kMicrosecond);

void BM_PointerMove_Sandbox(benchmark::State& state) {
  piece_over(state, sandbox_board(int(state.range(0))));
}
BENCHMARK(BM_PointerMove_Sandbox)->Arg(30)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
