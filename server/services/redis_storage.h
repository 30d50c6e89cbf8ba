// redis_storage.h — the service's store in Redis, shared by any number of server processes.
//
// Keys, all below a prefix (default "flick:"):
//   PREFIX board:BOARD         sorted set: member player id, score the player's best (ZADD GT keeps the best)
//   PREFIX player:ID           hash: secret (hash of the install secret), name, token (hash of the live token),
//                              token_expires (seconds since 1970)
//   PREFIX token:HASH          string: the player id the token was made for, expiring with the token
//   PREFIX unlocks:ID          hash: achievement id → unlock time
//   PREFIX rate:SUBJECT        sorted set of a subject's recent admissions (storage.h's admit), expiring
// A token is valid only while it is the one its player's hash names and its expiry has not come: the sign-in
// swaps the hash's token and deletes the old token's key in one script, so of several sign-ins at once exactly
// one token stays valid. A rank is ZCOUNT board (best +inf, plus one. Each operation that reads more than one key
// is one Lua script (sent by its SHA-1, EVALSHA, and in full only when the server does not know it yet), so a
// rank with its token check and the player's name is one round trip. The scripts read keys they derive from
// others (the player of a token), so the store is one Redis server (with replicas), not a Redis Cluster.
//
// Commands go out as argument vectors (never formatted text), so no value can change a command. Each thread
// borrows a connection from a pool. When Redis cannot be reached (or a command's connection fails), the store is
// in an outage: it writes one line to its log, drops its idle connections and fails every call at once (a
// StorageError marked as reported) until a new connection succeeds; reconnecting is tried by one thread at a
// time, 100 ms after the failure and then at doubling intervals up to 5 s. When a command has its answer again
// it writes one more line, with the outage's length.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "services/storage.h"

struct redisContext;

namespace flick::services {

class RedisStorage final : public Storage {
 public:
  // `log` receives the outage lines (none when empty: then each failure is an unreported StorageError).
  // Connects once to check the server (throws StorageError when it cannot be reached).
  RedisStorage(std::string host, int port,
               std::string prefix = "flick:", std::function<void(const std::string&)> log = {});
  ~RedisStorage() override;
  RedisStorage(const RedisStorage&) = delete;
  RedisStorage& operator=(const RedisStorage&) = delete;

  // The server's setting of that name (CONFIG GET); throws StorageError when the server refuses CONFIG.
  std::string config_value(const std::string& name);

  PlayerRecord create_player_if_absent(const PlayerRecord& player) override;
  std::optional<PlayerRecord> find_player(std::string_view player_id) override;
  std::vector<std::string> display_names(const std::vector<std::string>& player_ids) override;
  void set_display_name(std::string_view player_id, std::string_view name) override;
  void replace_token(std::string_view player_id, std::string_view token_hash, std::int64_t now,
                     std::int64_t lifetime_seconds) override;
  std::optional<std::string> player_for_token(std::string_view token_hash, std::int64_t now) override;
  std::optional<TokenEntry> entry_for_token(std::string_view board, std::string_view token_hash,
                                            std::int64_t now) override;
  TokenSubmission submit_for_token(std::string_view board, std::string_view token_hash, std::int64_t now,
                                   std::int64_t score, int limit, int window_seconds) override;
  Standing submit_best(std::string_view board, std::string_view player_id, std::int64_t score) override;
  std::optional<Standing> standing(std::string_view board, std::string_view player_id) override;
  std::int64_t player_count(std::string_view board) override;
  std::vector<ScoreRow> top(std::string_view board, int count) override;
  bool remove_score(std::string_view board, std::string_view player_id) override;
  Unlocked unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) override;
  std::vector<UnlockRow> unlocks(std::string_view player_id) override;
  std::optional<std::int64_t> admit(std::string_view subject, std::int64_t now, int limit, int window_seconds) override;

  // A reply reduced to what the service reads: nil, an integer, a text, an array of texts, or an error.
  struct Reply {
    enum class Kind { kNil, kInteger, kText, kArray, kError } kind = Kind::kNil;
    long long integer = 0;
    std::string text;                // a text's or an error's
    std::vector<std::string> items;  // an array's elements (texts; integers written out; nil as "")
  };
  struct Script;

  // Sends the commands in one round trip and returns their replies (error replies included).
  std::vector<Reply> pipeline(const std::vector<std::vector<std::string>>& commands);

 private:
  using Clock = std::chrono::steady_clock;

  Reply command(const std::vector<std::string>& arguments);
  Reply eval(const Script& script, const std::vector<std::string>& keys, const std::vector<std::string>& arguments);
  redisContext* acquire();
  redisContext* connect(std::string* reason);
  void give_back(redisContext* context);
  [[noreturn]] void fail(const std::string& reason);  // an outage begins or goes on; throws
  void recovered();                                   // a command had its answer: an outage, if any, is over
  std::string where() const;

  std::string host_;
  int port_;
  std::string prefix_;
  std::function<void(const std::string&)> log_;
  std::mutex mutex_;  // guards everything below
  std::vector<redisContext*> idle_;
  std::atomic<bool> down_{false};  // in an outage (read without the lock after each command)
  bool reconnecting_ = false;      // one thread tries a connection during an outage
  Clock::time_point down_since_;
  Clock::time_point retry_at_;
  Clock::duration backoff_{};
  long failed_while_down_ = 0;
};

}  // namespace flick::services
