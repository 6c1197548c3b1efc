// native_assets.h: `NativeAssets`, the game's assets folder on disk, and how it is found:
// ../share/tabrilo beside the executable's folder (where `cmake --install` puts them),
// else TABRILO_ASSETS, else the source tree's, for developers running the build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"

namespace tabrilo {

// The file whose presence marks a folder as the game's assets.
inline constexpr std::string_view ASSETS_MARKER = "stations.json";

// Where the assets were looked for and where they were found.
struct AssetSearch {
  std::string found;                // the first folder holding ASSETS_MARKER; "" for none
  std::vector<std::string> looked;  // every folder tried, in order
};

// Tries ../share/tabrilo from the executable's folder, then `override_dir` (when set), then
// `source_dir` (when set).
AssetSearch find_assets_dir(std::string_view executable_path, std::string_view override_dir,
                            std::string_view source_dir);

class NativeAssets final : public Assets {
 public:
  explicit NativeAssets(std::string root) : root_(std::move(root)) {}

  std::optional<std::string> read(std::string_view path) const override;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

}  // namespace tabrilo
