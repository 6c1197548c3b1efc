#include "platform/native/native_assets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tabrilo {

namespace fs = std::filesystem;

std::string find_assets_dir(std::string_view override_dir, std::string_view executable_path,
                            std::string_view source_dir) {
  std::error_code ec;
  if (!override_dir.empty()) return std::string(override_dir);
  if (!executable_path.empty()) {
    fs::path dir = fs::path(executable_path).parent_path();
    for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
      fs::path candidate = dir / "assets";
      if (fs::is_directory(candidate, ec) && fs::exists(candidate / "DejaVuSans.ttf", ec))
        return candidate.string();
      if (dir == dir.parent_path()) break;
    }
  }
  return std::string(source_dir);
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
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace tabrilo
