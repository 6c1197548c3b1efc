#include "app/shell.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/native/native_assets.h"
#include "platform/native/native_storage.h"
#include "surface/surface.h"

namespace tabrilo {

namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string executable_path(const char* argv0) {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  return argv0 ? std::string(argv0) : std::string();
}

}  // namespace

std::unique_ptr<View> make_game_view(const Platform& platform) {
  // Kept for the life of the program, so that a reopened view finds them again.
  static ToyCaches caches;
  ToyStart start = make_toy(platform, caches);
  if (!start.ok()) {
    platform.warn(start.error);
    return nullptr;
  }
  return std::move(start.toy);
}

AssetSearch find_game_assets(const char* argv0) {
  std::string exe = executable_path(argv0);
  // Only a build's own executable falls back on the source tree: an installed game never
  // reads, nor names in its messages, the folder it was built from.
  std::error_code ec;
  fs::path build = fs::weakly_canonical(TABRILO_BUILD_DIR, ec);
  fs::path here = fs::weakly_canonical(exe, ec);
  auto [end, _] = std::mismatch(build.begin(), build.end(), here.begin(), here.end());
  bool in_build = !exe.empty() && !build.empty() && end == build.end();
  return find_assets_dir(exe, env("TABRILO_ASSETS"), in_build ? TABRILO_SOURCE_ASSETS : "");
}

std::string missing_assets_line(const AssetSearch& search) {
  std::string line = "tabrilo: no game assets found (no " + std::string(ASSETS_MARKER) + " in ";
  for (std::size_t i = 0; i < search.looked.size(); ++i)
    line += (i == 0 ? "" : i + 1 == search.looked.size() ? " or " : ", ") + search.looked[i];
  if (search.looked.empty()) line += "any folder";
  line += env("TABRILO_ASSETS").empty() ? "); set TABRILO_ASSETS to the game's assets folder"
                                        : "); TABRILO_ASSETS names no assets folder";
  return line;
}

std::string default_data_dir() {
  return choose_data_dir(env("TABRILO_DATA_DIR"), env("XDG_DATA_HOME"), env("HOME"));
}

}  // namespace tabrilo
