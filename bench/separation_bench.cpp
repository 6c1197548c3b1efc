// Pulling a 40-term chain apart at its middle seam and carrying the held half: what
// every pointer move of a drag out of a long sum costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "model/separation.h"
#include "model/toy_model.h"

namespace {

using namespace tabrilo;

struct ChainBoard {
  Model model;
  std::int64_t root = 0;
  std::int64_t seam = 0;  // between terms 19 and 20
  std::int64_t held = 0;  // term 20, on the seam's right
};

ChainBoard chain_board() {
  ChainBoard b;
  Counter counter;
  std::vector<Value> terms;
  for (int i = 0; i < 40; ++i)
    terms.push_back(Value::map({{"id", _next(counter)}, {"color", Color{0.5, 0.8, 0.9, 1}}}));
  Value chain = chained(terms, counter);
  b.model.roots.push(placed_node(chain, Vec2{30, 10}));
  b.model.next_id = counter.next;
  b.root = node_id(chain);
  b.held = node_id(terms[20]);
  Value near = neighbors(chain.get("links"), b.held);
  for (const Value& n : near.items()) {
    Value other = neighbors(chain.get("links"), n.as_int());
    for (const Value& o : other.items())
      if (o.as_int() == node_id(terms[19])) b.seam = n.as_int();
  }
  return b;
}

void BM_SeparateChain40(benchmark::State& state) {
  ChainBoard b = chain_board();
  for (auto _ : state)
    benchmark::DoNotOptimize(separate(b.model, b.root, b.seam, Rect{}, 0, Vec2{1, 0}));
}
BENCHMARK(BM_SeparateChain40)->Unit(benchmark::kMicrosecond);

void BM_SeparateAndTransportChain40(benchmark::State& state) {
  ChainBoard b = chain_board();
  Value probe = separate(b.model, b.root, b.seam, Rect{}, 0, Vec2{1, 0});
  if (probe.get("held").as_int() != b.held) state.SkipWithError("the cut holds the wrong term");
  for (auto _ : state) {
    Value cut = separate(b.model, b.root, b.seam, Rect{}, 0, Vec2{1, 0});
    benchmark::DoNotOptimize(transport_cut(b.model, b.root, cut, Vec2{0.5, 3}, Rect{}));
  }
}
BENCHMARK(BM_SeparateAndTransportChain40)->Unit(benchmark::kMicrosecond);

}  // namespace
