/*
 * Saves an entry's bytes under the first free numbered name in the store's folder. A name already
 * taken is either accepted as the finished copy, when its bytes match, or skipped. Any failure
 * other than a taken name ends the search.
 */
#include "platform/store/damaged_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace flick {

namespace {

constexpr int kMostCopies = 1000;

bool same_bytes(const std::filesystem::path& file, std::string_view value) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened counts as different, so its number is passed over.
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str() == value;
}

// Writes a new file (never an existing one) and flushes it and its folder to the device.
bool write_new_file(const std::filesystem::path& file, std::string_view value, std::string& reason, bool& exists) {
  exists = false;
  // O_EXCL makes the open fail if the file appeared after the caller's existence check, so nothing
  // is overwritten; 0600 limits access to the owner.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    exists = errno == EEXIST;
    reason = file.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < value.size()) {
    // A write may take only part of the bytes, so the loop resumes at the offset reached, and an
    // interrupted call is simply repeated.
    const ssize_t n = ::write(fd, value.data() + written, value.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = file.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    reason = file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  ::close(fd);
  // Flushing the file does not cover its name in the folder, so the folder is flushed as well.
  const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

std::optional<std::string> keep_damaged_entry(const PrefStore& store, std::string_view name, std::string_view value,
                                              std::string* error) {
  const std::string folder = store.location();
  if (folder.empty()) {
    if (error) *error = "the preference store has no folder on the device";
    return std::nullopt;
  }
  std::string reason;
  for (int n = 1; n <= kMostCopies; ++n) {
    const std::filesystem::path file =
        std::filesystem::path(folder) / (std::string(name) + "-unreadable-" + std::to_string(n) + ".txt");
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      // If copy 1 holds other bytes and copy 2 holds these, the path of copy 2 is returned and
      // nothing is written.
      if (same_bytes(file, value)) return file.string();
      continue;
    }
    bool exists = false;
    if (write_new_file(file, value, reason, exists)) return file.string();
    if (!exists) break;
  }
  // The reason is still empty when the existence check found all 1000 names taken and no write was
  // tried.
  if (error) *error = reason.empty() ? "every copy file name is taken" : reason;
  return std::nullopt;
}

}  // namespace flick
