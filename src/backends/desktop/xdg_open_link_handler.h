// xdg_open_link_handler.h — opens an address with the desktop's own handler: `xdg-open ADDRESS`,
// found on PATH and started with an argument vector (never through a shell), without waiting
// for it. Only addresses that the link gate (platform/runtime/link_opener.h) accepted get here.
#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/runtime/link_opener.h"

namespace flick {

class XdgOpenLinkHandler : public SystemLinkHandler {
 public:
  ~XdgOpenLinkHandler() override;
  bool open(const std::string& address, std::string* error) override;
  // Waits for every xdg-open started so far (tests).
  void wait_for_all();

 private:
  void reap();
  std::vector<pid_t> children_;
};

}  // namespace flick
