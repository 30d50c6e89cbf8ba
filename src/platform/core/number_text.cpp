/*
 * Writes numbers as text and reads them back, leaving the rounding to snprintf, strtof and strtod.
 * The writers compose the whole text locally, and put() copies it out only if it fits. On the
 * reading side, parse() scans the characters itself and passes on just the part it accepted;
 * parse_decimal() checks its stricter grammar first and then uses that same reader.
 */
#include "platform/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace flick {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits from `i` on; how many.
std::size_t digits(std::string_view text, std::size_t& i) {
  std::size_t from = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i - from;
}

// All or nothing: a text that does not fit leaves the buffer untouched. No terminating zero is
// written, so the caller must use the returned end.
std::to_chars_result put(char* first, char* last, const char* text, std::size_t size) {
  if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
  std::memcpy(first, text, size);
  return {first + size, std::errc()};
}

// The unnamed pointer only selects the overload. Floats go through strtof because reading a double
// and narrowing it would round twice.
float parse_as(const char* text, float*) { return std::strtof(text, nullptr); }
double parse_as(const char* text, double*) { return std::strtod(text, nullptr); }

// The decimal digits (no trailing zeros) and the power of ten of the first of them of the
// shortest decimal that reads back as `value` (finite, above 0); of several such, the nearest.
template <class T>
void shortest_digits(T value, std::string& digits, int& exponent) {
  char buf[48];
  // Each extra digit keeps every value that read back at one digit fewer: the least is found by halving.
  int low = 1, high = std::numeric_limits<T>::max_digits10;
  // `high` needs no test of its own at the start, since max_digits10 digits read back for every
  // value. For 0.1f the probes are 5, 3, 2 and 1 digits, all succeed, and "1e-01" is left.
  while (low < high) {
    const int mid = (low + high) / 2;
    std::snprintf(buf, sizeof buf, "%.*e", mid - 1, static_cast<double>(value));
    if (parse_as(buf, static_cast<T*>(nullptr)) == value)
      high = mid;
    else
      low = mid + 1;
  }
  // Printed again because the last probe in `buf` may be one that failed to read back.
  std::snprintf(buf, sizeof buf, "%.*e", low - 1, static_cast<double>(value));
  const char* e = std::strchr(buf, 'e');
  digits.clear();
  for (const char* p = buf; p < e; ++p)
    if (*p != '.') digits.push_back(*p);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = std::atoi(e + 1);
}

template <class T>
std::to_chars_result shortest(char* first, char* last, T value) {
  if (std::isnan(value)) return std::signbit(value) ? put(first, last, "-nan", 4) : put(first, last, "nan", 3);
  if (std::isinf(value)) return value < 0 ? put(first, last, "-inf", 4) : put(first, last, "inf", 3);
  // Minus zero equals 0, so only the sign bit tells them apart. Zero must leave here, as
  // shortest_digits() needs a value above 0.
  if (value == 0) return std::signbit(value) ? put(first, last, "-0", 2) : put(first, last, "0", 1);

  std::string out = value < 0 ? "-" : "";
  const T magnitude = std::fabs(value);
  std::string digits;
  int exponent = 0;
  shortest_digits(magnitude, digits, exponent);
  const int n = static_cast<int>(digits.size());

  // Both sizes leave out the minus sign, which would add one to each. For 0.00012 the digits are
  // "12" and the exponent -4: fixed takes 2 + 3 + 2 = 7 and "1.2e-04" also 7, so fixed wins the
  // tie. For 0.000012 fixed takes 8 and "1.2e-05" is written.
  const int exponent_digits = std::abs(exponent) >= 100 ? 3 : 2;
  const int scientific_size = n + (n > 1 ? 1 : 0) + 2 + exponent_digits;
  int fixed_size = 0;
  if (exponent >= n - 1)
    fixed_size = exponent + 1;  // a whole number
  else if (exponent >= 0)
    fixed_size = n + 1;
  else
    fixed_size = 2 + (-exponent - 1) + n;

  if (fixed_size <= scientific_size) {
    if (exponent >= n - 1) {
      // A whole number is written exactly: of the texts this long that read back, the nearest.
      char buf[48];
      // Padding the digits with zeros would not be exact: the float 1073741824 has the shortest
      // digits "10737418", yet all ten true digits are written.
      std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(magnitude));
      out += buf;
    } else if (exponent >= 0) {
      out += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
      out += '.';
      out += digits.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out += digits.substr(1);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "e%c%0*d", exponent < 0 ? '-' : '+', exponent_digits, std::abs(exponent));
    out += buf;
  }
  return put(first, last, out.data(), out.size());
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with `word` in any case.
bool starts_with_word(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || lower(*p) != *word) return false;
  return true;
}

