// native_assets.h: `NativeAssets`, the game's assets folder on disk, and how it is found
// (TABRILO_ASSETS, else an assets/ folder beside the executable or above it, else the
// source tree's).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"

namespace tabrilo {

// The first of the candidate folders that exists: `override_dir` when set, then
// assets/ in the executable's folder and its two parents, then `source_dir`.
std::string find_assets_dir(std::string_view override_dir, std::string_view executable_path,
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
