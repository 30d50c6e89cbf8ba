// leaderboard_service.h — the service's rules: players, best scores and ranks, achievements.
//
// A player is a random id and a random install secret, both made by the client. The first sign-in binds the id to
// the secret's SHA-256 (trust on first use); a later sign-in with another secret is refused. A sign-in returns a
// fresh bearer token (only its hash is stored; the one before stops working) that later requests carry, valid for
// the config's token_lifetime_days.
// A board keeps each player's best score; a player's rank is 1 + the number of players with a strictly better
// best, so equal bests share a rank. An achievement is unlocked once per player, at the time of the first unlock.
// Failures are ServiceError with the HTTP status they answer to; storage failures pass through as StorageError.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/service_config.h"
#include "services/storage.h"

namespace flick::services {

class ServiceError : public std::runtime_error {
 public:
  ServiceError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// 429: a limit is reached; one more fits in `retry_after` seconds.
class LimitError : public ServiceError {
 public:
  LimitError(const std::string& message, std::int64_t retry_after)
      : ServiceError(429, message), retry_after_(retry_after) {}
  std::int64_t retry_after() const { return retry_after_; }

 private:
  std::int64_t retry_after_;
};

struct SignIn {
  std::string player_id;
  std::string display_name;
  std::string token;
};

struct Entry {
  std::string player_id;
  std::string display_name;
  std::optional<std::int64_t> score;  // none before the player's first score on the board
  std::optional<std::int64_t> rank;   // from 1; none with no score
  std::int64_t players = 0;           // how many players have a score on the board
};

struct Top {
  std::vector<Entry> entries;
  std::int64_t players = 0;  // how many players have a score on the board
};

struct AchievementState {
  const AchievementConfig* achievement = nullptr;
  std::optional<std::int64_t> unlocked_at;
};

class LeaderboardService {
 public:
  static constexpr int kMaxTop = 100;

  LeaderboardService(const ServiceConfig& config, Storage& storage) : config_(config), storage_(storage) {}

  // Player ids are 8 to 64 of [A-Za-z0-9_.-]; secrets 16 to 256 printable ASCII characters; display names as
  // display_name.h says (empty: "Player " and the id's last four characters).
  // ServiceError 400 unless the three are fit for a sign-in (sign_in checks them too).
  static void check_sign_in(const std::string& player_id, const std::string& secret, const std::string& display_name);
  SignIn sign_in(const std::string& player_id, const std::string& secret, const std::string& display_name,
                 std::int64_t now);
  // The player the token belongs to; ServiceError 401 otherwise (also once it has expired).
  std::string authenticate(const std::string& token, std::int64_t now);

  const BoardConfig& board(const std::string& board_id) const;  // 404 when unknown
  // Keeps the better of the token's player's best and `score` (400 outside the board's range, 401 as
  // authenticate), first admitting it against `per_minute` submissions of the player in the last minute (0: no
  // limit; LimitError when over it), in one step (one round trip on Redis); returns the entry after.
  Entry submit_for_token(const std::string& board_id, const std::string& token, std::int64_t score, std::int64_t now,
                         int per_minute);
  // The entry of the token's player (401 as authenticate), read with the token check in one step.
  Entry entry_for_token(const std::string& board_id, const std::string& token, std::int64_t now);
  Top top(const std::string& board_id, int count);  // count 1 … kMaxTop
  // Takes the player's scores off every configured board; returns the boards that had one.
  std::vector<std::string> remove_scores(const std::string& player_id);

  const AchievementConfig& achievement(const std::string& achievement_id) const;  // 404 when unknown
  Unlocked unlock(const std::string& player_id, const std::string& achievement_id, std::int64_t now);
  // Every configured achievement, in the config's order, with the player's unlock time if any.
  std::vector<AchievementState> achievements(const std::string& player_id);

  const ServiceConfig& config() const { return config_; }
  Storage& storage() { return storage_; }

 private:
  const ServiceConfig& config_;
  Storage& storage_;
};

}  // namespace flick::services
