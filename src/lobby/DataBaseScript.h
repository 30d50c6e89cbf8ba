// DataBaseScript.h — the catalogue: how many skins there are, each skin's name and skill label,
// its price from the character table, how many the player owns, grade colours, a few fixed numbers
// and the four graphics-quality presets.
//
// The lobby reads `instance` and MAX_INDEX_SKIN. Set_Quality_Setting takes one integer and can be
// bound to an integer button message. Lookups that cannot be answered (no character-table row for
// a price, an owned-skin count past the record's flags) are one error line and a safe result.
#pragma once

#include <array>
#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class DataBaseScript : public Component {
 public:
  static inline Ref<DataBaseScript> instance;  // the catalogue that started last

  int MAX_INDEX_SKIN = 100;  // authored: skins are numbered 1 to MAX_INDEX_SKIN

  // [display name, skill label]; labels may hold colour mark-up.
  std::array<std::string, 2> Get_String_Data_Skin(int index_);
  // [BUY_TYPE, BUY_PRICE]; [0, 100] for index 0 or less.
  std::array<int, 2> Get_Price_Skin(int index_);
  // Owned flags set among Skin_Bool[0] … Skin_Bool[MAX_INDEX_SKIN].
  int Get_Skin_Owened();
  Color Get_Color_Advanturer_Grade(int index_);
  void Set_Quality_Setting(int quality_numb_);
  int Get_Mine_Min_Time() { return 600; }
  float Default_Mine_Ab() { return 1.0f; }
  int Default_Mine_Max() { return 50000; }
  float Get_Delay_Time_Cloud() { return 160.0f; }
  float Get_Alpha_Deactive_Float() { return 0.5f; }
  float Get_Persent_Int_To_Float(int value_) { return static_cast<float>(value_) * 0.01f; }
  // value_ × 100 truncated toward zero; 0 for a value that is not a number, the nearest 32-bit
  // integer for one out of range.
  int Get_Persent_Float_To_Int(float value_);
  int Get_Gold_Index(int one_gold_);
  std::string Get_String_Sec() { return "Sec"; }
  std::string Get_String_Coldtime() { return "Coldtime"; }

  static void describe(Describe<DataBaseScript>& d);

 protected:
  void start() override { instance = this; }
};

}  // namespace flick
