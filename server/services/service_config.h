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

struct ServiceConfig {
  std::vector<BoardConfig> boards;
  std::vector<AchievementConfig> achievements;
  int submissions_per_minute = 10;
  int sign_ins_per_minute = 10;
  int new_players_per_hour = 20;
  int token_lifetime_days = 30;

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

}  // namespace flick::services
