#include "localisation/MADUtils.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"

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

// A field is shown in an error line quoted, escaped and cut after this many bytes, so that one
// bad cell stays one readable log line.
constexpr std::size_t kShownFieldBytes = 40;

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
  auto fail = [&](const char* why) {
    throw TableRowError(std::string(what) + " " + quoted_text(field, kShownFieldBytes) + " " + why);
  };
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
