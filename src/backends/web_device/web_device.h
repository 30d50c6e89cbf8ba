// web_device.h — facts about the device under Node or in a browser.
//
// The identity, the language and the locale's territory are the desktop's rules (desktop_device.h)
// on what the JavaScript host gives the program: a machine id where the host's files are the
// program's (Node), else a random id kept in the game's data folder (the browser's, persisted with
// the store); the language of the first locale and the territory of the first that names one,
// among LANG and friends as Node's environment has them, or among the browser's
// navigator.languages ("de-DE", "ko"...). The operating system is what the host reports: Node's
// version and platform, or the browser's user agent. There is no telephony, so the game falls back
// to the locale's territory for the country, as on a desktop.
#pragma once

#include "backends/desktop/desktop_device.h"

namespace flick {

class WebDevice final : public Device {
 public:
  WebDevice() = default;
  explicit WebDevice(DesktopDeviceSources sources) : desktop_(std::move(sources)) {}

  std::string unique_identifier() const override { return desktop_.unique_identifier(); }
  // "Node.js v20.1.0 (linux x64)", or the browser's user agent; "Unknown" when neither tells.
  std::string operating_system() const override;
  std::string system_language() const override;
  std::optional<std::string> network_country() const override { return std::nullopt; }
  std::optional<std::string> locale_territory() const override;

 private:
  DesktopDevice desktop_;
};

}  // namespace flick
