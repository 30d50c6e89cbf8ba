/*
 * Loads two tables into keyed maps at start and answers lookups of a language row from them. Each
 * table goes through the CSV reader, which hands the fields of one line at a time to a callback
 * that adds a row to the map. Reader failures are caught here and become error lines, so a damaged
 * table does not stop the scene. A lookup reads the language preference, then finds the row, then
 * picks the column, so it must come after the loading.
 */
#include "localisation/DataTableManager.h"

#include "localisation/MADUtils.h"
#include "platform/runtime/engine.h"

namespace flick {

// Published in wake so that other components can reach it from their start; with two managers in a
// scene, the one that wakes last is the one found.
void DataTableManager::wake() { Instance = this; }

void DataTableManager::start() { Initialize(); }

// The maps are not cleared first, so a second call would stop at the first key that is already
// held.
void DataTableManager::Initialize() {
  try {
    MADUtils::CSVLoad(csv_Language, [this](const std::vector<std::string>& str) { AddDictionaryRefLanguage(str); });
  } catch (const TableLoadError& e) {
    if (e.line() == 0)
      report_error("csv_Language: " + std::string(e.what()) + "; neither table is loaded");
    else
      report_error(csv_Language->name + " line " + std::to_string(e.line()) + ": " + e.what() +
                   "; the rest of the language table and the whole character table are not loaded");
    return;
  }
  try {
    MADUtils::CSVLoad(csv_Character, [this](const std::vector<std::string>& str) { AddDictionaryRefCharacter(str); });
  } catch (const TableLoadError& e) {
    if (e.line() == 0)
      report_error("csv_Character: " + std::string(e.what()) + "; the character table is not loaded");
    else
      report_error(csv_Character->name + " line " + std::to_string(e.line()) + ": " + e.what() +
                   "; the rest of the character table is not loaded");
  }
}

void DataTableManager::AddDictionaryRefLanguage(const std::vector<std::string>& str) {
  AddRefLanguage(refLanguage, str);
}

void DataTableManager::AddDictionaryRefCharacter(const std::vector<std::string>& str) {
  AddRefCharacter(refCharacter, str);
}

bool DataTableManager::language_shown(int language) const {
  // Slot 0 is null because English has no flag to test; the range check below runs first and keeps
  // that null pointer from being followed.
  static constexpr bool DataTableManager::*kFlags[10] = {nullptr,
                                                         &DataTableManager::KR,
                                                         &DataTableManager::JP,
                                                         &DataTableManager::CN,
                                                         &DataTableManager::LANG_5,
                                                         &DataTableManager::LANG_6,
                                                         &DataTableManager::LANG_7,
                                                         &DataTableManager::LANG_8,
                                                         &DataTableManager::LANG_9,
                                                         &DataTableManager::LANG_10};
  return language >= 1 && language <= 9 && this->*kFlags[language];
}

std::optional<std::string> DataTableManager::GetLanguageData(int l_num) {
  // One read of the store per call: the index is never cached.
  int language = engine().prefs().get_int(kLanguageKey);
  // An empty text counts as a found text, so the caller goes on and writes it, unlike the nullopt
  // for a missing key. This test also comes before the key is looked up, so a bad index hides a
  // missing key.
  if (language < 0 || language > 9) return std::string();
  auto it = refLanguage.find(l_num);
  if (it == refLanguage.end()) {
    report_error("GetLanguageData(" + std::to_string(l_num) + "): the key " + std::to_string(l_num) +
                 " is not in the language table");
    return std::nullopt;
  }
  // With index 2, a set JP flag gives the JP column and a cleared one gives EN.
  if (language == 0 || !language_shown(language)) return it->second.EN;
  return it->second.column(language);
}

void DataTableManager::describe(Describe<DataTableManager>& d) {
  d.order(kExecutionOrder)
      .static_field("Instance", &Instance)
      .field("csv_Language", &DataTableManager::csv_Language)
      .field("csv_Character", &DataTableManager::csv_Character)
      .field("EN", &DataTableManager::EN)
      .field("KR", &DataTableManager::KR)
      .field("JP", &DataTableManager::JP)
      .field("CN", &DataTableManager::CN)
      .field("LANG_5", &DataTableManager::LANG_5)
      .field("LANG_6", &DataTableManager::LANG_6)
      .field("LANG_7", &DataTableManager::LANG_7)
      .field("LANG_8", &DataTableManager::LANG_8)
      .field("LANG_9", &DataTableManager::LANG_9)
      .field("LANG_10", &DataTableManager::LANG_10);
}

FLICK_COMPONENT(DataTableManager)

}  // namespace flick
