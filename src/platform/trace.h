// trace.h — a machine-readable record of what happened in which frame: one event per line,
// "FRAME TIME EVENT ARGS". Tools and scenario tests read it.
#pragma once

#include <string>
#include <string_view>

namespace flick {

// Text from outside the game (an address a server sent) as one trace argument: control bytes
// are written as \xNN, so the event stays on its line.
inline std::string trace_safe(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

class Trace {
 public:
  virtual ~Trace() = default;
  virtual void event(std::string_view name, std::string_view args) = 0;
};

}  // namespace flick
