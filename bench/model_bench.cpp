// Evaluation, observation, equalities and function application on constructions of the
// sizes the board holds.
#include <benchmark/benchmark.h>

#include "model/equalities.h"
#include "model/evaluation.h"
#include "model/functions.h"
#include "model/toy_model.h"
#include "platform/clock.h"

namespace tabrilo {
namespace {

// Times evaluation on graphs put together by hand. Small builders make blocks and variables and
// join them by a law, and each benchmark builds its input before the loop, so only the model call
// is timed. The parts of a graph draw their ids from one Counter, passed by reference through
// every builder, which keeps them distinct. The warm and refresh cases make one call before the
// loop; the cold ones go straight in.
const Value TIMES = Value::list({"+", "+"});
// Holds a copy of TIMES, so it has to stay below it: constants in one file are initialized from
// top to bottom.
const Value POWER = Value::list({TIMES, "+"});
const Value MINUS = Value::map({{"forward", "+"}, {"port", 0}});

// Time never advances here, so work that measures elapsed time through it reads 0 ms however slow
// the run, and redraw requests are dropped.
class StillClock final : public Clock {
 public:
  double wall_seconds() const override { return 1000.0; }
  std::int64_t monotonic_ms() const override { return 0; }
  void schedule_redraw(double) override {}
};

Value blocks(std::int64_t n, Counter& c) {
  Value unit = Value::map({{"id", _next(c)}, {"color", VALUE_COLOR}});
  return repeated(unit, n, c);
}

// Shifts b so that its left edge lies a third of a cell past a's right edge, with their y
// levelled; the last point is the middle of that gap. With a ending at x = 3 and b starting at
// -0.5, the shift is 3.83, b starts at 3.33 and the point is at 3.17.
Value next_to(const Value& a, const Value& law, const Value& b, Counter& c) {
  Rect ra = stored_bounds(a), rb = stored_bounds(b);
  double right = ra.x + ra.w;
  return join_graph(a, b, c, law, Vec2{right + 1.0 / 3 - rb.x, ra.y - rb.y},
                    Vec2{right + 1.0 / 6, ra.y + 0.5});
}

// The node's own id doubles as the variable's, so a copy given a new id still stands for the same
// variable.
Value variable(Counter& c) {
  std::int64_t id = _next(c);
  return Value::map({{"id", id}, {"variable", id}});
}

void cold_normal(benchmark::State& state, const Value& n) {
  Model m;
  for (auto _ : state) {
    // A new counter each pass keeps ids from climbing with the number of iterations.
    Counter scratch;
    benchmark::DoNotOptimize(normal(m, n, scratch));
  }
}

void warm_observe(benchmark::State& state, const Value& n) {
  Model m;
  observe(m, n);
  for (auto _ : state) benchmark::DoNotOptimize(observe(m, n));
}

Value product_22_23() {
  Counter c;
  return next_to(blocks(22, c), TIMES, blocks(23, c), c);
}

Value power_3_5() {
  Counter c;
  return next_to(blocks(3, c), POWER, blocks(5, c), c);
}

void BM_NormalCold_22x23(benchmark::State& state) { cold_normal(state, product_22_23()); }
void BM_ObserveWarm_22x23(benchmark::State& state) { warm_observe(state, product_22_23()); }
// The node sought is the last of a full `seen` cache.
void BM_ObserveWarm_FullCache(benchmark::State& state) {
  Model m;
  Counter c;
  // Each filler has its own id and its own measure, so no two are alike.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(SEEN_LIMIT); ++i)
    observe(m, Value::map({{"id", _next(c)}, {"measure", Value::list({i, 1})}}));
  Value n = product_22_23();
  observe(m, n);
  for (auto _ : state) benchmark::DoNotOptimize(observe(m, n));
}
void BM_NormalCold_3pow5(benchmark::State& state) { cold_normal(state, power_3_5()); }
void BM_ObserveWarm_3pow5(benchmark::State& state) { warm_observe(state, power_3_5()); }

void BM_NormalCold_SumChain40(benchmark::State& state) {
  Counter c;
  std::vector<Value> terms;
  // Sizes run 1 to 5 eight times over, 120 blocks in all.
  for (int i = 0; i < 40; ++i) terms.push_back(blocks(1 + i % 5, c));
  cold_normal(state, chained(terms, c));
}

// 40 roots: 10 equations (x_i + i = 2i + 3, some sharing variables), 30 sums and products.
Model board(Counter& c) {
  Model m;
  Value shared;
  for (int i = 0; i < 10; ++i) {
    // Equation 2 reuses the variable of 0, 5 that of 3 and 8 that of 6; only the node id is new.
    Value x = i % 3 == 2 ? shared.with("id", _next(c)) : variable(c);
    if (i % 3 == 0) shared = x;
    Value left = next_to(x, "+", blocks(1 + i, c), c);
    Value eq = next_to(left, "=", blocks(2 * i + 3, c), c);
    m.roots.push(placed_node(eq, Vec2{0, 4.0 * i}));
  }
  for (int i = 0; i < 30; ++i) {
    Value law = i % 3 == 0 ? Value("+") : i % 3 == 1 ? TIMES : MINUS;
    Value n = next_to(blocks(2 + i % 7, c), law, blocks(1 + i % 4, c), c);
    m.roots.push(placed_node(n, Vec2{20, 4.0 * i}));
  }
  // Ids taken from the model later start past those used here.
  m.next_id = c.next;
  return m;
}

void BM_RefreshUnchanged_40Roots(benchmark::State& state) {
  Counter c;
  Model m = board(c);
  refresh_observations(m);
  for (auto _ : state) refresh_observations(m);
}

void BM_RefreshAfterOneEdit_40Roots(benchmark::State& state) {
  Counter c;
  Model m = board(c);
  refresh_observations(m);
  // One sum root alternates between two versions under the same id.
  Value before = m.roots.at(12);
  const Value& node = before.get("node");
  // Root 12 follows ten equations, so it is the third of the second loop: 4 blocks MINUS 3 at (20,
  // 8). Its replacement keeps that id and place, so only the content tells them apart.
  Value after = placed_node(next_to(blocks(5, c), "+", blocks(6, c), c).with("id", node_id(node)),
                            Vec2{20, 8});
  bool flip = false;
  for (auto _ : state) {
    // The first pass puts in `after`, so every refresh, the first included, meets a changed root.
    m.roots.set_at(12, flip ? before : after);
    flip = !flip;
    refresh_observations(m);
  }
}

void BM_ApplyFunction_ThreeSteps(benchmark::State& state) {
  // ((? + 1) x 2) - 3 applied to 4.
  Counter c;
  Value f = next_to(next_to(next_to(variable(c), "+", blocks(1, c), c), TIMES, blocks(2, c), c),
                    MINUS, blocks(3, c), c);
  Value four = blocks(4, c);
  Model m;
  StillClock clock;
  for (auto _ : state) {
    // Starts at the first id that f and four leave free, and starts there again each pass.
    Counter counter{c.next};
    benchmark::DoNotOptimize(apply_function(m, f, four, counter, clock));
  }
}

void BM_ApplyFunction_ThreeStepList(benchmark::State& state) {
  // A step list of a turn, a mirror-turn and a paint applied to seven blocks.
  Counter c;
  Value rgb = Value::list({Value::list({1, 1}), Value::list({0, 1}), Value::list({0, 1})});
  Value steps = Value::list({Value::map({{"id", _next(c)}, {"rotate", 1}}),
                             Value::map({{"id", _next(c)}, {"rotate", 1}, {"flip", true}}),
                             Value::map({{"id", _next(c)}, {"rgb", rgb}})});
  // The steps sit on the variable node itself, with no seams around it.
  Value f = variable(c).with("acts", steps);
  Value seven = blocks(7, c);
  Model m;
  StillClock clock;
  for (auto _ : state) {
    Counter counter{c.next};
    benchmark::DoNotOptimize(apply_function(m, f, seven, counter, clock));
  }
}

BENCHMARK(BM_NormalCold_22x23)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObserveWarm_22x23);
BENCHMARK(BM_ObserveWarm_FullCache);
BENCHMARK(BM_NormalCold_3pow5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObserveWarm_3pow5);
BENCHMARK(BM_NormalCold_SumChain40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshUnchanged_40Roots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshAfterOneEdit_40Roots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyFunction_ThreeSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyFunction_ThreeStepList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabrilo
