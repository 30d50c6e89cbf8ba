// DataTableManager.h — the scene's copy of the language table and the character table, and the
// text of a language row in the current language.
//
// Each scene that shows table texts holds one manager. It publishes itself when it wakes and
// loads both tables before its first frame; its type runs early in every phase, so in a scene its
// loading comes before the label bindings' own set-up, wherever the objects stand in the file.
// The current language is the integer preference "Language" (0 English, 1 Korean, 2 Japanese,
// 3 Chinese simplified, 4 Chinese traditional, 5 French, 6 Spanish, 7 German, 8 Portuguese,
// 9 Russian), read afresh on every lookup.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "localisation/TableRows.h"
#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class DataTableManager : public Component {
 public:
  // Runs before the components of the default order in every phase (wake and start included).
  static constexpr int kExecutionOrder = -1000;
  // The preference that holds the language index.
  static constexpr const char* kLanguageKey = "Language";

  static inline Ref<DataTableManager> Instance;

  RefLanguageTable refLanguage;
  RefCharacterTable refCharacter;
  TextAsset csv_Language;
  TextAsset csv_Character;
  // Which languages' columns are shown; a cleared flag shows English. EN is never consulted.
  bool EN = false, KR = false, JP = false, CN = false, LANG_5 = false, LANG_6 = false, LANG_7 = false, LANG_8 = false,
       LANG_9 = false, LANG_10 = false;

  // The text of language row `l_num` in the current language. A language index outside 0 to 9
  // gives the empty text without looking at the table. A key that is not in the table is an
  // error line and gives nothing: the caller's step stops there.
  std::optional<std::string> GetLanguageData(int l_num);

  // Loads both tables (before the first frame). A bad line is one error line; the rows before it
  // stay, and a bad language table leaves the character table unloaded.
  void Initialize();
  // Row callbacks of the loading: add the row of one data line (TableRowError for a bad line).
  void AddDictionaryRefLanguage(const std::vector<std::string>& str);
  void AddDictionaryRefCharacter(const std::vector<std::string>& str);

  // Whether the column of language index 1 to 9 is shown.
  bool language_shown(int language) const;

  static void describe(Describe<DataTableManager>& d);

 protected:
  void wake() override;
  void start() override;
};

}  // namespace flick
