// window_open_link_handler.h — opens an address in a new browser tab: window.open(ADDRESS,
// "_blank", "noopener"), so the new page cannot reach back into the game's. Only addresses the
// link gate (platform/runtime/link_opener.h) accepted get here, with the same trace lines as on
// the desktop. A browser lets a page open a tab only shortly after the player touched it, which
// a tap on the game's button is.
#pragma once

#include "platform/runtime/link_opener.h"

namespace flick {

class WindowOpenLinkHandler : public SystemLinkHandler {
 public:
  // False, with the reason, where the JavaScript host has no window to open (Node).
  bool open(const std::string& address, std::string* error) override;
};

}  // namespace flick
