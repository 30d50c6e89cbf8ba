// localisation_world.h — a test world with a table manager, a font manager and labels.
#pragma once

#include <string>

#include "localisation/DataTableManager.h"
#include "localisation/FontManager.h"
#include "platform/ui/ui_label.h"
#include "support/test_world.h"

namespace flick::testing {

// The shipped label fonts, one per language index.
inline const char* const kShippedFonts[10] = {"UI_EN", "UI_KO", "UI_JA", "UI_ZH_HANS", "UI_ZH_HANT",
                                              "UI_FR", "UI_ES", "UI_DE", "UI_PT",      "UI_RU"};

inline std::string shipped_font_list() {
  std::string s = "[";
  for (int i = 0; i < 10; ++i) s += std::string(i ? ", " : "") + "\"" + kShippedFonts[i] + "\"";
  return s + "]";
}

// A small language table: row 7 holds English only; row 43 is the rank suffix.
inline const char* const kSmallLanguageTable =
    "KEY,EN,KO,JP,CN,LANG5,LANG6,LANG7,LANG8,LANG9,LANG10\n"
    "1,Play,시작,プレイ,开始,開始,Jouer,Jugar,Spielen,Jogar,Играть\n"
    "2,Best,최고,ベスト,最高,最高,Record,Récord,Bestwert,Recorde,Рекорд\n"
    "7,Seven,,,,,,,,,\n"
    "43,,위,位,名,名,e,.º,.,º,-е";

inline const char* const kSmallCharacterTable =
    "KEY,NAME,NAME_INT,RARE,BUY_TYPE,BUY_PRICE,SP_INDEX,SP_VALUE,ETC\n"
    "1,Hunter Jone,101,0,0,0,0,0,starter\n"
    "12,SlenderMan,112,5,0,4000,1,1,";

inline const char* const kAllFlags =
    R"("KR": true, "JP": true, "CN": true, "LANG_5": true, "LANG_6": true, "LANG_7": true, "LANG_8": true,
       "LANG_9": true, "LANG_10": true)";

// A world on the shipped assets folder (for the fonts), with the two tables above under "t/".
class LocalisationWorld : public TestWorld {
 public:
  LocalisationWorld() : TestWorld(FLICK_ASSETS_DIR) {
    assets().add_text("t/language.csv", kSmallLanguageTable);
    assets().add_text("t/character.csv", kSmallCharacterTable);
  }

  // The object "Tables" with a DataTableManager on the two tables (plus `extra` fields).
  static std::string tables_object(const std::string& extra = kAllFlags) {
    return R"({"name": "Tables", "components": [{"type": "DataTableManager",
      "csv_Language": "t/language.csv", "csv_Character": "t/character.csv")" +
           (extra.empty() ? std::string() : ", " + extra) + "}]}";
  }
  static std::string fonts_object(const std::string& fonts = shipped_font_list()) {
    return R"({"name": "Fonts", "components": [{"type": "FontManager", "Font_UI": )" + fonts + "}]}";
  }
  // A label object named `name` whose label starts with the text "authored" and the font
  // "UI_EN", carrying `binding` (a component's JSON).
  static std::string label_object(const std::string& name, const std::string& binding) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UILabel", "text": "authored", "font": "UI_EN"}, )" +
           binding + "]}";
  }

  // Loads a scene of these objects under `language` and runs one frame.
  void run_scene(const std::string& objects, int language) {
    add_scene("S", "{\"objects\": [" + objects + "]}");
    prefs().set_int("Language", language);
    load("S");
    run_frames(1);
  }

  UILabel& label(const std::string& name) {
    GameObject* o = engine().find(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o->get_component<UILabel>();
  }
  DataTableManager& tables() { return *engine().find("Tables")->get_component<DataTableManager>(); }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto& l : log())
      if (l.rfind("error: ", 0) == 0) out.push_back(l);
    return out;
  }
};

}  // namespace flick::testing
