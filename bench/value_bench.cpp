// Value hot paths on a construction-like tree of 512 unit blocks: serialize, deserialize,
// hash, compare, a copy with one leaf changed (what every preview does), and the patch
// between the board's bytes and a gesture's (what every commit adds to the history).
#include <benchmark/benchmark.h>

#include "value/hash.h"
#include "value/patch.h"
#include "value/serialize.h"
#include "value/value.h"

namespace {

using tabrilo::Value;

// A group of 512 placed unit blocks in rows of 16, with seams' links and inputs.
Value board() {
  Value parts = Value::list();
  Value links = Value::list();
  Value inputs = Value::map();
  for (int i = 0; i < 512; ++i) {
    Value block = Value::map({{"id", i + 1}, {"color", tabrilo::Color{0.9, 0.3, 0.2, 1}}});
    parts.push(Value::map({{"node", block}, {"pos", tabrilo::Vec2{1.0 * (i % 16), 1.0 * (i / 16)}}}));
    if (i > 0) links.push(Value::list({i, i + 1}));
    if (i % 16 == 0) inputs.set(i + 1000, Value::list({i + 1, i + 2}));
  }
  Value group = Value::map({{"id", 2000}, {"parts", parts}, {"links", links}, {"inputs", inputs}});
  return Value::map({{"roots", Value::list({Value::map({{"node", group}, {"pos", tabrilo::Vec2{}}})})},
                     {"folded", Value::map({{2000, false}})},
                     {"next_id", 2001}});
}

void BM_Serialize(benchmark::State& state) {
  Value b = board();
  for (auto _ : state) benchmark::DoNotOptimize(tabrilo::serialize(b));
  state.SetBytesProcessed(state.iterations() * tabrilo::serialize(b).size());
}

void BM_Deserialize(benchmark::State& state) {
  std::string bytes = tabrilo::serialize(board());
  for (auto _ : state) benchmark::DoNotOptimize(tabrilo::deserialize(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_HashCold(benchmark::State& state) {
  std::string bytes = tabrilo::serialize(board());
  Value fresh;
  for (auto _ : state) {
    state.PauseTiming();
    fresh = tabrilo::deserialize(bytes).value;  // the old tree is freed off the clock
    state.ResumeTiming();
    benchmark::DoNotOptimize(tabrilo::content_hash(fresh));
  }
}

void BM_HashAfterOneLeafChanged(benchmark::State& state) {
  Value b = board();
  tabrilo::content_hash(b);
  std::int64_t n = 0;
  for (auto _ : state) {
    Value copy = b;
    copy.edit("roots")->edit_at(0)->edit("node")->edit("parts")->edit_at(300)->edit("node")->set("id", ++n);
    benchmark::DoNotOptimize(tabrilo::content_hash(copy));
  }
}

void BM_CompareEqualTrees(benchmark::State& state) {
  Value a = board();
  Value b = board();
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
}

void BM_CopyAndChangeOneLeaf(benchmark::State& state) {
  Value b = board();
  std::int64_t n = 0;
  for (auto _ : state) {
    Value copy = b;
    copy.edit("roots")->edit_at(0)->edit("node")->edit("parts")->edit_at(300)->edit("node")->set("id", ++n);
    benchmark::DoNotOptimize(copy);
  }
}

// The board's bytes before and after a gesture that renumbers one block in the middle.
std::pair<std::string, std::string> gesture_bytes() {
  Value b = board();
  Value after = b;
  after.edit("roots")->edit_at(0)->edit("node")->edit("parts")->edit_at(300)->edit("node")->set("id", 4000);
  after.set("next_id", 4001);
  return {tabrilo::serialize(b), tabrilo::serialize(after)};
}

void BM_MakePatch(benchmark::State& state) {
  auto [before, after] = gesture_bytes();
  for (auto _ : state) benchmark::DoNotOptimize(tabrilo::make_patch(after, before));
  state.SetBytesProcessed(state.iterations() * before.size());
  state.counters["patch_bytes"] = double(tabrilo::make_patch(after, before).size());
}

void BM_ApplyPatch(benchmark::State& state) {
  auto [before, after] = gesture_bytes();
  const std::string patch = tabrilo::make_patch(after, before);
  for (auto _ : state) benchmark::DoNotOptimize(tabrilo::apply_patch(after, patch, before.size()));
  state.SetBytesProcessed(state.iterations() * before.size());
}

BENCHMARK(BM_Serialize);
BENCHMARK(BM_Deserialize);
BENCHMARK(BM_HashCold);
BENCHMARK(BM_HashAfterOneLeafChanged);
BENCHMARK(BM_CompareEqualTrees);
BENCHMARK(BM_CopyAndChangeOneLeaf);
BENCHMARK(BM_MakePatch);
BENCHMARK(BM_ApplyPatch);

}  // namespace
