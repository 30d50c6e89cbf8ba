/*
 * Turns the split fields of a CSV line into a typed row and adds it to its table under the key in
 * field 0. Both Add functions read the key, check the field count, build the row and insert it
 * last. A failure along the way throws TableRowError and leaves the table as it was, and the
 * reader adds the line number.
 */
#include "localisation/TableRows.h"

#include "localisation/MADUtils.h"

namespace flick {

namespace {

std::int32_t read_key(const std::vector<std::string>& str) {
  // A split line always has at least one field, the empty line included.
  return MADUtils::ParseInt(str.empty() ? std::string() : str[0], "the key");
}

// Only too few fields are refused; extra ones are ignored.
void need_fields(const std::vector<std::string>& str, std::size_t count, const char* kind) {
  if (str.size() < count)
    throw TableRowError("the line has " + std::to_string(str.size()) + " field" + (str.size() == 1 ? "" : "s") +
                        "; a " + kind + " row needs " + std::to_string(count));
}

template <class Table>
void insert_unique(Table& table, std::int32_t key, typename Table::mapped_type row) {
  // emplace does not overwrite, so on a duplicate key the first row stays.
  if (!table.emplace(key, std::move(row)).second)
    throw TableRowError("the key " + std::to_string(key) + " is already in the table");
}

}  // namespace

const std::string& RefLanguage::column(int language) const {
  // The order must match the language index: 0 is EN, 4 is LANG5, 9 is LANG10.
  static constexpr std::string RefLanguage::*kColumns[10] = {
      &RefLanguage::EN,    &RefLanguage::KO,    &RefLanguage::JP,    &RefLanguage::CN,    &RefLanguage::LANG5,
      &RefLanguage::LANG6, &RefLanguage::LANG7, &RefLanguage::LANG8, &RefLanguage::LANG9, &RefLanguage::LANG10};
  return this->*kColumns[language >= 1 && language <= 9 ? language : 0];
}

void AddRefLanguage(RefLanguageTable& table, const std::vector<std::string>& str) {
  // Read before the count, so an empty line is reported as a bad key.
  std::int32_t key = read_key(str);
  need_fields(str, kLanguageLineFields, "language");
  RefLanguage row{str[1], str[2], str[3], str[4], str[5], str[6], str[7], str[8], str[9], str[10]};
  insert_unique(table, key, std::move(row));
}

void AddRefCharacter(RefCharacterTable& table, const std::vector<std::string>& str) {
  std::int32_t key = read_key(str);
  need_fields(str, kCharacterLineFields, "character");
  RefCharacter row;
  row.NAME = str[1];
  row.NAME_INT = MADUtils::ParseInt(str[2], "NAME_INT");
  row.RARE = MADUtils::ParseInt(str[3], "RARE");
  row.BUY_TYPE = MADUtils::ParseInt(str[4], "BUY_TYPE");
  row.BUY_PRICE = MADUtils::ParseInt(str[5], "BUY_PRICE");
  row.SP_INDEX = MADUtils::ParseInt(str[6], "SP_INDEX");
  row.SP_VALUE = MADUtils::ParseInt(str[7], "SP_VALUE");
  // Text fields are stored untrimmed, unlike the numbers, whose surrounding white space ParseInt
  // drops.
  row.ETC = str[8];
  insert_unique(table, key, std::move(row));
}

}  // namespace flick
