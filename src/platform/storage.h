// storage.h: `Storage`, the per-user data directory, byte by byte.
//
// Files are named by a plain file name inside the directory ("kalvenor-v2.save"); a name
// with a path separator, "." or ".." is refused. The session serializes its values itself
// and saves through a temporary file: write, flush, rename over the old file, which
// also makes the directory entry durable; what changed since goes in a journal beside
// it, written after the last entry (into room laid out beforehand, where the disk keeps
// zeros for it) and made durable by a flush. Every answer says what is on the disk, so a
// rename that happened is reported as one even when making it durable failed. In the
// browser `persist` then copies the directory to the browser's persistent store;
// elsewhere it does nothing.
//
// Backends: native/ (a directory on disk), web/ (IndexedDB-backed), headless/ (in memory).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrilo {

// What a rename did to the files.
enum class Renamed {
  failed,    // nothing moved: both files are as they were
  durable,   // `from` replaced `to`, and the directory entry is on the disk
  unsynced,  // `from` replaced `to`, but making that durable failed: `sync` again
};

class Storage {
 public:
  virtual ~Storage() = default;

  virtual bool exists(std::string_view name) const = 0;
  // The whole file, or nothing when it is missing or unreadable.
  virtual std::optional<std::string> read(std::string_view name) const = 0;
  // Creates or truncates the file and writes the bytes; false on any failure, which may
  // leave part of the bytes behind.
  virtual bool write(std::string_view name, std::string_view bytes) = 0;
  // Writes the bytes into the file from byte `offset` on, over what it holds there and past
  // its end as needed, never shortening it; creates it when missing. False on any failure,
  // which may leave part of the bytes behind.
  virtual bool write_at(std::string_view name, std::size_t offset, std::string_view bytes) = 0;
  // Forces the file's bytes, and its size, to the disk (fdatasync); false on failure.
  virtual bool flush(std::string_view name) = 0;
  // Renames `from` over `to` (replacing it) and makes the rename durable.
  virtual Renamed rename(std::string_view from, std::string_view to) = 0;
  // Makes the directory's entries durable again, after a rename answered `unsynced`.
  virtual bool sync() = 0;
  // Removes the file; true when it is gone, also when there was none.
  virtual bool remove(std::string_view name) = 0;
  // The names of the files in the directory, in no particular order (empty when the
  // directory cannot be listed).
  virtual std::vector<std::string> names() const = 0;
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
