// link_opener.h — the one gate every address passes before the system's handler (browser or
// store) opens it. Addresses come from downloaded content, so only plain web addresses pass:
// http or https, at most 2048 bytes, no whitespace, control characters or other bytes outside
// printable ASCII (a web address percent-encodes them), not beginning with
// "-", not under the embedded origin (no browser can reach it). A store address
// market://details?id=ID (ID of letters, digits, "." and "_") becomes the store's web page, the
// setting "store_web_base" followed by ID.
//
// Engine::open_url applies it: an accepted address is traced "url ADDRESS" and handed to the
// SystemLinkHandler service when there is one (the desktop's xdg-open; headless runs have none
// and open nothing); a refused one is traced "url_refused REASON ADDRESS" (ADDRESS cut at 200
// bytes) with one error line, and reaches no program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace flick {

inline constexpr std::size_t kMaxLinkBytes = 2048;
inline constexpr std::size_t kRefusedLinkShown = 200;

struct LinkDecision {
  bool accepted = false;
  std::string address;  // what to open, when accepted
  std::string reason;   // one word, when refused: scheme, length, character, dash, store_id, store_base, host, embedded
};

LinkDecision check_link(std::string_view address, std::string_view store_web_base);

// Opens an accepted address with the system's handler.
class SystemLinkHandler {
 public:
  virtual ~SystemLinkHandler() = default;
  // False with an error text when the handler could not be started.
  virtual bool open(const std::string& address, std::string* error) = 0;
};

}  // namespace flick
