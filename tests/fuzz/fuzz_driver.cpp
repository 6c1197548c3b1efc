// Fuzzes the automation driver's command lines: every line that is not blank answers one
// line of JSON, an object whose "ok" is true or false (with an "error" text when false),
// never a crash or a hang. The input is split into lines and played over the real game,
// which starts afresh for every input (a reopen over an emptied data directory, an empty
// clipboard), so that each input plays the same on its own; only the fake clock runs on. The game runs small, so that drawing does not
// dominate; a screenshot goes to a file of the fuzzer's own whatever path the line names,
// and a wait or a size larger than a few drawn frames need is cut down.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/driver.h"
#include "app/shell.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace tabrilo;

constexpr double LONGEST_WAIT = 30;  // seconds
constexpr int LARGEST_SIDE = 1024;   // pixels

struct Game {
  std::string dir;
  std::unique_ptr<Driver> driver;

  Game() {
    // In memory where the machine has it: every save syncs its file.
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = base + "/tabrilo-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    DriverOptions options;
    options.width = 320;
    options.height = 200;
    options.data_dir = dir + "/data";
    options.assets_dir = TABRILO_ASSET_DIR;
    options.record_audio = true;
    driver = std::make_unique<Driver>(options, make_game_view);
    if (!driver->started()) std::abort();
  }
  ~Game() {
    driver.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Game& game() {
  static Game g;
  return g;
}

// The line as the driver should see it here: screenshots written to the fuzzer's own
// file, waits and sizes cut down.
std::string tamed(std::string_view line) {
  Json c = Json::parse(line, nullptr, false);
  if (!c.is_object() || !c.contains("do") || !c["do"].is_string()) return std::string(line);
  const std::string& what = c["do"].get_ref<const std::string&>();
  if (what == "screenshot" && c.contains("path") && c["path"].is_string()) {
    c["path"] = game().dir + "/shot.png";
  } else if (what == "wait" && c.contains("seconds") && c["seconds"].is_number()) {
    if (c["seconds"].get<double>() > LONGEST_WAIT) c["seconds"] = LONGEST_WAIT;
  } else if (what == "size") {
    for (const char* side : {"w", "h"})
      if (c.contains(side) && c[side].is_number() && c[side].get<double>() > LARGEST_SIDE)
        c[side] = LARGEST_SIDE;
  } else {
    return std::string(line);
  }
  return c.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void check(const std::optional<std::string>& answer, std::string_view line) {
  bool blank = line.find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (blank) {
    if (answer) std::abort();
    return;
  }
  if (!answer || answer->find('\n') != std::string::npos) std::abort();
  Json a = Json::parse(*answer, nullptr, false);
  if (!a.is_object() || !a.contains("ok") || !a["ok"].is_boolean()) std::abort();
  if (!a["ok"].get<bool>() && !(a.contains("error") && a["error"].is_string())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Game& g = game();
  std::error_code ec;
  fs::remove_all(g.dir + "/data", ec);
  g.driver->handle(R"({"do":"reopen"})");
  g.driver->handle(R"({"do":"size","w":320,"h":200})");
  g.driver->handle(R"({"do":"clipboard","text":""})");
  std::string_view in(reinterpret_cast<const char*>(data), size);
  while (!in.empty()) {
    std::size_t end = in.find('\n');
    std::string_view line = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    std::string command = tamed(line);
    check(g.driver->handle(command), command);
  }
  return 0;
}
