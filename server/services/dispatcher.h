// dispatcher.h — the service's HTTP/JSON API as one function from a request to a response, with no sockets.
//
// The server executable feeds it what cpp-httplib received; the game can call it in-process with the same
// structs. The routes, bodies and status codes are documented in docs/services-api.md. Every request is checked:
// a body above 4 KiB is 413, malformed JSON or a bad field 400, a bad, expired or missing token 401, an unknown
// route, board or achievement 404, a known route with another method 405, and, when the options set them, more
// than the allowed submissions per player, sign-ins per client address or new players per client address 429
// (with Retry-After). A failing store gives 503 and one line to the error log (none when the store has written
// its own line for the outage). handle() may be called from several threads at once.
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
  // names in X-Forwarded-For. The per-address limits count by it (IPv6 by its /64). Empty in-process, where
  // no per-address limit applies.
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
  // Sign-ins allowed per client address in each minute, and of them the ones that make a new player in each hour;
  // 0 (the embedded default) allows any number.
  int sign_ins_per_minute = 0;
  int new_players_per_hour = 0;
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
