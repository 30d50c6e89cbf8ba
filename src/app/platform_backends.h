// platform_backends.h — the services whose backend differs between the desktop build and the
// WebAssembly build. Each build compiles one file that makes them: desktop_backends.cpp (the
// machine's facts, fontconfig, xdg-open, the SQLite file) or web/web_backends.cpp (what Node or the
// browser can tell, the font files bundled with the game, a new tab, the store the page keeps in
// IndexedDB). RunServices (app/services.cpp)
// makes them in load() and compose_play().
#pragma once

#include <memory>
#include <string>

#include "platform/media/fonts.h"
#include "platform/runtime/device.h"
#include "platform/runtime/link_opener.h"
#include "platform/runtime/prefs.h"

namespace flick {

std::unique_ptr<Device> make_platform_device();
std::unique_ptr<FontLookup> make_platform_font_lookup(const std::string& assets_folder);
// Nothing where the platform has no way to open a link.
std::unique_ptr<SystemLinkHandler> make_platform_link_handler();
// The preference store in the file at `path`; nullptr with the error.
std::unique_ptr<PrefStore> open_platform_pref_store(const std::string& path, std::string* error);

}  // namespace flick
