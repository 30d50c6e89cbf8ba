/*
 * Decides whether a run keeps a player log, names its path and writes it. The constructor prepares
 * the folder, moves the old log aside and creates a new file; a failure at any step leaves file_
 * null and the reason in error_.
 */
#include "app/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/system/user_dirs.h"

namespace flick {

bool writes_player_log(const Options& o) { return !o.headless && o.screenshot.empty() && o.prefs != ":memory:"; }

std::string player_log_path() {
  const std::string dir = user_state_dir();
  return dir.empty() ? std::string() : dir + "/flickgame.log";
}

LogFile::LogFile(const std::string& path) {
  auto fail = [&](const std::string& why) { error_ = path + ": " + why; };
  if (path.empty()) {
    error_ = "no home folder to keep it in";
    return;
  }
  std::string folder_error;
  const std::filesystem::path p(path);
  if (p.has_parent_path() && !make_private_dirs(p.parent_path().string(), &folder_error)) {
    error_ = folder_error;
    return;
  }
  // The last run's log is kept; a link at the path is moved, never followed.
  if (::rename(path.c_str(), (path + ".old").c_str()) != 0 && errno != ENOENT) {
    fail(std::string("cannot keep the last log as .old: ") + std::strerror(errno));
    return;
  }
  // O_EXCL makes the open fail if anything has appeared at the path since the rename.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    fail(std::strerror(errno));
    return;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    // The reason is read before close(), which may change errno.
    fail(std::strerror(errno));
    ::close(fd);
  }
}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

void LogFile::write_line(std::string_view line) {
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace flick
