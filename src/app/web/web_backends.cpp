// The WebAssembly build's backends of platform_backends.h.
#include <cstdlib>

#include "app/platform_backends.h"
#include "backends/bundled_fonts/bundled_font_lookup.h"
#include "backends/web_device/web_device.h"

namespace flick {

std::unique_ptr<Device> make_platform_device() { return std::make_unique<WebDevice>(); }

// The font files are looked for in the assets' fonts folder, then in FLICK_FONT_DIR (under Node,
// the fonts folder beside flickgame-node.js unless the environment names another).
std::unique_ptr<FontLookup> make_platform_font_lookup(const std::string& assets_folder) {
  std::vector<std::string> folders = {assets_folder + "/fonts"};
  if (const char* dir = std::getenv("FLICK_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
  return std::make_unique<BundledFontLookup>(std::move(folders));
}

// Opening a link in another tab is the page's business; no handler yet.
std::unique_ptr<SystemLinkHandler> make_platform_link_handler() { return nullptr; }

}  // namespace flick
