/*
 * Parses a complete string into a number in two passes: a hand-written scan first holds the text
 * to the grammar, then std::from_chars converts it. The scan is needed because from_chars alone
 * accepts "inf" and "nan" and stops without an error at trailing text. A refusal comes back as
 * nullopt, with no partial value.
 */
#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace flick {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits from `i` on; how many.
std::size_t digits(std::string_view text, std::size_t& i) {
  std::size_t from = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i - from;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t number = !text.empty() && text[0] == '+' ? 1 : 0;  // from_chars takes no "+"
  std::size_t whole = digits(text, i), fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = digits(text, i);
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, while "-" and "." are
  // refused.
  if (whole + fraction == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits(text, i) == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data() + number, text.data() + text.size(), value);
  // "1e999" fits the grammar but not a double, so it is refused here.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parse_whole(std::string_view text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  if (digits(text, i) == 0 || i != text.size()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 9223372036854775808, one above the largest int64, passes the scan and is refused here.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace flick
