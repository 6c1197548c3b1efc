// Memory of whole sessions played through the automation driver (the real view and
// session, drawing with Cairo, files on disk), each in a child process of its own so
// that the peak it reports is its own:
//   - the 200-root session: a sandbox of 200 constructions with every other mode holding a
//     full history, played for a few hundred random gestures;
//   - a long random session from a fresh start over every mode, its resident size sampled
//     as it goes, to show whether memory levels off.
// Sizes are in MB: `peak_mb` the high-water mark, `rss_*` the resident size at a point,
// `file_*` the progress file then (the record as of its last fold; the journal beside it,
// mostly room laid out, left out).
// With TABRILO_BENCH_IN_PROCESS set the sessions run in the benchmark's own process, for a
// heap profiler that follows one process (heaptrack, valgrind --tool=massif).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/shell.h"
#include "crowded.h"
#include "platform/headless/fake_clock.h"
#include "platform/native/native_assets.h"
#include "platform/native/native_storage.h"

namespace tabrilo {
namespace {

using Json = nlohmann::json;
using Figures = std::map<std::string, double>;

// VmRSS and VmHWM of this process, in MB.
double status_mb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
  return 0;
}

// Runs `work` in a child process and answers the figures it reports.
template <class Work>
Figures in_child(Work work) {
  if (std::getenv("TABRILO_BENCH_IN_PROCESS")) return work();
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Figures f;
    try {
      f = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "memory_bench: %s\n", e.what());
      f["failed"] = 1;
    }
    std::string out;
    for (const auto& [k, v] : f) out += k + " " + std::to_string(v) + "\n";
    if (write(fds[1], out.data(), out.size()) < 0) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Figures f;
  if (WIFSIGNALED(status)) f["died_of_signal"] = WTERMSIG(status);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    std::size_t space = line.find(' ');
    if (space != std::string::npos) f[line.substr(0, space)] = std::stod(line.substr(space + 1));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return f;
}

// A driver over `dir`, answering commands as JSON.
struct Played {
  Driver driver;
  explicit Played(const std::string& dir) : driver(options(dir), make_game_view) {}
  static DriverOptions options(const std::string& dir) {
    DriverOptions o;
    o.data_dir = dir;
    o.assets_dir = TABRILO_ASSET_DIR;
    return o;
  }
  Json send(const Json& command) {
    std::optional<std::string> answer = driver.handle(command.dump());
    return answer ? Json::parse(*answer) : Json();
  }
};

