// log_file.h — the player's log file. A game in a window writes its debug log to standard output
// and to $XDG_STATE_HOME/flickgame/flickgame.log (else ~/.local/state/flickgame/flickgame.log),
// rewritten at each start, from the first line of its start-up; a headless run writes no file.
#pragma once

#include <cstdio>
#include <string>

#include "app/options.h"
#include "platform/log.h"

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
  // Starts `path` afresh, open to the user alone (0600, in folders made 0700); is_open() is false
  // when it cannot be opened.
  explicit LogFile(const std::string& path);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // Each line is handed to the file at once, so a crash loses nothing written before it.
  void write_line(std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace flick
