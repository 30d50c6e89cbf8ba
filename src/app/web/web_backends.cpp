// The WebAssembly build's backends of platform_backends.h, under Node and in the browser.
#include <cstdlib>

#include "app/platform_backends.h"
#include "backends/bundled_fonts/bundled_font_lookup.h"
#include "backends/sqlite/sqlite_pref_store.h"
#include "backends/web_device/web_device.h"
#include "backends/web_links/window_open_link_handler.h"
#include "backends/web_store/persisted_pref_store.h"

namespace flick {

std::unique_ptr<Device> make_platform_device() { return std::make_unique<WebDevice>(); }

// The font files are looked for in the assets' fonts folder, then in FLICK_FONT_DIR (under Node,
// the fonts folder beside flickgame-node.js unless the environment names another; in the
// browser, the fonts the page downloaded).
std::unique_ptr<FontLookup> make_platform_font_lookup(const std::string& assets_folder) {
  std::vector<std::string> folders = {assets_folder + "/fonts"};
  if (const char* dir = std::getenv("FLICK_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
  return std::make_unique<BundledFontLookup>(std::move(folders));
}

// A new tab (only a played window, which Node never has, opens links).
std::unique_ptr<SystemLinkHandler> make_platform_link_handler() { return std::make_unique<WindowOpenLinkHandler>(); }

// In the browser, the store the page keeps in IndexedDB; under Node, the host's file.
std::unique_ptr<PrefStore> open_platform_pref_store(const std::string& path, std::string* error) {
  if (page_keeps_data_folder()) return PersistedPrefStore::open(path, error);
  return SqlitePrefStore::open(path, error);
}

}  // namespace flick
