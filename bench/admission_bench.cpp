// One `prepare`, which every pointer move of a gesture runs: the proposal, the projection
// on a model copy, the refresh of its observations and the serialization of the result.
// A tray key dragged over a station board of 30 roots, and a seam of a 40-term chain
// pulled (the first move, which cuts, and the later moves, which carry the cut).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "admission/construction_admission.h"
#include "model/toy_model.h"
#include "platform/headless/fake_clock.h"

namespace {

using namespace tabrilo;

Value block(Counter& c) {
  return Value::map({{"id", _next(c)}, {"color", Color{0.5, 0.8, 0.9, 1}}});
}

// 30 roots in rows of 6 below a train of three bays: each a closed pair of blocks and five
// more blocks, joined by "+" seams.
struct StationBoard {
  Model model;
  Value keys = Value::map();
  Value context;
};

StationBoard station_board() {
  StationBoard b;
  Counter c;
  for (int r = 0; r < 30; ++r) {
    Value pair = chained({block(c), block(c)}, c);
    std::vector<Value> terms{pair};
    for (int k = 0; k < 5; ++k) terms.push_back(block(c));
    b.model.roots.push(placed_node(chained(terms, c), Vec2{10.0 * (r % 6), 2.0 + 3.0 * (r / 6)}));
  }
  b.keys.set(0, chained({block(c), block(c), block(c)}, c));
  b.model.next_id = c.next;
  Value goals = Value::list();
  for (int i = 0; i < 3; ++i)
    goals.push(Value::map({{"pos", Vec2{-1.5 * i, -1.4}}, {"quantity", 3}, {"asset", "carriage"}}));
  b.context = Value::map({{"area", Rect{-6, -4, 66, 22}},
                          {"mode", "s1"},
                          {"goals", goals},
                          {"given", 0},
                          {"start", Vec2{20, 20}}});
  refresh_observations(b.model);
  return b;
}

void BM_PrepareKeyOverStation30(benchmark::State& state) {
  StationBoard b = station_board();
  FakeClock clock;
  Admission admission(clock);
  Value grab = Value::map({{"definition", b.keys.get(std::int64_t{0})}, {"slot", 0}});
  // Just below the last block of the first root, where the key joins it; or half way down
  // the lane between the first two rows.
  bool joins = state.range(0) != 0;
  Vec2 below = project(b.model.roots.at(0).get("node"), Vec2{0, 2}, b.model.folded).back().center;
  Vec2 at = joins ? Vec2{below.x, below.y + 1.05} : Vec2{below.x, below.y + 1.5};
  Preview shown;
  for (auto _ : state) {
    shown = admission.prepare(b.model, b.keys, grab, b.context, -1, Value::map(), at, true, false);
    benchmark::DoNotOptimize(shown);
  }
  if (!admission.ready() || !shown.model || shown.plan.has("target") != joins)
    state.SkipWithError(("the key did not give the expected contact: " +
                         std::string(shown.plan.get("op").as_string()) + " target " +
                         std::to_string(shown.plan.get("target").as_int()))
                            .c_str());
}
BENCHMARK(BM_PrepareKeyOverStation30)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A chain of 40 blocks; the seam between terms 19 and 20 is grabbed.
struct ChainBoard {
  Model model;
  Value grab;
  Value context;
};

ChainBoard chain_board() {
  ChainBoard b;
  Counter c;
  std::vector<Value> terms;
  for (int i = 0; i < 40; ++i) terms.push_back(block(c));
  Value chain = chained(terms, c);
  Vec2 at{0, 0};
  b.model.roots.push(placed_node(chain, at));
  b.model.next_id = c.next;
  refresh_observations(b.model);
  std::int64_t seam = 0;
  for (const Value& n : neighbors(chain.get("links"), node_id(terms[20])).items())
    for (const Value& o : neighbors(chain.get("links"), n.as_int()).items())
      if (o.as_int() == node_id(terms[19])) seam = n.as_int();
  Value placed = by_id(chain.get("parts"), seam);
  Vec2 center{at.x + placed.get("pos").as_vec2().x, at.y + placed.get("pos").as_vec2().y};
  b.grab = Value::map({{"entry", Value::map({{"node", placed.get("node")},
                                             {"root", node_id(chain)},
                                             {"center", center},
                                             {"seam", true}})},
                       {"pos", at}});
  b.context =
      Value::map({{"area", Rect{-30, -10, 60, 30}}, {"mode", "sandbox"}, {"start", center}});
  return b;
}

void BM_PrepareSeamPullChain40(benchmark::State& state) {
  ChainBoard b = chain_board();
  FakeClock clock;
  Admission admission(clock);
  bool first_move = state.range(0) != 0;
  Vec2 start = b.context.get("start").as_vec2();
  Vec2 at{start.x + 2, start.y + 1.5};
  Value keys = Value::map();
  Value grab = b.grab;
  Preview shown;
  for (auto _ : state) {
    if (first_move) grab = b.grab;
    shown = admission.prepare(b.model, keys, grab, b.context, -1, Value::map(), at, true, false);
    benchmark::DoNotOptimize(shown);
  }
  if (!admission.ready() || shown.plan.get("op").as_string() != "separation")
    state.SkipWithError(
        ("the pull did not give a separation: " + std::string(shown.plan.get("op").as_string()) +
         (shown.plan.get("invalid").as_bool() ? " invalid" : ""))
            .c_str());
}
BENCHMARK(BM_PrepareSeamPullChain40)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
