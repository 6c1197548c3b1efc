// The tabrilo executable: `tabrilo --headless [...]` runs the automation driver over
// standard input and output; without it the game opens its desktop window.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/shell.h"

namespace tabrilo {
namespace {

int run_headless(int argc, char** argv, int headless_at) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    if (i != headless_at) args.emplace_back(argv[i]);
  DriverOptions defaults;
  defaults.data_dir = default_data_dir();
  defaults.assets_dir = default_assets_dir(argv[0]);
  ParsedOptions parsed = parse_driver_args(args, defaults);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tabrilo: %s\n", parsed.error.c_str());
    std::fputs("usage: tabrilo --headless [--size 1300x800] [--data-dir DIR] [--audio record]\n",
               stderr);
    return 2;
  }
  std::ios::sync_with_stdio(false);
  return run_driver(std::cin, std::cout, parsed.options, make_game_view);
}

}  // namespace
}  // namespace tabrilo

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0) return tabrilo::run_headless(argc, argv, i);
#ifdef TABRILO_DESKTOP
  return tabrilo::run_desktop(argc, argv, tabrilo::make_game_view);
#else
  std::fputs(
      "tabrilo: this build has no desktop window; run `tabrilo --headless` to drive the "
      "game from standard input.\n",
      stderr);
  return 1;
#endif
}
