// The desktop's backends of platform_backends.h.
#include "app/platform_backends.h"
#include "backends/desktop/desktop_device.h"
#include "backends/desktop/xdg_open_link_handler.h"
#include "backends/fontconfig/fontconfig_font_lookup.h"
#include "backends/sqlite/sqlite_pref_store.h"

namespace flick {

std::unique_ptr<Device> make_platform_device() { return std::make_unique<DesktopDevice>(); }

// The parameter has no name because the fontconfig lookup is built without it; the shared
// signature still requires it.
std::unique_ptr<FontLookup> make_platform_font_lookup(const std::string&) {
  return std::make_unique<FontconfigFontLookup>();
}

std::unique_ptr<SystemLinkHandler> make_platform_link_handler() { return std::make_unique<XdgOpenLinkHandler>(); }

// Path and error pointer go on unchanged, so what a failed open returns and reports is decided by
// SqlitePrefStore::open.
std::unique_ptr<PrefStore> open_platform_pref_store(const std::string& path, std::string* error) {
  return SqlitePrefStore::open(path, error);
}

}  // namespace flick
