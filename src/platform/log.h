// log.h — the debug log: one line per entry, exactly as a component wrote it. Errors the engine
// reports go to the same stream, beginning with "error: ".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace flick {

// `text` made one line for an error line: line feeds, carriage returns and the other control
// characters are written as escapes (\n, \r, \t, \xNN), so that a name taken from a file cannot
// break the log's one-entry-per-line form.
std::string one_line(std::string_view text);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write_line(std::string_view line) = 0;
};

class Log {
 public:
  void info(std::string_view text);
  void error(std::string_view text);  // writes "error: " + one_line(text)
  void add_sink(LogSink* sink) { sinks_.push_back(sink); }
  // A line goes to the sinks and is not kept: a log that lasts as long as the process never grows.
  void remove_sink(LogSink* sink);

 private:
  void write(std::string_view line);
  std::vector<LogSink*> sinks_;
};

// Writes each line to standard output.
class StdoutLogSink : public LogSink {
 public:
  void write_line(std::string_view line) override;
};

}  // namespace flick