// One random gesture on the screen `state` shows: on a playable board mostly keys
// dragged onto the board and roots onto each other, onto the tray or away, with taps,
// undo, redo and waits; anywhere, now and then a button, which moves between the modes.
void gesture(Played& p, std::mt19937& rng, const Json& state) {
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  auto pick = [&](const std::vector<Json>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  std::vector<Json> buttons, roots, slots;
  if (state.contains("buttons"))
    for (const auto& [name, rect] : state["buttons"].items()) buttons.push_back(name);
  if (state.contains("roots"))
    for (const Json& r : state["roots"]) roots.push_back(r["id"]);
  if (state.contains("slots"))
    for (const auto& [slot, rect] : state["slots"].items()) slots.push_back(std::stoi(slot));
  auto has = [&](const char* b) {
    return state.contains("buttons") && state["buttons"].contains(b);
  };
  if (!state.value("playable", false)) {
    if (!buttons.empty()) p.send({{"do", "tap"}, {"at", {{"button", pick(buttons)}}}});
    return;
  }
  Json table = {{"table", {uniform(-6, 6), uniform(-3, 4)}}};
  double r = uniform(0, 1);
  if (r < 0.35 && !slots.empty()) {
    p.send({{"do", "drag"}, {"from", {{"slot", pick(slots)}}}, {"to", table}});
  } else if (r < 0.55 && !roots.empty()) {
    Json to = uniform(0, 1) < 0.5 ? Json{{"root", pick(roots)}} : table;
    p.send({{"do", "drag"}, {"from", {{"root", pick(roots)}}}, {"to", to}});
  } else if (r < 0.60 && !roots.empty() && !slots.empty()) {
    p.send({{"do", "drag"}, {"from", {{"root", pick(roots)}}}, {"to", {{"slot", pick(slots)}}}});
  } else if (r < 0.70 && !roots.empty()) {
    p.send({{"do", "tap"}, {"at", {{"root", pick(roots)}}}});
  } else if (r < 0.80 && has("undo")) {
    p.send({{"do", "tap"}, {"at", {{"button", "undo"}}}});
  } else if (r < 0.85 && has("redo")) {
    p.send({{"do", "tap"}, {"at", {{"button", "redo"}}}});
  } else if (r < 0.88) {
    p.send({{"do", "wait"}, {"seconds", 0.5}});
  } else if (!buttons.empty()) {
    p.send({{"do", "tap"}, {"at", {{"button", pick(buttons)}}}});
  }
}

// `count` random gestures, each followed by the state (which draws a frame); every
// `every` gestures the resident size goes into the figures as rss_<gestures>, and the
// size of the progress file in `dir` (about what the game must hold) as file_<gestures>.
void play(Played& p, int count, int every, unsigned seed, Figures& f,
          const DiskDir* dir = nullptr) {
  std::mt19937 rng(seed);
  Json state = p.send({{"do", "state"}});
  for (int i = 1; i <= count; ++i) {
    gesture(p, rng, state);
    state = p.send({{"do", "state"}});
    if (every > 0 && i % every == 0) {
      f["rss_" + std::to_string(i)] = status_mb("VmRSS");
      std::error_code ec;
      const auto file =
          dir ? std::filesystem::file_size(dir->path + "/" + std::string(SAVE_FILE), ec) : 0;
      if (dir && !ec) f["file_" + std::to_string(i)] = double(file) / (1024.0 * 1024.0);
    }
  }
}

// Writes the crowded progress into `dir`: the sandbox with `roots` constructions, and
// the world, the addition playground and the first five stations each with a full
// history.
void seed_progress(const std::string& dir, int roots) {
  NativeStorage disk(dir);
  NativeAssets assets(TABRILO_ASSET_DIR);
  FakeClock clock;
  SessionSetup setup;
  setup.storage = &disk;
  setup.clock = &clock;
  SessionStart start = start_session(assets, setup);
  if (!start.ok()) return;
  Session& s = *start.session;
  std::vector<std::string> others = {"world", "addition"};
  for (const Value& id : s.station_order.items())
    if (others.size() < 7) others.emplace_back(id.as_string());
  crowd(s, others, roots);
}

void report(benchmark::State& state, const Figures& f) {
  if (f.empty() || f.count("failed") || f.count("died_of_signal"))
    state.SkipWithError("the session in the child process did not finish");
  for (const auto& [k, v] : f) state.counters[k] = v;
}

void BM_PeakMemory200Roots(benchmark::State& state) {
  const int gestures = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DiskDir dir;
    in_child([&] {
      seed_progress(dir.path, 200);
      return Figures{};
    });
    Figures f = in_child([&] {
      Figures out;
      Played p(dir.path);
      Json s = p.send({{"do", "state"}});
      out["roots"] = double(s.contains("roots") ? s["roots"].size() : 0);
      out["rss_start"] = status_mb("VmRSS");
      play(p, gestures, 0, 7, out);
      out["rss_end"] = status_mb("VmRSS");
      out["peak_mb"] = status_mb("VmHWM");
      return out;
    });
    report(state, f);
  }
}
BENCHMARK(BM_PeakMemory200Roots)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LongRandomSession(benchmark::State& state) {
  const int gestures = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DiskDir dir;
    Figures f = in_child([&] {
      Figures out;
      Played p(dir.path);
      out["rss_0"] = status_mb("VmRSS");
      play(p, gestures, gestures / 5, 11, out, &dir);
      out["peak_mb"] = status_mb("VmHWM");
      return out;
    });
    report(state, f);
  }
}
BENCHMARK(BM_LongRandomSession)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tabrilo
