/*
 * Decides whether an address may be opened, returning either the accepted web address or a short
 * reason for refusal. Store addresses are rewritten onto the given web base and then pass the same
 * checks as ordinary web addresses, so an accepted result is always http or https.
 */
#include "platform/runtime/link_opener.h"

#include <algorithm>
#include <cctype>

#include "platform/core/url_reference.h"

namespace flick {

namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // The casts matter: tolower is undefined for negative char values.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

LinkDecision refuse(std::string reason) { return {false, {}, std::move(reason)}; }

LinkDecision check_web(std::string_view a) {
  if (a.size() > kMaxLinkBytes) return refuse("length");
  bool bad = std::any_of(a.begin(), a.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c <= 0x20 || c >= 0x7f;  // a web address is ASCII: anything else is percent-encoded
  });
  if (bad) return refuse("character");
  // The scheme test would refuse this too; testing here gives it a separate reason.
  if (!a.empty() && a.front() == '-') return refuse("dash");
  std::size_t after;
  if (starts_with_nocase(a, "https://"))
    after = 8;
  else if (starts_with_nocase(a, "http://"))
    after = 7;
  else
    return refuse("scheme");
  std::string_view host = a.substr(after, a.find_first_of("/?#", after) - after);
  if (host.empty() || host.front() == '@' || host.front() == ':') return refuse("host");
  // The prefix counts only when the address ends there or a delimiter follows, so a longer host
  // name that merely begins alike is not refused here.
  if (starts_with_nocase(a, kEmbeddedOrigin) &&
      (a.size() == kEmbeddedOrigin.size() ||
       std::string_view("/?#:").find(a[kEmbeddedOrigin.size()]) != std::string_view::npos))
    return refuse("embedded");
  return {true, std::string(a), {}};
}

}  // namespace

LinkDecision check_link(std::string_view address, std::string_view store_web_base) {
  static constexpr std::string_view kStore = "market://details?id=";
  if (!starts_with_nocase(address, kStore)) return check_web(address);
  if (address.size() > kMaxLinkBytes) return refuse("length");
  std::string_view id = address.substr(kStore.size());
  bool good = !id.empty() && std::all_of(id.begin(), id.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
  if (!good) return refuse("store_id");
  // The joined address is measured again, so a long base can fail even when the store address
  // fitted.
  LinkDecision web = check_web(std::string(store_web_base) + std::string(id));
  if (!web.accepted) return refuse("store_base");
  return web;
}

}  // namespace flick
