#include "backends/web_links/window_open_link_handler.h"

#include <emscripten.h>

namespace flick {

namespace {

// With "noopener" window.open gives no handle back, so a tab the browser blocked cannot be told
// from one it opened.
EM_JS(int, flick_window_open, (const char* address), {
  if (typeof window != "object" || typeof window.open != "function") return 0;
  window.open(UTF8ToString(address), "_blank", "noopener");
  return 1;
});

}  // namespace

bool WindowOpenLinkHandler::open(const std::string& address, std::string* error) {
  if (flick_window_open(address.c_str())) return true;
  if (error) *error = "no browser window to open it in";
  return false;
}

}  // namespace flick
