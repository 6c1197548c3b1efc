// Drawing a whole board of constructions: 30 roots (about 400 bodies: open sums of blocks
// with their frames and locks, and folded products and quotients with their pictures) on
// the recording canvas, which measures the drawing code alone, and on the Cairo canvas at
// 1300 × 800, which adds the pixels.
#include <benchmark/benchmark.h>

#include "../tests/unit/drawing_fixture.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/headless/recording_canvas.h"
#include "platform/native/native_assets.h"
#include "surface/drawing/render.h"

namespace tabrilo {
namespace {

using namespace drawing_fixture;

struct Board {
  Model m;
  std::vector<Body> geometry;
  std::vector<std::vector<Body>> by_root;

  Board() {
    Counter c{1};
    for (int i = 0; i < 30; ++i) {
      Vec2 at{-14.0 + 5 * (i % 6), -6.5 + 3 * (i / 6)};
      Value n;
      bool closed = i % 8 == 7;
      if (!closed)
        n = woven_blocks({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}, c);
      else if (i % 16 == 7)
        n = beside(number(3, c), TIMES, number(4, c), c);
      else
        n = beside(number(7, c), DIVIDE, number(2, c), c);
      m.roots.push(placed_node(n, at));
      if (closed) m.folded.set(node_id(n), true);
    }
    m.next_id = c.next;
    refresh_observations(m);
    geometry = project_scene(m.roots, m.folded);
    for (const Value& r : m.roots.items()) {
      std::vector<Body> mine;
      for (const Body& g : geometry)
        if (g.root == node_id(r.get("node"))) mine.push_back(g);
      by_root.push_back(std::move(mine));
    }
  }

  // One frame's construction drawing, as the view composes it.
  void draw(Drawing& d) {
    std::size_t i = 0;
    for (const Value& r : m.roots.items()) {
      const Value& n = r.get("node");
      if (is_group(n) && !exposure_closed(node_id(n), m.folded, false))
        draw_boundaries(d, n, by_root[i]);
      ++i;
    }
    render(d, geometry);
    i = 0;
    for (const Value& r : m.roots.items()) draw_locks(d, r.get("node"), by_root[i++]);
  }
};

void BM_BoardOnRecordingCanvas(benchmark::State& state) {
  Board board;
  RecordingCanvas canvas({1300, 800});
  Materials materials;
  Styles styles;
  Layouts layouts;
  Drawing d{canvas, board.m, materials, styles, layouts, look_at(40, {650, 400})};
  d.geometry = &board.geometry;
  for (auto _ : state) {
    canvas.clear();
    board.draw(d);
    benchmark::DoNotOptimize(canvas.calls().data());
  }
  state.counters["bodies"] = double(board.geometry.size());
  state.counters["calls"] = double(canvas.calls().size());
}
BENCHMARK(BM_BoardOnRecordingCanvas)->Unit(benchmark::kMillisecond);

void BM_BoardOnCairo(benchmark::State& state) {
  Board board;
  NativeAssets assets(TABRILO_ASSET_DIR);
  CairoCanvas canvas(assets, 1300, 800);
  Materials materials;
  Styles styles;
  Layouts layouts;
  Drawing d{canvas, board.m, materials, styles, layouts, look_at(40, {650, 400})};
  d.geometry = &board.geometry;
  for (auto _ : state) {
    canvas.clear(TABLE);
    board.draw(d);
    benchmark::DoNotOptimize(canvas.pixels());
  }
  state.counters["bodies"] = double(board.geometry.size());
}
BENCHMARK(BM_BoardOnCairo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabrilo
