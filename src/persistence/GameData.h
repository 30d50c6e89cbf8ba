// GameData.h — the player's progress as one record, kept enciphered in the preference store
// under the record name "gameData", and the unused inventory item it can hold.
//
// The public data members are the stored members, in this order; the order is also their order
// in the stored JSON text, so it never changes. Members that can be absent in the stored text
// (written null) are optionals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace flick {

template <class R>
class RecordFields;

// One inventory entry. Nothing in the game makes one; the record can still hold them.
struct Item_Array {
  std::int32_t MON_ID = 0;
  std::int32_t LV = 0;
  std::int32_t EXP = 0;
  std::int32_t SKILLLV = 0;

  bool operator==(const Item_Array&) const = default;
  static void describe(RecordFields<Item_Array>& d);
};

struct GameData {
  static constexpr int kSkinCount = 200;

  std::int32_t gold = 0;                                // changed only by the debug overlay
  std::int32_t cash = 0;                                // changed only by the debug overlay
  std::optional<std::string> playerName;                // set once, when the record is first made
  std::int32_t playerLevel = 0;                         // changed only by the debug overlay
  float playerExp = 0;                                  // changed only by the debug overlay
  std::int32_t MAX_SCORE = 0;                           // the best match score
  std::optional<std::vector<Item_Array>> Inven;         // never made or read
  std::optional<std::vector<std::int32_t>> stageClear;  // never made or read
  std::optional<std::vector<bool>> Skin_Bool = std::vector<bool>(kSkinCount, false);  // owned flag per skin
  std::int32_t Equiped_Skin = 1;  // the equipped skin, counted from 1

  bool operator==(const GameData&) const = default;
  static void describe(RecordFields<GameData>& d);
};

}  // namespace flick
