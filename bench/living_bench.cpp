// `propose` of the living world on every pointer move of a drag: one creature's arm
// carried across a world of eight creatures, passing beside the others (where it snaps)
// and through the open ground between them (where it stands alone).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "living/living.h"
#include "model/toy_model.h"
#include "platform/headless/fake_clock.h"

namespace {

using namespace tabrilo;

Value paint(std::int64_t id, Color c) { return Value::map({{"id", id}, {"color", c}}); }

// A body of six blocks with an eye row above, two legs and an arm.
Value creature() {
  auto rows = [](std::initializer_list<const char*> r) {
    Value out = Value::list();
    for (const char* s : r) out.push(Value(s));
    return out;
  };
  auto limb = [&](std::initializer_list<const char*> r, double x, double y) {
    return Value::map({{"rows", rows(r)}, {"at", Value::list({x, y})}});
  };
  return Value::map({{"rows", rows({"ooo", "ooo"})},
                     {"limbs", Value::list({limb({"eoe"}, 0, -1), limb({"k", "k"}, 0, 2),
                                            limb({"k", "k"}, 2, 2), limb({"rr"}, 3, 0)})}});
}

struct World {
  Model model;
  Value keys = Value::map();
  Value context;
};

World eight_things() {
  World w;
  Value palette = Value::map({{"o", paint(0, Color{0.95, 0.65, 0.35, 1})},
                              {"k", paint(1, Color{0.3, 0.3, 0.35, 1})},
                              {"r", paint(2, Color{0.9, 0.4, 0.35, 1})}});
  palette.set(
      "e",
      paint(3, Color{1, 0.95, 0.85, 1}).with("surface", Value::map({{"id", 0}, {"asset", "eye"}})));
  Counter counter{1};
  for (int i = 0; i < 8; ++i) {
    Vec2 pos{-12.0 + 7.0 * (i % 4), -4.0 + 7.0 * (i / 4)};
    w.model.roots.push(placed_node(Living::made(creature(), palette, counter), pos));
  }
  w.model.next_id = counter.next;
  w.model.folded = Value::map({{0, false}});
  w.context = Value::map({{"area", Rect{-16, -9, 32, 20}},
                          {"start", Vec2{-9, -4}},
                          {"recording", 0},
                          {"armed", Value::map()},
                          {"given", 7}});
  return w;
}

void BM_ProposeLimbDraggedAcrossEightThings(benchmark::State& state) {
  World w = eight_things();
  FakeClock clock;
  // The first creature's arm, whose first block stands at (-9, -4).
  std::int64_t arm = 0;
  for (const Value& b : Living::cells(w.model.roots).items()) {
    Vec2 p = b.get("pos").as_vec2();
    if (p.x == -9 && p.y == -4) arm = node_id(b.get("node"));
  }
  Value grab = Value::map({{"entry", Value::map({{"node", Value::map({{"id", arm}})}})}});
  // Pointer points along the row of creatures and down to the second row.
  std::vector<Vec2> points;
  for (int i = 0; i < 64; ++i) points.push_back(Vec2{-9.0 + 0.37 * i, -4.0 + 0.11 * i});
  std::size_t i = 0, snapped = 0, moves = 0;
  for (auto _ : state) {
    Value plan = Living::propose(w.model, w.keys, grab, w.context, -1, Value(),
                                 points[i++ % points.size()], true, false, clock);
    // Standing alone adds a ninth thing; snapping keeps eight.
    snapped += plan.get("roots").size() == 8 ? 1 : 0;
    ++moves;
    benchmark::DoNotOptimize(plan);
  }
  state.counters["snapped"] = static_cast<double>(snapped) / static_cast<double>(moves);
}
BENCHMARK(BM_ProposeLimbDraggedAcrossEightThings)->Unit(benchmark::kMicrosecond);

}  // namespace
