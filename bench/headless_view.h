// headless_view.h: a `Toy` over a real session with a fake clock, in-memory files and
// the game's assets, as the benchmarks of whole views need it; and the one busy station
// they share (two cars and thirty pieces of 1 to 5).
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/surface.h"

namespace tabrilo {

inline std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One world with one station, "busy": two cars and thirty pieces of 1 to 5.
inline std::string busy_stations() {
  std::string pieces;
  for (int i = 0; i < 30; ++i) pieces += (i ? ", " : "") + std::to_string(1 + i % 5);
  return R"({"worlds": [{"icon": "cargo", "stations": [{"id": "busy", "cars": [4, 3], "keys": ["+"], "pieces": [)" +
         pieces + "]}]}]}";
}

// A 1300 × 800 view at the fresh start of station `id`; `toy` is null when the content
// does not load or the station cannot be entered.
struct HeadlessView {
  MemoryStorage storage;
  FakeClock clock;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;

  // The shipped stations, or the text of another stations file.
  HeadlessView(const std::string& id, const std::string& stations = {}) {
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.headless = true;
    platform.log = [](std::string_view) {};
    LoadedContent content =
        stations.empty()
            ? load_content(assets)
            : read_content(stations, read_text(std::string(TABRILO_ASSET_DIR) + "/world.json"));
    if (!content.ok()) return;
    toy = std::make_unique<Toy>(platform, content.content, caches);
    toy->resize({1300, 800});
    toy->ready();
    toy->enter_mode(id);
    if (toy->screen_mode() != id) toy.reset();
  }
};

}  // namespace tabrilo
