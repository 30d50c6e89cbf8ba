// redis_storage.h — the service's store in Redis, shared by any number of server processes.
//
// Every command touches one key, so a Redis Cluster can place each board (and each player's keys) on its own
// node. Keys, all below a prefix (default "flick:"):
//   PREFIX board:BOARD         sorted set: member player id, score the player's best (ZADD GT keeps the best)
//   PREFIX player:ID           hash: secret (hash of the install secret), name, token (hash of the live token)
//   PREFIX token:HASH          string: the player id the token belongs to
//   PREFIX unlocks:ID          hash: achievement id → unlock time
//   PREFIX rate:ID             sorted set of the player's recent submission times, expiring
// A rank is ZCOUNT board (best +inf, plus one; a small Lua script on the board's key reads the best and counts in
// one round trip (and, for a submission, does the ZADD GT first). Commands go out as argument vectors (never formatted
// text), so no value can change a command. Each thread borrows a connection from a pool; a connection that fails is
// dropped and the next call opens a fresh one.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "services/storage.h"

struct redisContext;

namespace flick::services {

class RedisStorage final : public Storage {
 public:
  // Connects once to check the server (throws StorageError when it cannot be reached).
  RedisStorage(std::string host, int port, std::string prefix = "flick:");
  ~RedisStorage() override;
  RedisStorage(const RedisStorage&) = delete;
  RedisStorage& operator=(const RedisStorage&) = delete;

  PlayerRecord create_player_if_absent(const PlayerRecord& player) override;
  std::optional<PlayerRecord> find_player(std::string_view player_id) override;
  void set_display_name(std::string_view player_id, std::string_view name) override;
  void replace_token(std::string_view player_id, std::string_view token_hash) override;
  std::optional<std::string> player_for_token(std::string_view token_hash) override;
  Standing submit_best(std::string_view board, std::string_view player_id, std::int64_t score) override;
  std::optional<Standing> standing(std::string_view board, std::string_view player_id) override;
  std::vector<ScoreRow> top(std::string_view board, int count) override;
  Unlocked unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) override;
  std::vector<UnlockRow> unlocks(std::string_view player_id) override;
  std::optional<std::int64_t> admit_submission(std::string_view player_id, std::int64_t now, int limit,
                                               int window_seconds) override;

  // Sends the commands in one round trip and returns their replies (see the .cpp's Reply).
  struct Reply;
  std::vector<Reply> pipeline(const std::vector<std::vector<std::string>>& commands);

 private:
  redisContext* connect();
  void give_back(redisContext* context);

  std::string host_;
  int port_;
  std::string prefix_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

// A reply reduced to what the service reads: nil, an integer, a text, or an array of texts.
struct RedisStorage::Reply {
  enum class Kind { kNil, kInteger, kText, kArray } kind = Kind::kNil;
  long long integer = 0;
  std::string text;
  std::vector<std::string> items;  // an array's elements (texts; integers written out; nil as "")
};

}  // namespace flick::services
