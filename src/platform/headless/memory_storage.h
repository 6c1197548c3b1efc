// memory_storage.h: `MemoryStorage`, a data directory held in memory, for tests of code
// that saves (each file is a string; flush and rename behave as on disk, and a test can
// make the next writes fail).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/storage.h"

namespace tabrilo {

class MemoryStorage final : public Storage {
 public:
  bool exists(std::string_view name) const override { return files_.count(std::string(name)) > 0; }
  std::optional<std::string> read(std::string_view name) const override {
    auto it = files_.find(std::string(name));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  bool write(std::string_view name, std::string_view bytes) override {
    if (fail_writes_ || !plain_file_name(name)) return false;
    files_[std::string(name)] = std::string(bytes);
    return true;
  }
  bool write_at(std::string_view name, std::size_t offset, std::string_view bytes) override {
    if (fail_writes_ || !plain_file_name(name)) return false;
    std::string& file = files_[std::string(name)];
    if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), '\0');
    file.replace(offset, bytes.size(), bytes);
    return true;
  }
  bool flush(std::string_view name) override { return exists(name); }
  Renamed rename(std::string_view from, std::string_view to) override {
    auto it = files_.find(std::string(from));
    if (fail_writes_ || it == files_.end() || !plain_file_name(to)) return Renamed::failed;
    std::string bytes = std::move(it->second);
    files_.erase(it);
    files_[std::string(to)] = std::move(bytes);
    return Renamed::durable;
  }
  bool sync() override { return true; }
  bool remove(std::string_view name) override {
    files_.erase(std::string(name));
    return true;
  }
  std::vector<std::string> names() const override {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files_) out.push_back(name);
    return out;
  }
  bool persist() override {
    ++persisted_;
    return true;
  }
  std::string path_of(std::string_view name) const override {
    return "memory:" + std::string(name);
  }

  // Test hooks: every later write and rename fails while set; how often persist ran.
  void set_fail_writes(bool fail) { fail_writes_ = fail; }
  int persisted() const { return persisted_; }
  const std::map<std::string, std::string>& files() const { return files_; }

 private:
  std::map<std::string, std::string> files_;
  bool fail_writes_ = false;
  int persisted_ = 0;
};

}  // namespace tabrilo
