/*
 * Passes each line to the registered sinks in the order they were added. Error text is escaped to
 * a single line first, while info text goes through unchanged.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace flick {

void Log::info(std::string_view text) { write(text); }

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7f) {
      const char* hex = "0123456789abcdef";
      out += "\\x";
      // The high four bits, then the low four: byte 0x1b becomes \x1b. Bytes from 0x80 up are
      // copied as they are, so UTF-8 text survives.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

void Log::error(std::string_view text) { write("error: " + one_line(text)); }

// Erases every equal pointer, so a sink added twice goes in one call; the sink itself is not
// deleted.
void Log::remove_sink(LogSink* sink) { std::erase(sinks_, sink); }

void Log::write(std::string_view line) {
  for (LogSink* s : sinks_) s->write_line(line);
}

void StdoutLogSink::write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace flick
