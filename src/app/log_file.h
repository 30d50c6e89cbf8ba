// log_file.h — the player's log file. A game played in a window writes its debug log to standard
// output and to $XDG_STATE_HOME/flickgame/flickgame.log (else ~/.local/state/flickgame/flickgame.log),
// from the first line of its start-up; the log of the run before is kept beside it as
// flickgame.log.old. Tool runs — a --screenshot, or a window on a throwaway store (--prefs
// :memory:), as the screens script and the tests run it — and headless runs write no file: their
// log is their standard output, and the player's log stays as the player's last run left it.
#pragma once

#include <cstdio>
#include <string>

#include "app/options.h"
#include "platform/core/log.h"

namespace flick {

// Whether this run writes the player's log file.
bool writes_player_log(const Options& options);
// The player's log file; "" without a home folder.
std::string player_log_path();

// Every line to each of two sinks.
class TeeLogSink : public LogSink {
 public:
  TeeLogSink(LogSink& first, LogSink& second) : first_(first), second_(second) {}
  void write_line(std::string_view line) override {
    first_.write_line(line);
    second_.write_line(line);
  }

 private:
  LogSink& first_;
  LogSink& second_;
};

class LogFile : public LogSink {
 public:
  // Moves a log at `path` to `path`.old and starts `path` afresh, open to the user alone (0600, in
  // folders made 0700). When that fails, is_open() is false and error() says why.
  explicit LogFile(const std::string& path);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }
  // Each line is handed to the file at once, so a crash loses nothing written before it.
  void write_line(std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace flick
