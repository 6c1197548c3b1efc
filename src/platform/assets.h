// assets.h: `Assets`, the game's read-only files (data files, textures, pictures, sounds,
// the font), each named by its path under assets/ ("materials/wheel.svg"; a leading
// "assets/" is accepted too).
//
// A path is only ever resolved inside the assets folder: absolute paths and ".." parts
// are refused, since asset names can come from saved files and share codes.
//
// Backends: native/ (../share/tabrilo beside the executable, else TABRILO_ASSETS, else the
// source tree), web/ (the preloaded package).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabrilo {

class Assets {
 public:
  virtual ~Assets() = default;

  // The whole file, or nothing when it is missing, unreadable or the path is refused.
  virtual std::optional<std::string> read(std::string_view path) const = 0;
};

// The path relative to assets/ with any leading "assets/" taken off, or "" when the
// path is refused (empty, absolute, a "." or ".." part, a backslash or a NUL).
inline std::string asset_relative_path(std::string_view path) {
  if (path.substr(0, 7) == "assets/") path.remove_prefix(7);
  if (path.empty() || path.front() == '/') return {};
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return {};
    start = end + 1;
  }
  for (char c : path)
    if (c == '\\' || c == '\0') return {};
  return std::string(path);
}

}  // namespace tabrilo
