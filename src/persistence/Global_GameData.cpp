/*
 * Writes the version and a lasting user identifier to the preference store in wake(), then works
 * out the API level in start(). The identifier comes from the device once and is read back from
 * the store afterwards. api_level_of() parses the level out of the operating system's description
 * and answers 0 when it finds no number.
 */
#include "persistence/Global_GameData.h"

#include "persistence/DeviceIdentity.h"

namespace flick {

void Global_GameData::describe(Describe<Global_GameData>& d) {
  d.field("Version", &Global_GameData::Version)
      .field("APPID", &Global_GameData::APPID)
      .field("URL_YOUTUBE", &Global_GameData::URL_YOUTUBE)
      .field("URL_REVIEW", &Global_GameData::URL_REVIEW)
      .field("URL_REVIEW_Ios", &Global_GameData::URL_REVIEW_Ios)
      .field("URL_MOREGAMES", &Global_GameData::URL_MOREGAMES)
      .field("URL_SUPPORT", &Global_GameData::URL_SUPPORT)
      .field("URL_SUPPORT_KO", &Global_GameData::URL_SUPPORT_KO)
      .internal("UserID", &Global_GameData::UserID)
      .field("Now_Api", &Global_GameData::Now_Api)
      .static_field("instance", &Global_GameData::instance);
}

void Global_GameData::wake() {
  instance = this;
  PrefStore& prefs = engine().prefs();
  prefs.set_string("VERSION", Version);
  UserID = prefs.get_string("USERID");
  // A stored identifier wins, even if the device now reports a different one.
  if (UserID.empty()) {
    UserID = GetTovanel12UUID();
    prefs.set_string("USERID", UserID);
  }
  // Reset at every wake, whatever was stored.
  prefs.set_int("REPEAT_NUM", 0);
}

void Global_GameData::start() { Now_Api = Check_Api_Level(); }

std::string Global_GameData::GetTovanel12UUID() const { return last_12_upper(engine().device().unique_identifier()); }

std::int32_t Global_GameData::Check_Api_Level() const { return api_level_of(engine().device().operating_system()); }

std::string Global_GameData::Check_Api_String() const { return engine().device().operating_system(); }

std::int32_t api_level_of(std::string_view text) {
  const auto dash = text.find('-');
  // Three characters must follow the first dash: "API-29 (x)" yields "29 ", trimmed to 29, but a
  // text ending in "API-29" gives 0.
  if (dash == std::string_view::npos || text.size() - dash - 1 < 3) return 0;
  std::string_view digits = text.substr(dash + 1, 3);
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!digits.empty() && is_space(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && is_space(digits.back())) digits.remove_suffix(1);
  bool negative = false;
  // The sign is looked for after trimming, so "- 12" style spacing behind it fails below.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return 0;
  std::int32_t value = 0;
  for (char c : digits) {
    // One stray character voids the whole number: "9.1" gives 0, not 9.
    if (c < '0' || c > '9') return 0;
    // At most three digits get here, so the value stays within 999 and cannot overflow.
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

FLICK_COMPONENT(Global_GameData)

}  // namespace flick
