/*
 * Splits label text into coloured runs in one pass from left to right. Open colours sit on a stack
 * and plain characters gather in a buffer; a code flushes that buffer before it changes the stack.
 * Stripping runs the same parser and joins the texts.
 */
#include "platform/ui/ui_markup.h"

namespace flick {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "[RRGGBB]" at `at`: the colour, or nothing when the bracket is not a colour code.
std::optional<Color> colour_code_at(std::string_view text, std::size_t at) {
  // The length test comes first because it keeps text[at + 7] in range.
  if (at + 8 > text.size() || text[at] != '[' || text[at + 7] != ']') return std::nullopt;
  int bytes[3];
  for (int i = 0; i < 3; ++i) {
    int hi = hex_value(text[at + 1 + 2 * i]), lo = hex_value(text[at + 2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Two digits make one byte: "6F" gives 6 * 16 + 15 = 111.
    bytes[i] = hi * 16 + lo;
  }
  return Color{bytes[0] / 255.f, bytes[1] / 255.f, bytes[2] / 255.f, 1};
}

bool end_code_at(std::string_view text, std::size_t at) { return text.substr(at, 3) == "[-]"; }

}  // namespace

std::vector<MarkupRun> parse_markup(std::string_view text) {
  std::vector<MarkupRun> runs;
  std::vector<Color> open;  // colours started and not yet ended, innermost last
  std::string pending;
  auto current = [&]() -> std::optional<Color> {
    if (open.empty()) return std::nullopt;
    return open.back();
  };
  auto flush = [&] {
    if (pending.empty()) return;
    // Joins text split by a code that changed nothing: "a[-]b" flushes twice without a colour and
    // gives one run, "ab".
    if (!runs.empty() && runs.back().color == current())
      runs.back().text += pending;
    else
      runs.push_back({pending, current()});
    pending.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      if (auto c = colour_code_at(text, i)) {
        // Flushed before the push, so the text gathered so far keeps the outer colour.
        flush();
        open.push_back(*c);
        i += 8;
        continue;
      }
      if (end_code_at(text, i)) {
        flush();
        if (!open.empty()) open.pop_back();
        i += 3;
        continue;
      }
    }
    pending += text[i++];
  }
  flush();
  return runs;
}

std::string strip_markup(std::string_view text) {
  std::string out;
  for (const MarkupRun& r : parse_markup(text)) out += r.text;
  return out;
}

}  // namespace flick
