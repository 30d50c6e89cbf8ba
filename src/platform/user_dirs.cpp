/*
 * Works out the game's per-user and system directories, and creates missing directories and files
 * with owner-only access. The three user paths share one lookup: an absolute XDG variable, else a
 * folder below the home directory, else an empty string. Looking up a path creates nothing on
 * disk.
 */
#include "platform/user_dirs.h"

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
  // A missing entry also returns 0, with found left null. pw_dir points into buffer, so the
  // returned string must copy it.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

namespace {
std::string xdg_dir(const char* variable, const char* fallback_below_home) {
  const char* base = std::getenv(variable);
  // A relative value is ignored; /srv/d gives /srv/d/flickgame.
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
  // mkdir makes one level, so parents come first; the root, its own parent, ends the recursion.
  if (path.has_parent_path() && path.parent_path() != path && !make_private_dirs(path.parent_path().string(), error))
    return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create " + dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool make_private_file(const std::string& file, std::string* error) {
  const fs::path path(file);
  if (path.has_parent_path() && !make_private_dirs(path.parent_path().string(), error)) return false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = file + ": " + std::strerror(errno);
    return false;
  }
  // The mode given to open applies only to a new file, so an existing one is narrowed here, its
  // contents kept.
  const bool narrowed = ::fchmod(fd, 0600) == 0;
  // Saved because close may overwrite errno.
  const int saved = errno;
  ::close(fd);
  if (!narrowed) {
    if (error) *error = file + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

}  // namespace flick
