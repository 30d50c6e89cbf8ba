// TableRows.h — the rows of the language table and the character table, and how one data line
// becomes one row.
//
// Language line: KEY,EN,KO,JP,CN,LANG5,LANG6,LANG7,LANG8,LANG9,LANG10 (11 fields at least).
// Character line: KEY,NAME,NAME_INT,RARE,BUY_TYPE,BUY_PRICE,SP_INDEX,SP_VALUE,ETC (9 at least).
// Fields past those are ignored. Texts are taken exactly as they stand; keys and integers are
// read by MADUtils::ParseInt. Keys are unique within a table.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace flick {

struct RefLanguage {
  std::string EN, KO, JP, CN, LANG5, LANG6, LANG7, LANG8, LANG9, LANG10;

  // The text of a language index 0 to 9 (0 English, 1 Korean, ... 9 Russian).
  const std::string& column(int language) const;
};

struct RefCharacter {
  std::string NAME;
  std::int32_t NAME_INT = 0;
  std::int32_t RARE = 0;
  std::int32_t BUY_TYPE = 0;
  std::int32_t BUY_PRICE = 0;
  std::int32_t SP_INDEX = 0;
  std::int32_t SP_VALUE = 0;
  std::string ETC;
};

using RefLanguageTable = std::unordered_map<std::int32_t, RefLanguage>;
using RefCharacterTable = std::unordered_map<std::int32_t, RefCharacter>;

inline constexpr std::size_t kLanguageLineFields = 11;
inline constexpr std::size_t kCharacterLineFields = 9;

// Adds the row of one data line; throws TableRowError for a bad line (the table is unchanged).
void AddRefLanguage(RefLanguageTable& table, const std::vector<std::string>& str);
void AddRefCharacter(RefCharacterTable& table, const std::vector<std::string>& str);

}  // namespace flick
