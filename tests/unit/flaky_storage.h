// flaky_storage.h: `FlakyStorage`, a data directory in memory whose operations fail on
// demand, the way a real one does: a read-only directory, a full disk that leaves a
// short file, a close or flush that fails, a rename that does not happen, a directory
// sync that fails after the rename did, a file that exists but cannot be read.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/storage.h"

namespace tabrilo::testing_support {

class FlakyStorage final : public Storage {
 public:
  bool exists(std::string_view name) const override { return files.count(std::string(name)) > 0; }
  std::optional<std::string> read(std::string_view name) const override {
    auto it = files.find(std::string(name));
    if (it == files.end() || unreadable.count(it->first)) return std::nullopt;
    return it->second;
  }
  bool write(std::string_view name, std::string_view bytes) override {
    ops.push_back("write " + std::string(name));
    if (read_only || locked.count(std::string(name)) || !plain_file_name(name)) return false;
    if (full_disk) {
      // What fitted before the disk filled up stays behind.
      files[std::string(name)] = std::string(bytes.substr(0, bytes.size() / 2));
      return false;
    }
    files[std::string(name)] = std::string(bytes);
    return !fail_close;
  }
  bool write_at(std::string_view name, std::size_t offset, std::string_view bytes) override {
    ops.push_back("write_at " + std::string(name));
    if (read_only || locked.count(std::string(name)) || !plain_file_name(name)) return false;
    std::string& file = files[std::string(name)];
    const std::string_view fitted = full_disk ? bytes.substr(0, bytes.size() / 2) : bytes;
    if (file.size() < offset + fitted.size()) file.resize(offset + fitted.size(), '\0');
    file.replace(offset, fitted.size(), fitted);
    return !full_disk && !fail_close;
  }
  bool flush(std::string_view name) override {
    ops.push_back("flush " + std::string(name));
    return !fail_flush && exists(name);
  }
  Renamed rename(std::string_view from, std::string_view to) override {
    ops.push_back("rename " + std::string(from) + " " + std::string(to));
    auto it = files.find(std::string(from));
    if (read_only || fail_rename || locked.count(std::string(to)) || it == files.end() ||
        !plain_file_name(to))
      return Renamed::failed;
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[std::string(to)] = std::move(bytes);
    bool hidden = unreadable.erase(std::string(from)) > 0;
    unreadable.erase(std::string(to));
    if (hidden) unreadable.insert(std::string(to));
    ++renames;
    return sync() ? Renamed::durable : Renamed::unsynced;
  }
  bool sync() override {
    ops.push_back("sync");
    return !fail_sync;
  }
  bool remove(std::string_view name) override {
    ops.push_back("remove " + std::string(name));
    if (read_only) return false;
    files.erase(std::string(name));
    unreadable.erase(std::string(name));
    return true;
  }
  std::vector<std::string> names() const override {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files) out.push_back(name);
    return out;
  }
  bool persist() override {
    ++persisted;
    return true;
  }
  std::string path_of(std::string_view name) const override {
    return "/flaky/" + std::string(name);
  }

  // Failures, each in force while set.
  bool read_only = false;            // writes, renames and removals fail, nothing changes
  bool full_disk = false;            // a write leaves half its bytes and fails
  bool fail_close = false;           // a write leaves all its bytes but fails as it closes
  bool fail_flush = false;           // every flush fails
  bool fail_rename = false;          // every rename fails, and nothing moves
  bool fail_sync = false;            // renames happen, but making them durable fails
  std::set<std::string> unreadable;  // files that exist but cannot be read
  std::set<std::string> locked;      // names that cannot be written or renamed to

  std::map<std::string, std::string> files;
  std::vector<std::string> ops;  // every write, flush, rename, sync and removal, in order
  int renames = 0;               // renames that happened
  int persisted = 0;
};

}  // namespace tabrilo::testing_support
