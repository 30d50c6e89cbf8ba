// GetCountryCode.h — asks the device for the mobile network's country, for the consent screen.
//
// The telephony's answer is a two-letter code, an empty code (no mobile network) or no answer
// at all. A desktop never answers: the code is then the territory of the user's locale, and when
// the locale names none the country is unknown, which the consent screen treats as an EU
// country so that the EU notice is shown (one tap, once). Every question is written to the debug
// log as "COUNTRY NAME :::: " and the code used; an unknown country adds one more line.
//
// It publishes itself as `instance` when it wakes and keeps the code read then in STRING_LANG;
// with TestMode set, the debug overlay shows that code on a button at the top-left corner.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace flick {

// The country the consent screen goes by.
struct NetworkCountry {
  std::string code;   // as the device gave it, or the locale's territory; empty when unknown
  bool known = true;  // false: neither the telephony nor the locale named a country
};

class GetCountryCode : public Component {
 public:
  static inline Ref<GetCountryCode> instance;  // the one that woke last

  bool TestMode = false;    // authored: show the code on the debug overlay
  std::string STRING_LANG;  // the code read at wake

  // Asks the device again and returns the code used (empty when the country is unknown).
  std::string GetGDPRCoumtryCode();
  // The same question with the unknown case kept apart.
  NetworkCountry ask() const;
  // The rule for an answer from the telephony (nullopt: the query failed), with its log lines
  // written through `asker`.
  static NetworkCountry resolve(const Component& asker, std::optional<std::string> telephony);

  static void describe(Describe<GetCountryCode>& d);

 protected:
  void wake() override;
  void draw_overlay() override;
};

// True for the two-letter codes of the EU, the EEA and the United Kingdom, all lower case or all
// upper case exactly ("de", "DE"; never "De", " de" or "DEU").
bool is_eu_country_code(std::string_view code);

}  // namespace flick
