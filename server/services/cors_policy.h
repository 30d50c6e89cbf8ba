// cors_policy.h — which web pages may call the service from a browser: the origins of the config's
// "http"/"cors_origins" (none by default), answered exactly as listed.
//
// A preflight (OPTIONS with Origin and Access-Control-Request-Method) from a listed origin is 204 with the
// methods (GET, HEAD, POST) and request headers (Authorization, Content-Type) the API uses, cached 10 minutes by
// the browser; from another origin it is 403. Every other reply to a listed origin names it in
// Access-Control-Allow-Origin and exposes Retry-After; replies carry "Vary: Origin" whenever any origin is
// listed, so that a cache never hands one origin's answer to another. No credentials (cookies) are involved:
// the API's token travels in Authorization, set by the page's script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/http_server.h"

namespace flick::services {

class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  // The reply to a preflight, or nullopt when REQUEST is not one.
  std::optional<HttpReply> preflight(const Request& request) const;
  // Adds the CORS headers of an actual reply to REQUEST.
  void decorate(const Request& request, HttpReply& reply) const;

 private:
  bool listed(const std::string& origin) const;

  std::vector<std::string> origins_;
};

}  // namespace flick::services
