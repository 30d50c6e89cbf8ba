// Global_GameData.h — the application's fixed facts (version text, bundle identifier, store and
// support links) and two facts about the device worked out when the game starts: the
// 12-character user identifier kept under "USERID" from the first run on, and the Android API
// level, which the ad controller reads through `Global_GameData::instance`.
//
// When it wakes it also publishes the version text under "VERSION" for the lobby's version label
// and writes 0 under "REPEAT_NUM".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/version.h"
#include "platform/runtime/runtime.h"

namespace flick {

class Global_GameData : public Component {
 public:
  static inline Ref<Global_GameData> instance;  // the one that woke last

  std::string Version{game_version()};  // the build's version (platform/core/version.h)
  std::string APPID = "com.marlwoods.qvt";
  std::string URL_YOUTUBE = "https://flickgame.example/channel";
  std::string URL_REVIEW = "market://details?id=com.marlwoods.qvt";
  std::string URL_REVIEW_Ios = "https://flickgame.example/ios";
  std::string URL_MOREGAMES = "https://flickgame.example/games";
  std::string URL_SUPPORT = "https://flickgame.example/support";
  std::string URL_SUPPORT_KO = "https://flickgame.example/support";
  std::int32_t Now_Api = 0;  // the Android API level; 0 until the start-up step, or when unreadable

  // The device's identifier: its last 12 characters, upper-cased (all of it when shorter).
  std::string GetTovanel12UUID() const;
  // The API level: the three characters after the first "-" of the operating-system text, read
  // as a decimal integer (surrounding white space and a sign allowed); 0 when they are not one.
  std::int32_t Check_Api_Level() const;
  // The operating-system text as the device gives it.
  std::string Check_Api_String() const;
  // Whether the lobby may ask for ads at start: not on API level 31.
  bool Bool_Check_Lobby_Ads_Request() const { return Now_Api != 31; }

  const std::string& user_id() const { return UserID; }

  static void describe(Describe<Global_GameData>& d);

 protected:
  void wake() override;
  void start() override;

 private:
  std::string UserID;
};

// The API level read from an operating-system text (see Check_Api_Level).
std::int32_t api_level_of(std::string_view operating_system);

}  // namespace flick
