#include "platform/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace flick {

namespace fs = std::filesystem;

std::string home_directory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

namespace {
std::string xdg_dir(const char* variable, const char* fallback_below_home) {
  const char* base = std::getenv(variable);
  if (base != nullptr && fs::path(base).is_absolute()) return (fs::path(base) / "flickgame").string();
  const std::string home = home_directory();
  if (home.empty()) return {};
  return (fs::path(home) / fallback_below_home / "flickgame").string();
}
}  // namespace

std::string user_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
std::string user_state_dir() { return xdg_dir("XDG_STATE_HOME", ".local/state"); }

}  // namespace flick
