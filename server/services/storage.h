// storage.h — where the service keeps players, tokens, best scores, unlocks and submission counts.
//
// Two engines implement it: SQLite (one machine, one file or memory) and Redis (shared by several server
// processes). Every operation is safe to call from several threads at once, and each one is atomic on its own,
// so several server processes can share one store. A failure of the store (file, connection) throws
// StorageError; callers answer it as "service unavailable". Ids reaching here are already checked by the
// service (is_valid_id); the engines still pass every value as a bound parameter or a separate argument.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace flick::services {

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PlayerRecord {
  std::string id;
  std::string secret_hash;  // SHA-256 of the install secret, hex
  std::string display_name;
};

struct ScoreRow {
  std::string player_id;
  std::int64_t score = 0;
};

// A player's best on a board and how many players have a strictly higher best (the rank is that plus one).
struct Standing {
  std::int64_t best = 0;
  std::int64_t better = 0;
};

struct Unlocked {
  std::int64_t unlocked_at = 0;  // seconds since 1970 (UTC)
  bool newly = false;            // false when it was unlocked before
};

struct UnlockRow {
  std::string achievement_id;
  std::int64_t unlocked_at = 0;  // seconds since 1970 (UTC)
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Stores the player unless one with that id exists; returns what is stored afterwards (the first binding wins
  // when two sign-ins race).
  virtual PlayerRecord create_player_if_absent(const PlayerRecord& player) = 0;
  virtual std::optional<PlayerRecord> find_player(std::string_view player_id) = 0;
  virtual void set_display_name(std::string_view player_id, std::string_view name) = 0;

  // Makes `token_hash` the player's only valid token (the one before stops working).
  virtual void replace_token(std::string_view player_id, std::string_view token_hash) = 0;
  virtual std::optional<std::string> player_for_token(std::string_view token_hash) = 0;

  // Keeps the greater of the stored best and `score`; returns the standing afterwards.
  virtual Standing submit_best(std::string_view board, std::string_view player_id, std::int64_t score) = 0;
  // None before the player's first score on the board.
  virtual std::optional<Standing> standing(std::string_view board, std::string_view player_id) = 0;
  // The `count` highest bests, highest first; equal bests by player id, descending.
  virtual std::vector<ScoreRow> top(std::string_view board, int count) = 0;

  // Records the unlock unless there is one; returns the time of the first unlock.
  virtual Unlocked unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) = 0;
  virtual std::vector<UnlockRow> unlocks(std::string_view player_id) = 0;

  // The submission limit, over a sliding window: when the player has fewer than `limit` submissions admitted in
  // the last `window_seconds` (times t with now - window_seconds < t ≤ now), admits this one at `now` and returns
  // nullopt; otherwise admits nothing and returns the seconds until the oldest of them leaves the window.
  virtual std::optional<std::int64_t> admit_submission(std::string_view player_id, std::int64_t now, int limit,
                                                       int window_seconds) = 0;
};

// Opens a store from its address: "sqlite:PATH" (a file, created when missing), "sqlite::memory:" (nothing kept
// past the process) or "redis://HOST:PORT" (optionally followed by "/PREFIX", the prefix of every key; default
// "flick:"). Throws StorageError when the address is malformed or the store cannot be opened.
std::unique_ptr<Storage> open_storage(const std::string& address);
// The Redis store of open_storage (redis_storage.cpp); a build without a Redis client has one that
// throws StorageError saying so (no_redis_storage.cpp).
std::unique_ptr<Storage> open_redis_storage(const std::string& host, int port, const std::string& prefix);

}  // namespace flick::services