template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;

  if (starts_with_word(p, last, "inf")) {
    // "infinite" matches just the short word, so reading stops after three characters.
    p += starts_with_word(p, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc()};
  }
  if (starts_with_word(p, last, "nan")) {
    p += 3;
    // Without a closing parenthesis the number ends right after "nan", and the "(" is left to the
    // caller.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (is_digit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
    return {p, std::errc()};
  }

  const char* start = p;
  // `nonzero` looks at the digits before the exponent, to tell a true zero such as "0.000" from
  // "1e-400", which strtod turns into 0 and which is reported as out of range.
  bool any_digit = false, nonzero = false;
  for (; p != last && is_digit(*p); ++p) {
    any_digit = true;
    nonzero = nonzero || *p != '0';
  }
  if (p != last && *p == '.') {
    ++p;
    for (; p != last && is_digit(*p); ++p) {
      any_digit = true;
      nonzero = nonzero || *p != '0';
    }
  }
  if (!any_digit) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    // `q` looks ahead and `p` follows only once an exponent digit is found, so "5em" reads as 5
    // and stops at the "e".
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && is_digit(*q)) {
      while (q != last && is_digit(*q)) ++q;
      p = q;
    }
  }

  // The copy supplies the terminating zero strtod needs and confines it to the scanned characters:
  // "0x5" reads as 0 and stops at the "x", never as hexadecimal.
  const std::string text = (negative ? "-" : "") + std::string(start, p);
  const T v = parse_as(text.c_str(), static_cast<T*>(nullptr));
  if (std::isinf(v) || (v == 0 && nonzero)) return {p, std::errc::result_out_of_range};
  value = v;
  return {p, std::errc()};
}

}  // namespace

std::to_chars_result shortest_to_chars(char* first, char* last, float value) { return shortest(first, last, value); }
std::to_chars_result shortest_to_chars(char* first, char* last, double value) { return shortest(first, last, value); }

std::to_chars_result general_to_chars(char* first, char* last, double value, int precision) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
  return put(first, last, buf, static_cast<std::size_t>(n));
}

std::from_chars_result number_from_chars(const char* first, const char* last, float& value) {
  return parse(first, last, value);
}
std::from_chars_result number_from_chars(const char* first, const char* last, double& value) {
  return parse(first, last, value);
}

// Words fail here for lack of digits, before the more lenient reader sees them. Skipping a "+"
// cannot let a second sign through: in "+-5" no digit follows the first sign.
std::optional<double> parse_decimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t number = !text.empty() && text[0] == '+' ? 1 : 0;  // from_chars takes no "+"
  std::size_t whole = digits(text, i), fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = digits(text, i);
  }
  if (whole + fraction == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Stricter than number_from_chars(), which would read "1e" as 1 and stop.
    if (digits(text, i) == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  auto [end, ec] = number_from_chars(text.data() + number, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parse_whole(std::string_view text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  // The whole text must be digits after an optional "-", so "+5" and "-" are refused. Overflow is
  // left to from_chars: 9223372036854775808 gives nullopt.
  if (digits(text, i) == 0 || i != text.size()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace flick
