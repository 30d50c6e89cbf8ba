// desktop_device.h — facts about the Linux desktop the game runs on.
//
// The identifier is derived for this game from the machine id, so it is stable on the machine but
// cannot be matched with what other programs see; the raw machine id is never stored, logged or
// returned. A machine without an id gets a random one, made once and kept in the game's data
// folder. A desktop has no telephony, so the network-country query always fails; the game then
// takes the territory of the user's locale.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/device.h"

namespace flick {

// The game's data folder on a desktop: $XDG_DATA_HOME/flickgame, else
// $HOME/.local/share/flickgame (a relative XDG_DATA_HOME is ignored). Empty when there is no home.
std::string default_app_data_dir();

// Where a DesktopDevice reads its facts; the defaults are the machine's own.
struct DesktopDeviceSources {
  // Tried in order; the first holding a valid id (32 hex digits) is used.
  std::vector<std::string> machine_id_files = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
  // Holds `device-id` when no machine id is found; empty means it is not kept across runs.
  std::string app_data_dir = default_app_data_dir();
};

class DesktopDevice final : public Device {
 public:
  DesktopDevice() = default;
  explicit DesktopDevice(DesktopDeviceSources sources) : sources_(std::move(sources)) {}

  // 32 lower-case hex digits: HMAC-SHA256 of the machine id under the game's key, cut to 128 bits.
  std::string unique_identifier() const override;
  // "<sysname> <release> <version>" as uname reports them.
  std::string operating_system() const override;
  // From the first of LC_ALL, LC_MESSAGES and LANG that is set; see language_name_for_locale().
  std::string system_language() const override;
  // Always nullopt: there is no telephony to ask.
  std::optional<std::string> network_country() const override;
  // From the first of LC_ALL, LC_MESSAGES and LANG that names a territory; see
  // territory_for_locale().
  std::optional<std::string> locale_territory() const override;

 private:
  DesktopDeviceSources sources_;
  mutable std::once_flag identifier_once_;
  mutable std::string identifier_;
};

// The English name of a POSIX locale's language ("ko_KR.UTF-8" → "Korean", "zh_TW" →
// "ChineseTraditional"); "", "C" and "POSIX" are "English"; a language not known is "Unknown".
// BCP 47 tags such as "zh-Hans-CN" are understood too.
std::string language_name_for_locale(std::string_view locale);

// The territory a POSIX locale or BCP 47 tag names, upper-cased ("de_DE.UTF-8" → "DE",
// "zh-Hant-TW" → "TW", "pt_br" → "BR"); nullopt for none ("C", "de", "es_419", "").
std::optional<std::string> territory_for_locale(std::string_view locale);

// The rule over locales in the order a system prefers them (LC_ALL, LC_MESSAGES and LANG as they
// are set on a desktop; a browser's navigator.languages): the language is the first one's,
// "English" for none; the territory is that of the first one naming a territory. Empty entries
// are passed over.
std::string language_of_locales(const std::vector<std::string>& locales);
std::optional<std::string> territory_of_locales(const std::vector<std::string>& locales);

}  // namespace flick
