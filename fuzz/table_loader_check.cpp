/*
 * Loads the bytes into a table while a simple second reading of the same text runs alongside, then
 * writes the rows out and loads them once more. During the load, each row's key is compared with
 * the plain reading, and a failure's line number with the count of rows added. The same steps run
 * for both table types through templates, which pick the matching `write` and `same` overloads. A
 * refused input is not a problem in itself: the rows before the failure still make the round trip.
 */
#include "table_loader_check.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "localisation/MADUtils.h"
#include "localisation/TableRows.h"

namespace flick::fuzz {

namespace {

// The key rule written plainly: blanks around, an optional sign, decimal digits, 32 bits.
std::optional<std::int32_t> plain_key(std::string_view line) {
  std::string field(line.substr(0, line.find(',')));
  const char* blanks = " \t\n\v\f\r";
  std::size_t a = field.find_first_not_of(blanks);
  if (a == std::string::npos) return std::nullopt;
  std::size_t b = field.find_last_not_of(blanks);
  std::string core = field.substr(a, b - a + 1);
  // Skips one sign, so " +7 ,x" reads as 7, while a sign alone has no digits left and is rejected.
  std::size_t digits = (core[0] == '+' || core[0] == '-') ? 1 : 0;
  if (digits == core.size() || core.find_first_not_of("0123456789", digits) != std::string::npos) return std::nullopt;
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
  // reject a good key.
  errno = 0;
  long long v = std::strtoll(core.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// The text's lines, cut at line feeds only; a final line feed ends the text.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = text.find('\n', begin);
    // "a\nb\n" gives "a" and "b", without an empty third line. The `begin > 0` test keeps empty
    // text as one empty line.
    if (end == std::string_view::npos && begin == text.size() && begin > 0) return lines;
    lines.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) return lines;
    begin = end + 1;
  }
}

// Returns the broken property, or "" if there is none. A load failure is reported apart from that,
// through `failed_line`, which stays 0 when the whole text loads.
template <class Table, class Add>
std::string load(std::string_view text, Table& table, int& failed_line, Add add) {
  failed_line = 0;
  const std::vector<std::string_view> text_lines = lines_of(text);
  // Counts data rows. The header is text_lines[0], so the first row, counted as 1, is compared
  // with text_lines[1].
  std::size_t lines = 0;
  std::string problem;
  try {
    MADUtils::CSVLoad_Text(text, [&](const std::vector<std::string>& fields) {
      ++lines;
      std::size_t before = table.size();
      // Must come before the lookup below, which would otherwise read past the end of the vector.
      if (lines >= text_lines.size()) {
        problem = "more data lines than the text has lines";
        throw TableRowError(problem);
      }
      std::optional<std::int32_t> key = plain_key(text_lines[lines]);
      try {
        add(table, fields);
      } catch (const TableRowError&) {
        // The exception is passed on either way, so that the loader still sees the row fail.
        if (table.size() != before) problem = "a failed line changed the table";
        throw;
      }
      if (!key)
        problem = "a key the plain reading rejects was accepted";
      else if (!table.count(*key))
        problem = "the row was stored under another key";
    });
  } catch (const TableLoadError& e) {
    failed_line = e.line();
    const bool carriage_returns_only =
        text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos;
    if (carriage_returns_only) {
      if (e.line() != 1 || !table.empty()) problem = "a text of carriage returns only is not refused at line 1";
    } else if (e.line() != static_cast<int>(table.size()) + 2)
      problem = "the failure does not name the line after the last row";
  }
  return problem;
}

// Each row brings its own leading line feed, so an empty table is written as the header alone. The
// ten columns follow the key in header order.
std::string write(const RefLanguageTable& t) {
  std::string out = "KEY,EN,KO,JP,CN,LANG5,LANG6,LANG7,LANG8,LANG9,LANG10";
  for (const auto& [key, r] : t) {
    out += "\n" + std::to_string(key);
    for (int k = 0; k <= 9; ++k) out += "," + r.column(k);
  }
  return out;
}

// The fields must stay in the header's order, since they are written without names.
std::string write(const RefCharacterTable& t) {
  std::string out = "KEY,NAME,NAME_INT,RARE,BUY_TYPE,BUY_PRICE,SP_INDEX,SP_VALUE,ETC";
  for (const auto& [key, r] : t)
    out += "\n" + std::to_string(key) + "," + r.NAME + "," + std::to_string(r.NAME_INT) + "," + std::to_string(r.RARE) +
           "," + std::to_string(r.BUY_TYPE) + "," + std::to_string(r.BUY_PRICE) + "," + std::to_string(r.SP_INDEX) +
           "," + std::to_string(r.SP_VALUE) + "," + r.ETC;
  return out;
}

bool same(const RefLanguage& a, const RefLanguage& b) {
  for (int k = 0; k <= 9; ++k)
    if (a.column(k) != b.column(k)) return false;
  return true;
}
bool same(const RefCharacter& a, const RefCharacter& b) {
  return a.NAME == b.NAME && a.NAME_INT == b.NAME_INT && a.RARE == b.RARE && a.BUY_TYPE == b.BUY_TYPE &&
         a.BUY_PRICE == b.BUY_PRICE && a.SP_INDEX == b.SP_INDEX && a.SP_VALUE == b.SP_VALUE && a.ETC == b.ETC;
}

template <class Table, class Add>
std::string check(std::string_view bytes, const char* kind, Add add) {
  Table table;
  int failed_line = 0;
  std::string problem = load(bytes, table, failed_line, add);
  if (!problem.empty()) return std::string(kind) + ": " + problem;
  // Texts cannot hold the two separators, so the rows written back read the same.
  std::string again = write(table);
  Table reread;
  // `load` resets `failed_line` first, so a failure in the original bytes does not count against
  // this second pass.
  problem = load(again, reread, failed_line, add);
  if (!problem.empty() || failed_line != 0) return std::string(kind) + ": the rows written back do not load";
  // With equal sizes, finding each key of `table` in `reread` is enough to show that there are no
  // extra rows.
  if (reread.size() != table.size()) return std::string(kind) + ": the rows written back lost rows";
  for (const auto& [key, row] : table)
    if (!reread.count(key) || !same(reread.at(key), row)) return std::string(kind) + ": a row changed on the way back";
  return {};
}

}  // namespace

std::string check_table_bytes(std::string_view bytes) {
  std::string problem = check<RefLanguageTable>(bytes, "language table", AddRefLanguage);
  if (problem.empty()) problem = check<RefCharacterTable>(bytes, "character table", AddRefCharacter);
  return problem;
}

}  // namespace flick::fuzz
