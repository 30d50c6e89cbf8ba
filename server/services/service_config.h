// service_config.h — the leaderboards and achievements a service instance knows, read from its config file.
//
// The file is JSON:
//   {"boards": [{"id": "best_score", "name": "Best score", "min": 0, "max": 3}],
//    "achievements": [{"id": "first_goal", "name": "First goal"}],
//    "submissions_per_minute": 10, "sign_ins_per_minute": 10, "new_players_per_hour": 20,
//    "token_lifetime_days": 30}
// Ids are 1 to 64 characters of letters, digits, '_', '-' and '.'; they appear in the API's paths and in storage
// keys. A board's score range defaults to 0 … 10^9 and must lie within 0 … 2^53 (Redis keeps scores as doubles).
// The limits are what the server executable applies, 0 turning one off: "submissions_per_minute" per player
// (default 10), "sign_ins_per_minute" per client address (default 10) and "new_players_per_hour", the sign-ins
// that make a new player, per client address (default 20). A sign-in's token stays valid for
// "token_lifetime_days" (default 30, 1 … 3650); each sign-in makes a fresh one.
// "http" (optional) holds the server executable's HTTP settings, see HttpConfig; the in-process dispatcher
// ignores it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace flick::services {

struct BoardConfig {
  std::string id;
  std::string name;
  std::int64_t min_score = 0;
  std::int64_t max_score = 1'000'000'000;
};

struct AchievementConfig {
  std::string id;
  std::string name;
};

// How the server executable's HTTP layer bounds its clients (the config's "http" object, members named as here).
// Every deadline is in seconds; the keep-alive idle limit must be shorter than the header deadline.
struct HttpConfig {
  int workers = 8;                           // threads serving whichever connection is ready, its handler included
  double header_timeout_seconds = 10;        // a request's head complete after its connection was free for it
  double idle_timeout_seconds = 5;           // a kept-alive connection's next request begun within this
  double body_timeout_seconds = 10;          // a body complete after its head
  double write_timeout_seconds = 10;         // a client taking none of a reply for this is dropped
  int connections_per_address = 64;          // open connections (or, behind a trusted proxy, requests) per client
  int max_connections = 4096;                // open connections in all
  std::vector<std::string> trusted_proxies;  // peers whose X-Forwarded-For names the client (canonical text)
  std::vector<std::string> cors_origins;     // origins answered for CORS, e.g. "https://play.example.com"
};

struct ServiceConfig {
  std::vector<BoardConfig> boards;
  std::vector<AchievementConfig> achievements;
  int submissions_per_minute = 10;
  int sign_ins_per_minute = 10;
  int new_players_per_hour = 20;
  int token_lifetime_days = 30;
  HttpConfig http;

  // nullptr when no board or achievement has that id.
  const BoardConfig* board(std::string_view id) const;
  const AchievementConfig* achievement(std::string_view id) const;
};

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ConfigError naming the fault (unknown member, bad id, duplicate id, empty range, ...).
ServiceConfig parse_config(std::string_view json_text);
// Reads and parses the file; the error names the path.
ServiceConfig load_config(const std::string& path);

// 1 to 64 characters of [A-Za-z0-9_.-].
bool is_valid_id(std::string_view id);

// The canonical text of an IPv4 or IPv6 address ("::ffff:1.2.3.4" as "1.2.3.4"), or "" when TEXT is not one.
std::string canonical_address(std::string_view text);

}  // namespace flick::services
