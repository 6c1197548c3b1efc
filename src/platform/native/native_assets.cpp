/*
 * Probes candidate folders for the marker file that shows where the game's assets are, and reads
 * single files below a chosen root. Neither throws over a missing file: the search leaves `found`
 * empty and a read gives no value.
 */
#include "platform/native/native_assets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tabrilo {

namespace fs = std::filesystem;

AssetSearch find_assets_dir(std::string_view executable_path, std::string_view override_dir,
                            std::string_view source_dir) {
  AssetSearch search;
  auto tries = [&](const fs::path& dir) {
    std::error_code ec;
    // Folds `..` by text alone: /opt/x/bin/tabrilo gives /opt/x/share/tabrilo, with links not
    // followed.
    fs::path folder = dir.lexically_normal();
    search.looked.push_back(folder.string());
    if (fs::is_regular_file(folder / ASSETS_MARKER, ec)) search.found = folder.string();
    return !search.found.empty();
  };
  if (!executable_path.empty() &&
      tries(fs::path(executable_path).parent_path() / ".." / "share" / "tabrilo"))
    return search;
  if (!override_dir.empty() && tries(fs::path(override_dir))) return search;
  if (!source_dir.empty()) tries(fs::path(source_dir));
  return search;
}

std::optional<std::string> NativeAssets::read(std::string_view path) const {
  std::string relative = asset_relative_path(path);
  if (relative.empty()) return std::nullopt;
  std::error_code ec;
  fs::path full = fs::path(root_) / relative;
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read that broke off midway must not pass for a shorter file.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace tabrilo
