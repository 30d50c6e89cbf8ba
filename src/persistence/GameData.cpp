/*
 * Binds each stored member to its name in the record's JSON text, one list per record type.
 */
#include "persistence/GameData.h"

#include "platform/core/json_record.h"

namespace flick {

void Item_Array::describe(RecordFields<Item_Array>& d) {
  d.member("MON_ID", &Item_Array::MON_ID)
      .member("LV", &Item_Array::LV)
      .member("EXP", &Item_Array::EXP)
      .member("SKILLLV", &Item_Array::SKILLLV);
}

// The quoted names are what stored records carry, so a C++ member can be renamed if its string
// stays; changing a string parts it from records already saved.
void GameData::describe(RecordFields<GameData>& d) {
  d.member("gold", &GameData::gold)
      .member("cash", &GameData::cash)
      .member("playerName", &GameData::playerName)
      .member("playerLevel", &GameData::playerLevel)
      .member("playerExp", &GameData::playerExp)
      .member("MAX_SCORE", &GameData::MAX_SCORE)
      .member("Inven", &GameData::Inven)
      .member("stageClear", &GameData::stageClear)
      .member("Skin_Bool", &GameData::Skin_Bool)
      .member("Equiped_Skin", &GameData::Equiped_Skin);
}

}  // namespace flick
