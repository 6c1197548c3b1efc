// storage.h: `Storage`, the per-user data directory, byte by byte.
//
// Files are named by a plain file name inside the directory ("kalvenor-v2.save"); a name
// with a path separator, "." or ".." is refused. The session serializes its values itself
// and saves through a temporary file: write, flush, rename over the old file, which
// also makes the directory entry durable. In the browser `persist` then copies the
// directory to the browser's persistent store; elsewhere it does nothing.
//
// Backends: native/ (a directory on disk), web/ (IndexedDB-backed), headless/ (in memory).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabrilo {

class Storage {
 public:
  virtual ~Storage() = default;

  virtual bool exists(std::string_view name) const = 0;
  // The whole file, or nothing when it is missing or unreadable.
  virtual std::optional<std::string> read(std::string_view name) const = 0;
  // Creates or truncates the file and writes the bytes; false on any failure.
  virtual bool write(std::string_view name, std::string_view bytes) = 0;
  // Forces the file's bytes to the disk (fsync); false on failure.
  virtual bool flush(std::string_view name) = 0;
  // Renames `from` over `to` (replacing it) and makes the rename durable.
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  // Browser: writes the directory to the persistent store. True elsewhere.
  virtual bool persist() = 0;
  // Where the file lives, for messages and the driver's state ("store").
  virtual std::string path_of(std::string_view name) const = 0;
};

// Whether `name` is a plain file name that Storage accepts.
inline bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

}  // namespace tabrilo
