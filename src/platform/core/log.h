// log.h — the debug log: one line per entry, exactly as a component wrote it. Errors the engine
// reports go to the same stream, beginning with "error: ".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace flick {

// How one_line() writes a control character: \n, \r and \t for those three and \xNN for the
// rest (kShort, the log's form), or \xNN for all (kHex, the trace's form for addresses).
enum class Escapes { kShort, kHex };

// `text` made one line for an error line: line feeds, carriage returns and the other control
// characters (below 0x20, and 0x7f) are written as escapes, so that a name taken from a file or
// the command line cannot break the log's one-entry-per-line form. This is the game's only
// escaper of control characters.
std::string one_line(std::string_view text, Escapes escapes = Escapes::kShort);

// Text from outside the game quoted in an error line: in double quotes, escaped as one_line()
// does, and cut when the escaped text passes `most` bytes (between whole characters and whole
// escapes), "..." marking the cut: `"abc..."`. So one bad line or argument stays one readable line.
inline constexpr std::size_t kMostQuotedBytes = 200;
std::string quoted_text(std::string_view text, std::size_t most = kMostQuotedBytes);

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
