// native_storage.h: `NativeStorage`, the per-user data directory on disk, and how its
// place is chosen (TABRILO_DATA_DIR, else $XDG_DATA_HOME/tabrilo, else
// ~/.local/share/tabrilo).
//
// A test can make any step of saving fail the way a disk does (`DiskFault`): a write
// that leaves part of its bytes, a close that fails after all of them, a failed fsync,
// a rename that does not happen, a directory fsync that fails after the rename did.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage.h"

namespace tabrilo {

// The data directory from the environment's values (each may be empty for unset).
std::string choose_data_dir(std::string_view tabrilo_data_dir, std::string_view xdg_data_home,
                            std::string_view home);

// The steps of saving a file, in the order a save takes them.
enum class DiskStep { write, flush, fsync, rename, sync };
// Asked before each step; true makes that step fail.
using DiskFault = std::function<bool(DiskStep)>;

class NativeStorage final : public Storage {
 public:
  // The directory is created (with its parents) on the first write.
  explicit NativeStorage(std::string dir, DiskFault fault = {})
      : dir_(std::move(dir)), fault_(std::move(fault)) {}

  bool exists(std::string_view name) const override;
  std::optional<std::string> read(std::string_view name) const override;
  bool write(std::string_view name, std::string_view bytes) override;
  bool write_at(std::string_view name, std::size_t offset, std::string_view bytes) override;
  bool flush(std::string_view name) override;
  Renamed rename(std::string_view from, std::string_view to) override;
  bool sync() override;
  bool remove(std::string_view name) override;
  std::vector<std::string> names() const override;
  bool persist() override { return true; }
  std::string path_of(std::string_view name) const override;

  const std::string& dir() const { return dir_; }

 private:
  bool fails(DiskStep step) const { return fault_ && fault_(step); }

  std::string dir_;
  DiskFault fault_;
};

}  // namespace tabrilo
