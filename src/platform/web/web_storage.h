// WebStorage: the data directory in the browser, a folder of Emscripten's file system
// backed by IndexedDB. `mount_web_storage` loads it from IndexedDB before the game
// starts. Each write and rename stores the files it touched in one IndexedDB transaction
// committed at once, so a reload right after a save finds them; `persist` (and the page
// being hidden) copies the whole folder as well.
#pragma once

#include <string>
#include <vector>

#include "platform/storage.h"

namespace tabrilo {

// Mounts the IndexedDB-backed folder and starts loading it; `web_storage_ready` turns
// true when the load has finished (successfully or not).
void mount_web_storage(const std::string& dir);
bool web_storage_ready();

class WebStorage final : public Storage {
 public:
  explicit WebStorage(std::string dir) : dir_(std::move(dir)) {}

  bool exists(std::string_view name) const override;
  std::optional<std::string> read(std::string_view name) const override;
  bool write(std::string_view name, std::string_view bytes) override;
  bool write_at(std::string_view name, std::size_t offset, std::string_view bytes) override;
  bool flush(std::string_view name) override;
  Renamed rename(std::string_view from, std::string_view to) override;
  bool sync() override;
  bool remove(std::string_view name) override;
  std::vector<std::string> names() const override;
  bool persist() override;
  std::string path_of(std::string_view name) const override;

 private:
  std::string dir_;
};

}  // namespace tabrilo
