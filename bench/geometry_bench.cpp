// Geometry hot paths on a board of 30 roots, about 400 bodies: the projection every
// pointer move makes, and the clearance test placement repeats for each attempt.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/evaluation.h"
#include "model/geometry.h"
#include "model/nodes.h"

namespace {

using tabrilo::Counter;
using tabrilo::Value;
using tabrilo::Vec2;

Value block(Counter& c) {
  return Value::map({{"id", tabrilo::_next(c)}, {"color", tabrilo::Color{0.5, 0.8, 0.9, 1}}});
}

struct Board {
  Value roots = Value::list();
  Value folded = Value::map();
};

// 30 roots in rows of 6, each a pair of blocks followed by five more, joined by "+"
// seams: 13 bodies a root, 390 in all. With `open_pairs` every nested pair shows open,
// so each root's later bodies are pushed apart.
Board board(bool open_pairs) {
  Board b;
  Counter c;
  for (int r = 0; r < 30; ++r) {
    Value pair = tabrilo::chained({block(c), block(c)}, c);
    std::vector<Value> terms{pair};
    for (int k = 0; k < 5; ++k) terms.push_back(block(c));
    Value root = tabrilo::chained(terms, c);
    b.roots.push(tabrilo::placed_node(root, Vec2{10.0 * (r % 6), 3.0 * (r / 6)}));
    if (open_pairs) b.folded.set(tabrilo::node_id(pair), false);
  }
  return b;
}

void BM_ProjectScene(benchmark::State& state) {
  Board b = board(state.range(0) != 0);
  std::size_t bodies = 0;
  for (auto _ : state) {
    std::vector<tabrilo::Body> shown = tabrilo::project_scene(b.roots, b.folded);
    bodies = shown.size();
    benchmark::DoNotOptimize(shown.data());
  }
  state.counters["bodies"] = static_cast<double>(bodies);
}
BENCHMARK(BM_ProjectScene)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One root tested against the other 29 (the answer is "clear": every root is compared).
void BM_ClearExtent(benchmark::State& state) {
  Board b = board(true);
  Value moved = b.roots.at(0);
  moved.set("pos", Vec2{-20, -20});
  std::vector<std::int64_t> ignore{tabrilo::node_id(moved.get("node"))};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tabrilo::clear_extent(moved, b.folded, ignore, tabrilo::Rect{}, b.roots));
}
BENCHMARK(BM_ClearExtent)->Unit(benchmark::kMicrosecond);

// The same test against shapes taken once from the scene, as placement can do.
void BM_ClearExtentOfShapes(benchmark::State& state) {
  Board b = board(true);
  Value moved = b.roots.at(0);
  moved.set("pos", Vec2{-20, -20});
  std::vector<std::int64_t> ignore{tabrilo::node_id(moved.get("node"))};
  std::vector<tabrilo::SceneShape> shapes = tabrilo::scene_shapes(b.roots, b.folded);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tabrilo::clear_extent(moved, b.folded, ignore, tabrilo::Rect{}, shapes));
}
BENCHMARK(BM_ClearExtentOfShapes)->Unit(benchmark::kMicrosecond);

}  // namespace
