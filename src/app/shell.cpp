#include "app/shell.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/native/native_assets.h"
#include "platform/native/native_storage.h"
#include "surface/surface.h"

namespace tabrilo {

namespace {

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

std::string default_assets_dir(const char* argv0) {
  return find_assets_dir(env("TABRILO_ASSETS"), executable_path(argv0), TABRILO_SOURCE_ASSETS);
}

std::string default_data_dir() {
  return choose_data_dir(env("TABRILO_DATA_DIR"), env("XDG_DATA_HOME"), env("HOME"));
}

}  // namespace tabrilo
