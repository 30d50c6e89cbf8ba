#include "app/log_file.h"

#include "platform/user_dirs.h"

namespace flick {

bool writes_player_log(const Options& o) { return !o.headless; }

std::string player_log_path() {
  const std::string dir = user_state_dir();
  return (dir.empty() ? std::string(".") : dir) + "/flickgame.log";
}

LogFile::LogFile(const std::string& path) {
  make_private_file(path, nullptr);  // the log is the user's alone (0600, in a 0700 folder)
  file_ = std::fopen(path.c_str(), "wb");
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
