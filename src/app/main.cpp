// The tabrilo executable: reads the command line, finds the assets, then opens the desktop
// window, or with `--headless` runs the automation driver over standard input and output.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/options.h"
#include "app/shell.h"

int main(int argc, char** argv) {
  using namespace tabrilo;
  // Statuses tell the endings apart: 2 for a bad command line or missing assets, 1 for a build
  // without the window, 0 for help and version.
  CommandLine line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    std::fprintf(stderr, "tabrilo: %s (tabrilo --help lists the options)\n", line.error.c_str());
    return 2;
  }
  // Help and version are answered before the assets are searched for, so they work where no assets
  // are installed.
  if (line.request == Request::help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  if (line.request == Request::version) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  AssetSearch assets = find_game_assets(argc > 0 ? argv[0] : nullptr);
  if (assets.found.empty()) {
    std::fprintf(stderr, "%s\n", missing_assets_line(assets).c_str());
    return 2;
  }
  GameOptions options = line.options;
  // An explicit --data-dir wins. This comes before the branch because both shells take the result.
  if (options.data_dir.empty()) options.data_dir = default_data_dir();
  if (options.headless) {
    DriverOptions driver;
    driver.width = options.width;
    driver.height = options.height;
    driver.data_dir = options.data_dir;
    driver.assets_dir = assets.found;
    driver.record_audio = options.record_audio;
    driver.pixel_ratio = options.pixel_ratio;
    // The streams must be unsynchronised before their first use. The stdio output above belongs to
    // paths that have already returned, so the two kinds of buffering do not mix on stdout.
    std::ios::sync_with_stdio(false);
    return run_driver(std::cin, std::cout, driver, make_game_view);
  }
#ifdef TABRILO_DESKTOP
  return run_desktop(options, assets.found, make_game_view);
#else
  std::fputs(
      "tabrilo: this build has no desktop window; run `tabrilo --headless` to drive the "
      "game from standard input.\n",
      stderr);
  return 1;
#endif
}
