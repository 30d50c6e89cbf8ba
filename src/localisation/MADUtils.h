// MADUtils.h — the reader of the game's two comma-separated tables (language and characters).
//
// The format is the game's own and has no quoting:
//   - the text is cut at every line feed and nothing else, so a carriage return before a line
//     feed stays at the end of that line's last field;
//   - the first piece is a header and is skipped; every later piece is a data line, except the
//     empty piece after a final line feed: that line feed ends the file (a second one before it
//     makes an empty data line);
//   - a text with carriage returns but no line feed is refused (line 1), and so is an empty file
//     (CSVLoad: a table begins with its header line);
//   - a data line is cut at every comma; empty fields stay in place and nothing is trimmed.
// A row callback that meets a bad line throws TableRowError; the reader stops there and throws
// TableLoadError with the line's number, so that the rows before it stay and the rest is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/assets.h"

namespace flick {

// Thrown by a row callback: what is wrong with the line it was given.
class TableRowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by the reader when a row callback failed: the 1-based line number in the text (the
// header is line 1) and what was wrong.
class TableLoadError : public std::runtime_error {
 public:
  TableLoadError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

class MADUtils {
 public:
  // Receives the fields of one data line.
  using AddDictionary = std::function<void(const std::vector<std::string>&)>;

  // Calls `addDictionary` once per data line of the asset's text, in line order. A null asset is
  // a TableLoadError at line 0.
  static void CSVLoad(const TextAsset& csvFile, const AddDictionary& addDictionary);
  // The same on a string.
  static void CSVLoad_Text(std::string_view csvFile, const AddDictionary& addDictionary);

  // Reads a key or integer field: a signed 32-bit decimal integer with optional white space
  // around it and an optional leading sign. Throws TableRowError naming `what` otherwise.
  static std::int32_t ParseInt(std::string_view field, std::string_view what);
};

}  // namespace flick
