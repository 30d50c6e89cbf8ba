/*
 * Decides by the Origin header which web pages a browser lets read the replies. The caller asks
 * preflight() first, runs the request itself only on nullopt, and then passes that reply through
 * decorate().
 */
#include "services/cors_policy.h"

#include <algorithm>

#include "services/http_request_head.h"

namespace flick::services {

namespace {

const std::string* header(const Request& request, std::string_view name) {
  for (const auto& [n, value] : request.headers)
    if (same_token(n, name)) return &value;
  return nullptr;
}

}  // namespace

// Compares the exact text, so case, port and a trailing slash all count.
bool CorsPolicy::listed(const std::string& origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::optional<HttpReply> CorsPolicy::preflight(const Request& request) const {
  const std::string* origin = header(request, "origin");
  // An OPTIONS request that lacks either header is not a preflight and goes on to the ordinary
  // handling.
  if (request.method != "OPTIONS" || !origin || !header(request, "access-control-request-method")) return std::nullopt;
  if (!listed(*origin)) {
    HttpReply refused = HttpServer::error_reply(403, "this origin may not call the service");
    refused.headers.emplace_back("Vary", "Origin");
    return refused;
  }
  HttpReply r;
  r.status = 204;
  r.headers = {{"Access-Control-Allow-Origin", *origin},
               {"Access-Control-Allow-Methods", "GET, HEAD, POST"},
               {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
               {"Access-Control-Max-Age", "600"},
               {"Vary", "Origin"}};
  return r;
}

void CorsPolicy::decorate(const Request& request, HttpReply& reply) const {
  if (origins_.empty()) return;
  const std::string* origin = header(request, "origin");
  if (origin && listed(*origin)) {
    reply.headers.emplace_back("Access-Control-Allow-Origin", *origin);
    reply.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
  }
  // Added for unlisted or absent origins too: such a reply lacks the allow header, and a cache
  // must not reuse it for a listed page.
  reply.headers.emplace_back("Vary", "Origin");
}

}  // namespace flick::services
