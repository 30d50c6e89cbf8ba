#include "localisation/MADUtils.h"

#include <algorithm>
#include <limits>

namespace flick {

namespace {

// White space around a number: tab, line feed, vertical tab, form feed, carriage return, blank.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void split_fields(std::string_view line, std::vector<std::string>& out) {
  out.clear();
  std::size_t begin = 0;
  for (;;) {
    std::size_t comma = line.find(',', begin);
    if (comma == std::string_view::npos) {
      out.emplace_back(line.substr(begin));
      return;
    }
    out.emplace_back(line.substr(begin, comma - begin));
    begin = comma + 1;
  }
}

// A field as it is shown in an error line: in quotes, control characters written as escapes and
// long fields shortened, so that one bad cell stays one readable log line.
std::string quoted(std::string_view field) {
  constexpr std::size_t kShown = 40;
  std::size_t shown = std::min(field.size(), kShown);
  // Cut between whole characters; a run of stray continuation bytes has no such place and is cut as it is.
  std::size_t cut = shown;
  while (cut > 0 && cut < field.size() && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80) --cut;
  if (cut > 0) shown = cut;
  std::string out = "\"";
  for (std::size_t i = 0; i < shown; ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7f) {
      const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown < field.size()) out += "...";
  return out + "\"";
}

}  // namespace

void MADUtils::CSVLoad(const TextAsset& csvFile, const AddDictionary& addDictionary) {
  if (!csvFile) throw TableLoadError(0, "no text asset is set");
  if (csvFile->text.empty()) throw TableLoadError(1, "the file is empty (a table begins with its header line)");
  CSVLoad_Text(csvFile->text, addDictionary);
}

void MADUtils::CSVLoad_Text(std::string_view csvFile, const AddDictionary& addDictionary) {
  std::size_t header_end = csvFile.find('\n');
  if (header_end == std::string_view::npos) {
    // A header and nothing else; but a text whose lines end in carriage returns only would read
    // as one header line and load nothing without a word.
    if (csvFile.find('\r') != std::string_view::npos)
      throw TableLoadError(1, "the lines end in carriage returns only (a table's lines end in line feeds)");
    return;
  }
  std::vector<std::string> fields;
  std::size_t begin = header_end + 1;
  int line_number = 2;
  for (;;) {
    std::size_t end = csvFile.find('\n', begin);
    if (end == std::string_view::npos && begin == csvFile.size()) return;  // a final line feed ends the file
    std::string_view line = csvFile.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    split_fields(line, fields);
    try {
      addDictionary(fields);
    } catch (const TableRowError& e) {
      throw TableLoadError(line_number, e.what());
    }
    if (end == std::string_view::npos) return;
    begin = end + 1;
    ++line_number;
  }
}

std::int32_t MADUtils::ParseInt(std::string_view field, std::string_view what) {
  std::string_view s = field;
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  auto fail = [&](const char* why) { throw TableRowError(std::string(what) + " " + quoted(field) + " " + why); };
  if (s.empty()) fail("is not a decimal integer");
  // The magnitude is capped just past the largest value, so that long digit runs cannot overflow.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (char c : s) {
    if (c < '0' || c > '9') fail("is not a decimal integer");
    if (magnitude <= kMax + 1) magnitude = magnitude * 10 + (c - '0');
  }
  std::int64_t result = negative ? -magnitude : magnitude;
  if (result < kMin || result > kMax) fail("lies outside the 32-bit range");
  return static_cast<std::int32_t>(result);
}

}  // namespace flick
