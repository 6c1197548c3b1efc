/*
 * Keeps named files in one folder of the page's in-memory file system and asks the browser's store
 * to take over each change. Reads and listings look at the folder alone, while a write, rename or
 * removal changes the folder first and then names the touched paths to the store. Operations given
 * a name that `plain_file_name` rejects fail before they touch the folder.
 */
#include "platform/web/web_storage.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/web/web_js.h"

namespace tabrilo {

void mount_web_storage(const std::string& dir) { tabrilo_web_storage_mount(dir.c_str()); }
bool web_storage_ready() { return tabrilo_web_storage_ready() != 0; }

std::string WebStorage::path_of(std::string_view name) const {
  return dir_ + "/" + std::string(name);
}

bool WebStorage::exists(std::string_view name) const {
  if (!plain_file_name(name)) return false;
  std::ifstream in(path_of(name), std::ios::binary);
  return in.good();
}

std::optional<std::string> WebStorage::read(std::string_view name) const {
  if (!plain_file_name(name)) return std::nullopt;
  std::ifstream in(path_of(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

bool WebStorage::write(std::string_view name, std::string_view bytes) {
  if (!plain_file_name(name)) return false;
  {
    // The inner block closes the file before the store is told of it. False can therefore mean
    // that the store refused although the folder already holds the new bytes.
    std::ofstream out(path_of(name), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  return tabrilo_web_storage_store(path_of(name).c_str(), nullptr) != 0;
}

// The whole file goes to the store again: the session gives every journal entry a file
// of its own in the browser, so that nothing long is written into.
bool WebStorage::write_at(std::string_view name, std::size_t offset, std::string_view bytes) {
  if (!plain_file_name(name)) return false;
  {
    // Opening for both reading and writing keeps the bytes already there but fails on a missing
    // file, which the second open creates. Writing 4 bytes at offset 10 of a 20-byte file leaves
    // bytes 0 to 9 and 14 to 19 as they were.
    std::fstream out(path_of(name), std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(path_of(name), std::ios::binary | std::ios::out);
    if (!out) return false;
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  return tabrilo_web_storage_store(path_of(name).c_str(), nullptr) != 0;
}

// The in-memory file is complete once written; durability comes from `persist`.
bool WebStorage::flush(std::string_view name) { return exists(name); }

Renamed WebStorage::rename(std::string_view from, std::string_view to) {
  if (!plain_file_name(from) || !plain_file_name(to)) return Renamed::failed;
  if (std::rename(path_of(from).c_str(), path_of(to).c_str()) != 0) return Renamed::failed;
  // The page's file system holds the new file now, whatever the store says.
  return tabrilo_web_storage_store(path_of(to).c_str(), path_of(from).c_str()) != 0
             ? Renamed::durable
             : Renamed::unsynced;
}

bool WebStorage::sync() { return tabrilo_web_storage_sync() != 0; }

bool WebStorage::remove(std::string_view name) {
  if (!plain_file_name(name)) return false;
  // A file that is already gone counts as removed, so removing twice succeeds.
  if (std::remove(path_of(name).c_str()) != 0 && errno != ENOENT) return false;
  tabrilo_web_storage_store(path_of(name).c_str(), nullptr);
  return true;
}

std::vector<std::string> WebStorage::names() const {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir_.c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // The directory listing also yields "." and ".." and may hold subfolders, so an entry has to
    // pass both tests to be listed.
    if (plain_file_name(name) && exists(name)) out.push_back(std::move(name));
  }
  ::closedir(d);
  return out;
}

bool WebStorage::persist() { return tabrilo_web_storage_sync() != 0; }

}  // namespace tabrilo
