/*
 * Hands each log line to the registered sinks in turn, and makes text fit for one line by escaping
 * its control characters. Error lines are escaped on the way; info lines go out as given, so a
 * newline in them reaches the sinks.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace flick {

void Log::info(std::string_view text) { write(text); }

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Byte 0x1b becomes \x1b. A newline becomes \n with kShort and \x0a otherwise.
void append_escape(std::string& out, unsigned char c, Escapes escapes) {
  if (escapes == Escapes::kShort && (c == '\n' || c == '\r' || c == '\t')) {
    out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string one_line(std::string_view text, Escapes escapes) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_control(c))
      append_escape(out, c, escapes);
    else
      out += ch;
  }
  return out;
}

std::string quoted_text(std::string_view text, std::size_t most) {
  std::string out = "\"";
  std::string piece;
  std::size_t i = 0;
  while (i < text.size()) {
    // One piece: an escape, or a character with the continuation bytes that follow its lead byte.
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    piece.clear();
    if (is_control(c)) {
      append_escape(piece, c, Escapes::kShort);
    } else {
      // A lead byte takes up to three continuation bytes with it, so the cut never splits a
      // well-formed character. A stray continuation byte is a piece of its own.
      if (c >= 0xC0)
        while (length < 4 && i + length < text.size() && is_continuation(static_cast<unsigned char>(text[i + length])))
          ++length;
      piece.assign(text.substr(i, length));
    }
    // The opening quote is not counted, and a piece goes in whole or not at all. With `most` 3,
    // "ab" and a newline give "ab"... because the two-character escape would make 4.
    if (out.size() - 1 + piece.size() > most) break;
    out += piece;
    i += length;
  }
  if (i < text.size()) out += "...";
  return out + "\"";
}

void Log::error(std::string_view text) { write("error: " + one_line(text)); }

void Log::remove_sink(LogSink* sink) { std::erase(sinks_, sink); }

void Log::write(std::string_view line) {
  // A sink must not remove itself from within write_line, since that would change the list during
  // this loop.
  for (LogSink* s : sinks_) s->write_line(line);
}

void StdoutLogSink::write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace flick
