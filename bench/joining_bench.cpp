// Placement, which every pointer move of a drag computes: an open chain of 20 blocks
// dropped among 30 roots of about 13 bodies each, once where it meets a root along six
// faces and once in an empty lane where only the plain move remains.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/evaluation.h"
#include "model/joining.h"
#include "model/nodes.h"
#include "model/toy_model.h"

namespace {

using tabrilo::Counter;
using tabrilo::Value;
using tabrilo::Vec2;

Value block(Counter& c) {
  return Value::map({{"id", tabrilo::_next(c)}, {"color", tabrilo::Color{0.5, 0.8, 0.9, 1}}});
}

// 30 roots in rows of 6, 10 cells apart and 3 cells between rows, each a closed pair of
// blocks followed by five more, joined by "+" seams; then the dragged chain of 20 blocks
// far off the board, as its own root.
tabrilo::Model board(std::int64_t& dragged) {
  tabrilo::Model m;
  Counter c;
  for (int r = 0; r < 30; ++r) {
    Value pair = tabrilo::chained({block(c), block(c)}, c);
    std::vector<Value> terms{pair};
    for (int k = 0; k < 5; ++k) terms.push_back(block(c));
    Value root = tabrilo::chained(terms, c);
    m.roots.push(tabrilo::placed_node(root, Vec2{10.0 * (r % 6), 3.0 * (r / 6)}));
  }
  std::vector<Value> chain;
  for (int k = 0; k < 20; ++k) chain.push_back(block(c));
  Value carried = tabrilo::chained(chain, c);
  dragged = tabrilo::node_id(carried);
  m.roots.push(tabrilo::placed_node(carried, Vec2{0, -40}));
  m.next_id = c.next;
  return m;
}

void BM_Placement20Among30(benchmark::State& state) {
  std::int64_t dragged = 0;
  tabrilo::Model m = board(dragged);
  Value carried = m.root(dragged).get("node");
  // Just below the first root, a little off level; or in the lane between two rows.
  bool joins = state.range(0) != 0;
  Vec2 at = joins ? Vec2{3.0, 1.1} : Vec2{3.0, 1.5};
  Value candidate;
  for (auto _ : state) {
    candidate = tabrilo::placement(m, carried, at, tabrilo::Rect{}, m.folded, m.next_id, dragged);
    benchmark::DoNotOptimize(candidate);
  }
  if (candidate.is_empty() || candidate.has("target") != joins)
    state.SkipWithError("the drop did not give the expected candidate");
}
BENCHMARK(BM_Placement20Among30)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
