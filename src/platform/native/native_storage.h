// native_storage.h: `NativeStorage`, the per-user data directory on disk, and how its
// place is chosen (TABRILO_DATA_DIR, else $XDG_DATA_HOME/tabrilo, else
// ~/.local/share/tabrilo).
#pragma once

#include <string>
#include <string_view>

#include "platform/storage.h"

namespace tabrilo {

// The data directory from the environment's values (each may be empty for unset).
std::string choose_data_dir(std::string_view tabrilo_data_dir, std::string_view xdg_data_home,
                            std::string_view home);

class NativeStorage final : public Storage {
 public:
  // The directory is created (with its parents) on the first write.
  explicit NativeStorage(std::string dir) : dir_(std::move(dir)) {}

  bool exists(std::string_view name) const override;
  std::optional<std::string> read(std::string_view name) const override;
  bool write(std::string_view name, std::string_view bytes) override;
  bool flush(std::string_view name) override;
  bool rename(std::string_view from, std::string_view to) override;
  bool persist() override { return true; }
  std::string path_of(std::string_view name) const override;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace tabrilo
