// device.h — facts about the device the game runs on.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace flick {

class Device {
 public:
  virtual ~Device() = default;
  // A stable identifier of this device for this game (never the raw machine id).
  virtual std::string unique_identifier() const = 0;
  // The operating system's own description, e.g. "Linux 6.1.0-18-amd64 #1 SMP ...".
  virtual std::string operating_system() const = 0;
  // The system language as an English name: "English", "Korean", "ChineseSimplified", ... or "Unknown".
  virtual std::string system_language() const = 0;
  // The mobile network's country code (ISO 3166 alpha-2, lower case as the phone reports it);
  // an empty text when there is no mobile network; nullopt when the telephony query itself fails.
  virtual std::optional<std::string> network_country() const = 0;
  // The territory of the user's locale as an upper-case ISO 3166 alpha-2 code ("de_DE.UTF-8" →
  // "DE"): where the network country is looked for when there is no telephony to ask. nullopt
  // when the locale names no territory (or the platform keeps none).
  virtual std::optional<std::string> locale_territory() const { return std::nullopt; }
};

// What the command line may say instead of the machine; unset fields keep the machine's answer.
struct DeviceOverrides {
  std::optional<std::string> unique_identifier;
  std::optional<std::string> operating_system;
  std::optional<std::string> system_language;
  std::optional<std::string> network_country;  // "" means no mobile network
  bool no_telephony = false;                   // the network-country query fails
};

// Wraps a device so that the overrides win.
std::unique_ptr<Device> with_overrides(std::unique_ptr<Device> base, DeviceOverrides overrides);

}  // namespace flick
