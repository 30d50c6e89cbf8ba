/*
 * Turns the device's answer into a country code plus a flag that says whether any source named a
 * country. ask and GetGDPRCoumtryCode query the device and pass the answer through resolve, which
 * holds the order of sources and writes the log. wake keeps one such answer for the overlay, and
 * later questions do not refresh it.
 */
#include "startup/GetCountryCode.h"

#include <algorithm>
#include <array>

#include "platform/runtime/debug_gui.h"

namespace flick {
namespace {

// The 27 EU members, Iceland, Liechtenstein, Norway and the United Kingdom, each once in lower
// and once in upper case; a code matches only as one of these exactly.
constexpr std::array<std::string_view, 62> kEuCodes = {
    "gr", "nl", "dk", "de", "lv", "ro", "lu", "lt", "mt", "be", "bg", "se", "es", "sk", "is", "no",
    "si", "ie", "gb", "at", "it", "cz", "hr", "cy", "pt", "pl", "fr", "fi", "hu", "li", "ee", "GR",
    "NL", "DK", "DE", "LV", "RO", "LU", "LT", "MT", "BE", "BG", "SE", "ES", "SK", "IS", "NO", "SI",
    "IE", "GB", "AT", "IT", "CZ", "HR", "CY", "PT", "PL", "FR", "FI", "HU", "LI", "EE",
};

}  // namespace

bool is_eu_country_code(std::string_view code) {
  // An empty code matches nothing, so an unknown country gives false here; callers must look at
  // NetworkCountry::known as well.
  return std::find(kEuCodes.begin(), kEuCodes.end(), code) != kEuCodes.end();
}

NetworkCountry GetCountryCode::resolve(const Component& asker, std::optional<std::string> telephony) {
  NetworkCountry country;
  // Tests for an answer, not for a non-empty one: "" is kept with known true and the locale is not
  // asked. Only nullopt falls through, for instance to a locale territory "DE".
  if (telephony) {
    country.code = std::move(*telephony);
  } else if (auto territory = asker.engine().device().locale_territory()) {
    country.code = std::move(*territory);
  } else {
    country.known = false;
  }
  asker.debug_log("COUNTRY NAME :::: " + country.code);
  if (!country.known)
    asker.debug_log(
        "The network country is unknown (no telephony, no territory in the locale): it counts as in the EU "
        "and the EU notice is shown");
  return country;
}

NetworkCountry GetCountryCode::ask() const { return resolve(*this, engine().device().network_country()); }

// Drops the known flag, so "" may mean no mobile network or no country at all; ask tells them
// apart.
std::string GetCountryCode::GetGDPRCoumtryCode() { return ask().code; }

void GetCountryCode::wake() {
  instance = this;
  STRING_LANG = GetGDPRCoumtryCode();
}

void GetCountryCode::draw_overlay() {
  if (!TestMode) return;
  // Shows the stored code, since asking again for each drawing would add a log line every time.
  if (DebugGui* gui = engine().debug_gui()) gui->button({0, 0, 100, 100}, STRING_LANG);  // shows; does nothing
}

void GetCountryCode::describe(Describe<GetCountryCode>& d) {
  d.field("TestMode", &GetCountryCode::TestMode)
      .internal("STRING_LANG", &GetCountryCode::STRING_LANG)
      .static_field("instance", &GetCountryCode::instance);
}

FLICK_COMPONENT(GetCountryCode)

}  // namespace flick
