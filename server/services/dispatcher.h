// dispatcher.h — the service's HTTP/JSON API as one function from a request to a response, with no sockets.
//
// The server executable feeds it what cpp-httplib received; the game can call it in-process with the same
// structs. The routes, bodies and status codes are documented in docs/services-api.md. Every request is checked:
// a body above 4 KiB is 413, malformed JSON or a bad field 400, a bad or missing token 401, an unknown route,
// board or achievement 404, a known route with another method 405, and, when the option is set, more than the
// allowed submissions per player per minute 429. A failing store gives 503 and one line to the error log.
// handle() may be called from several threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/leaderboard_service.h"

namespace flick::services {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // e.g. "/v1/boards/best/top?limit=10" (the query, if any, included)
  HeaderList headers;  // names in any case
  std::string body;
  // The client's IP address (canonical text): the socket's peer, or the address a configured trusted proxy
  // names in X-Forwarded-For. Empty in-process.
  std::string client_address;
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  HeaderList headers;  // extra headers (Allow, Retry-After)
};

struct DispatcherOptions {
  // Score submissions allowed per player in each minute; 0 (the embedded default) allows any number.
  int submissions_per_minute = 0;
  // Seconds since 1970; the system clock when empty.
  std::function<std::int64_t()> clock;
  // Receives one line per failure of the store (never a secret or a token).
  std::function<void(const std::string&)> error_log;
};

class Dispatcher {
 public:
  static constexpr std::size_t kMaxBody = 4096;

  Dispatcher(const ServiceConfig& config, Storage& storage, DispatcherOptions options = {});

  Response handle(const Request& request) const;

 private:
  Response route(const Request& request) const;
  std::int64_t now() const;

  mutable LeaderboardService service_;
  DispatcherOptions options_;
};

}  // namespace flick::services
