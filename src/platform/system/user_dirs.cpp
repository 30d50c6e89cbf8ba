/*
 * Works out the game's folders from the environment and the password database, and creates or
 * narrows files and folders for the user alone. Files are checked and their modes changed through
 * an open descriptor, so a path that is swapped meanwhile does not redirect the change.
 * PrivateFile splits this into open() and a later narrow(), with the descriptor held between them
 * and closed by the destructor.
 */
#include "platform/system/user_dirs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace flick {

namespace fs = std::filesystem;

std::string home_directory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` null, so both are tested. pw_dir may point into
  // buffer, and the returned string copies it before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

namespace {
std::string xdg_dir(const char* variable, const char* fallback_below_home) {
  const char* base = std::getenv(variable);
  // With the variable at /data the result is /data/flickgame; unset, empty or relative, such as
  // share, it falls through to the home folder.
  if (base != nullptr && fs::path(base).is_absolute()) return (fs::path(base) / "flickgame").string();
  const std::string home = home_directory();
  if (home.empty()) return {};
  return (fs::path(home) / fallback_below_home / "flickgame").string();
}
}  // namespace

std::string user_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
std::string user_state_dir() { return xdg_dir("XDG_STATE_HOME", ".local/state"); }
std::string user_config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }

std::string system_config_dir() {
  const char* dir = std::getenv("FLICK_SYSTEM_CONFIG_DIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/etc/flickgame");
}

bool make_private_dirs(const std::string& dir, std::string* error) {
  if (dir.empty()) return true;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  const fs::path path(dir);
  // Parents come first: for /a/b/c with only /a present, the calls make /a/b and then /a/b/c. The
  // comparison ends the recursion at the root, which is its own parent.
  if (path.has_parent_path() && path.parent_path() != path && !make_private_dirs(path.parent_path().string(), error))
    return false;
  // EEXIST counts as success: another process may have made the folder since the check, and for a
  // path ending in a slash the recursive call has just made it.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create " + dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

namespace {

// Whether the open file is a regular file of this user.
bool own_regular_file(int fd, struct stat* st) {
  return ::fstat(fd, st) == 0 && S_ISREG(st->st_mode) && st->st_uid == ::geteuid();
}

std::string reason(const std::string& file, int error) {
  if (error == ELOOP) return file + ": is a symbolic link where the game keeps its own file";
  return file + ": " + std::strerror(error);
}

}  // namespace

bool make_private_file(const std::string& file, std::string* error) {
  const fs::path path(file);
  if (path.has_parent_path() && !make_private_dirs(path.parent_path().string(), error)) return false;
  // Non-blocking, so that a FIFO put there does not hold the game.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = reason(file, errno);
    return false;
  }
  struct stat st {};
  bool ok = own_regular_file(fd, &st);
  // Kept apart from errno, which close() may change; EPERM here stands for a failed ownership
  // check and picks the message below.
  int saved = ok ? 0 : EPERM;
  if (ok && (st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
    ok = false;
    saved = errno;
  }
  ::close(fd);
  if (!ok && error) *error = saved == EPERM ? file + ": not a regular file of this user" : reason(file, saved);
  return ok;
}

PrivateFile::~PrivateFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool PrivateFile::open(const std::string& file, bool no_follow, std::string* error) {
  const fs::path path(file);
  if (path.has_parent_path() && !make_private_dirs(path.parent_path().string(), error)) return false;
  path_ = file;
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0);
  // O_EXCL makes the file only where nothing is, a symbolic link included.
  fd_ = ::open(file.c_str(), flags | O_CREAT | O_EXCL, 0600);
  created_ = fd_ >= 0;
  if (created_) {
    if (::fchmod(fd_, 0600) != 0) {  // whatever the umask made of it
      if (error) *error = reason(file, errno);
      return false;
    }
    return true;
  }
  // errno is still that of the exclusive open, so no call that could change it may come in
  // between. An existing file keeps its mode until narrow().
  if (errno == EEXIST) fd_ = ::open(file.c_str(), flags);
  if (fd_ < 0) {
    if (error) *error = reason(file, errno);
    return false;
  }
  return true;
}

bool PrivateFile::narrow(std::string* error) {
  struct stat held {
  }, now{};
  if (fd_ < 0 || !own_regular_file(fd_, &held)) {
    if (error) *error = path_ + ": not a regular file of this user";
    return false;
  }
  // stat() follows links, so a link the user named still matches its file; device and inode
  // together tell whether the path leads to the held one.
  if (::stat(path_.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino) {
    if (error) *error = path_ + ": the file was replaced while it was opened";
    return false;
  }
  if ((held.st_mode & 07777) != 0600 && ::fchmod(fd_, 0600) != 0) {
    if (error) *error = reason(path_, errno);
    return false;
  }
  return true;
}

void narrow_if_own_file(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // Best effort: a failed fchmod() is not reported.
  if (own_regular_file(fd, &st) && (st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace flick
