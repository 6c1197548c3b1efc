#include "platform/native/native_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tabrilo {

std::string choose_data_dir(std::string_view tabrilo_data_dir, std::string_view xdg_data_home,
                            std::string_view home) {
  if (!tabrilo_data_dir.empty()) return std::string(tabrilo_data_dir);
  if (!xdg_data_home.empty()) return std::string(xdg_data_home) + "/tabrilo";
  if (!home.empty()) return std::string(home) + "/.local/share/tabrilo";
  return ".tabrilo";
}

namespace {

bool fsync_path(const std::string& path, int flags, bool data_only = false) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = (data_only ? ::fdatasync(fd) : ::fsync(fd)) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

std::string NativeStorage::path_of(std::string_view name) const {
  return dir_ + "/" + std::string(name);
}

bool NativeStorage::exists(std::string_view name) const {
  if (!plain_file_name(name)) return false;
  struct stat st;
  return ::stat(path_of(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> NativeStorage::read(std::string_view name) const {
  if (!exists(name)) return std::nullopt;
  int fd = ::open(path_of(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Room for the size the file has and one byte more, so that one read takes it all
  // and the next finds the end; a file that grew meanwhile is read on to its end.
  struct stat st;
  std::string bytes(::fstat(fd, &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) + 1 : 4096,
                    '\0');
  std::size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == bytes.size()) bytes.resize(2 * bytes.size());
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    got += std::size_t(n);
  }
  bytes.resize(got);
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

bool NativeStorage::write(std::string_view name, std::string_view bytes) {
  if (!plain_file_name(name)) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  std::FILE* f = std::fopen(path_of(name).c_str(), "wb");
  if (!f) return false;
  // A full disk takes part of the bytes before it refuses the rest.
  bool full = fails(DiskStep::write);
  std::size_t size = full ? bytes.size() / 2 : bytes.size();
  bool ok = std::fwrite(bytes.data(), 1, size, f) == size && !full;
  ok = std::fclose(f) == 0 && ok;
  return ok && !fails(DiskStep::flush);
}

bool NativeStorage::write_at(std::string_view name, std::size_t offset, std::string_view bytes) {
  if (!plain_file_name(name)) return false;
  int fd = ::open(path_of(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool full = fails(DiskStep::write);
  const std::size_t size = full ? bytes.size() / 2 : bytes.size();
  bool ok = !full;
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  return ok && !fails(DiskStep::flush);
}

bool NativeStorage::flush(std::string_view name) {
  if (!plain_file_name(name) || fails(DiskStep::fsync)) return false;
  // The bytes and the size that reading them needs; a write into room the file already
  // has changes no size, so nothing else waits for the disk.
  return fsync_path(path_of(name), O_RDONLY, true);
}

Renamed NativeStorage::rename(std::string_view from, std::string_view to) {
  if (!plain_file_name(from) || !plain_file_name(to) || fails(DiskStep::rename))
    return Renamed::failed;
  if (std::rename(path_of(from).c_str(), path_of(to).c_str()) != 0) return Renamed::failed;
  // The rename is durable only once the directory entry itself reaches the disk.
  return sync() ? Renamed::durable : Renamed::unsynced;
}

bool NativeStorage::sync() {
  if (fails(DiskStep::sync)) return false;
  return fsync_path(dir_, O_RDONLY | O_DIRECTORY);
}

bool NativeStorage::remove(std::string_view name) {
  if (!plain_file_name(name)) return false;
  return ::unlink(path_of(name).c_str()) == 0 || errno == ENOENT;
}

std::vector<std::string> NativeStorage::names() const {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir_.c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (plain_file_name(name) && exists(name)) out.push_back(std::move(name));
  }
  ::closedir(d);
  return out;
}

}  // namespace tabrilo
