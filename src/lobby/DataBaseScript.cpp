/*
 * Answers questions about skins, grades and gold from fixed tables, the character table and the
 * save record, and writes the quality presets to the preferences. The lookups keep no state of
 * their own: each call reads the table or record afresh, and prices and owned counts need
 * DataTableManager and DataManager to be there. An index outside a table gets a fallback value
 * instead of an out-of-bounds read.
 */
#include "lobby/DataBaseScript.h"

#include <cmath>
#include <limits>

#include "localisation/DataTableManager.h"
#include "persistence/DataManager.h"
#include "persistence/Singleton.h"

namespace flick {

namespace {

struct SkinEntry {
  const char* name;
  const char* skill;
};

// Position is identity: the first row is skin 1, so inserting or removing a row renames each skin
// after it.
constexpr SkinEntry kSkins[] = {
    {"Hunter Jone", "None"},
    {"Hunter Jane", "None"},
    {"Sally", "None"},
    {"Boom", "None"},
    {"Space Boom", "None"},
    {"Caite", "None"},
    {"Susan", "None"},
    {"Barell", "None"},
    {"Cashe", "None"},
    {"Flare", "None"},
    {"Aria", "None"},
    {"SlenderMan", "[6699FF]LV.1 Magnet[-]"},
    {"Devil Runner", "None"},
    {"Blood Shark", "[FFFF66]None[-]"},
    {"Robber", "[FFFF66]None[-]"},
    {"Skeleton", "[FFFF66]None[-]"},
    {"Freddi", "[FFFF66]None[-]"},
    {"Bonni", "[FFFF66]None[-]"},
    {"Player", "[FFFF66]None[-]"},
    {"Player", "[FFFF66]None[-]"},
    {"Player", "[FFFF66]None[-]"},
    {"Player", "[FFFF66]None[-]"},
    {"Player", "[FFFF66]None[-]"},
};

struct Preset {
  const char* key;
  int value;
};

}  // namespace

std::array<std::string, 2> DataBaseScript::Get_String_Data_Skin(int index_) {
  constexpr int kNamed = static_cast<int>(std::size(kSkins));
  // Skin 1 reads row 0 and skin 23 the last row; 0 and 24 both give "Custom".
  if (index_ < 1 || index_ > kNamed) return {"Custom", "None"};
  const SkinEntry& e = kSkins[index_ - 1];
  return {e.name, e.skill};
}

std::array<int, 2> DataBaseScript::Get_Price_Skin(int index_) {
  // Settled before the table is looked up, so these indexes get a price even when no table is
  // loaded.
  if (index_ <= 0) return {0, 100};
  DataTableManager* tables = DataTableManager::Instance.get();
  if (!tables) {
    report_error("DataTableManager.Instance is not set: no price for skin " + std::to_string(index_));
    return {0, 0};
  }
  auto it = tables->refCharacter.find(index_);
  if (it == tables->refCharacter.end()) {
    report_error("the character table has no row " + std::to_string(index_) + ": no price for that skin");
    return {0, 0};
  }
  return {it->second.BUY_TYPE, it->second.BUY_PRICE};
}

int DataBaseScript::Get_Skin_Owened() {
  DataManager* data = Singleton<DataManager>::Instance();
  if (!data) {
    report_error("no save-data manager: no skins are counted");
    return 0;
  }
  const auto& flags = data->gameData.Skin_Bool;
  // The order matters: the flags must exist before size() is asked, and a negative maximum must be
  // caught before the cast turns it into a huge number. The loop includes the maximum itself, so
  // 100 needs at least 101 flags.
  if (!flags || MAX_INDEX_SKIN < 0 || static_cast<std::size_t>(MAX_INDEX_SKIN) >= flags->size()) {
    report_error("MAX_INDEX_SKIN " + std::to_string(MAX_INDEX_SKIN) + " is not below the " +
                 std::to_string(flags ? flags->size() : 0) + " owned-skin flags: no skins are counted");
    return 0;
  }
  int owned = 0;
  for (int i = 0; i <= MAX_INDEX_SKIN; ++i) owned += (*flags)[static_cast<std::size_t>(i)] ? 1 : 0;
  return owned;
}

Color DataBaseScript::Get_Color_Advanturer_Grade(int index_) {
  static constexpr int kGrades[][3] = {{255, 255, 255}, {217, 144, 127}, {115, 115, 115},
                                       {140, 140, 148}, {217, 184, 140}, {154, 179, 196},
                                       {103, 176, 135}, {206, 206, 206}, {121, 154, 181}};
  // An unknown grade is plain opaque white, the same colour as grade 0.
  if (index_ < 0 || index_ >= static_cast<int>(std::size(kGrades))) return {1, 1, 1, 1};
  const int* g = kGrades[index_];
  // Scales bytes to the 0 to 1 range: 217 becomes about 0.851. Alpha is always 1.
  return {g[0] / 255.0f, g[1] / 255.0f, g[2] / 255.0f, 1};
}

void DataBaseScript::Set_Quality_Setting(int quality_numb_) {
  // Written left to right; the lowest, middle and minimum presets leave the last two keys alone.
  static const std::vector<Preset> kLevels[] = {
      {{"effect2d_on", 0},
       {"ShaderDesOn", 1},
       {"SlashOn", 0},
       {"GLOW_WP", 1},
       {"GLOW_UI", 0},
       {"effect2d_glow", 1},
       {"effect2d_break", 0}},
      {{"effect2d_on", 0},
       {"ShaderDesOn", 1},
       {"SlashOn", 0},
       {"GLOW_WP", 1},
       {"GLOW_UI", 1},
       {"effect2d_glow", 1},
       {"effect2d_break", 1}},
      {{"effect2d_on", 0},
       {"ShaderDesOn", 1},
       {"SlashOn", 1},
       {"GLOW_WP", 1},
       {"GLOW_UI", 1},
       {"effect2d_glow", 1},
       {"effect2d_break", 1},
       {"Weather", 1},
       {"skill_effect", 1}},
      {{"effect2d_on", 0},
       {"ShaderDesOn", 1},
       {"SlashOn", 0},
       {"GLOW_WP", 0},
       {"GLOW_UI", 0},
       {"effect2d_glow", 0},
       {"effect2d_break", 0}},
  };
  // The number is a position in the list, not a rising scale: 2 switches on the most keys and 3
  // the fewest. An unknown number changes nothing.
  if (quality_numb_ < 0 || quality_numb_ >= static_cast<int>(std::size(kLevels))) return;
  for (const Preset& p : kLevels[quality_numb_]) engine().prefs().set_int(p.key, p.value);
}

int DataBaseScript::Get_Persent_Float_To_Int(float value_) {
  // The product is taken in single precision, as the value is held: 0.29 gives 29, not 28.
  float scaled = value_ * 100.0f;
  // Tested first because a NaN fails both range checks below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(scaled)) return 0;
  // The limit is 2 to the power 31, since a float cannot hold 2147483647 exactly. The lower limit
  // is exact and fits an int, so it is compared strictly.
  if (scaled >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (scaled < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(scaled);  // toward zero
}

// Sorts an amount into three bands: 49 gives 0, 50 and 499 give 1, 500 gives 2. Negative amounts
// fall into band 0.
int DataBaseScript::Get_Gold_Index(int one_gold_) {
  if (one_gold_ < 50) return 0;
  if (one_gold_ < 500) return 1;
  return 2;
}

void DataBaseScript::describe(Describe<DataBaseScript>& d) {
  // The quoted names are what outside data and button messages refer to, so they must stay the
  // same if a member is renamed.
  d.field("MAX_INDEX_SKIN", &DataBaseScript::MAX_INDEX_SKIN)
      .static_field("instance", &DataBaseScript::instance)
      .message("Set_Quality_Setting", &DataBaseScript::Set_Quality_Setting);
}

FLICK_COMPONENT(DataBaseScript)

}  // namespace flick
