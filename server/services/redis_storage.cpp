#include "services/redis_storage.h"

#include <hiredis/hiredis.h>

#include <cerrno>
#include <cstdlib>

#include "services/crypto.h"

namespace flick::services {

namespace {

using Command = std::vector<std::string>;

RedisStorage::Reply convert(const redisReply* r) {
  RedisStorage::Reply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisStorage::Reply::Kind::kInteger;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      out.kind = RedisStorage::Reply::Kind::kText;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisStorage::Reply::Kind::kArray;
      for (std::size_t i = 0; i < r->elements; ++i) {
        const redisReply* e = r->element[i];
        if (e->type == REDIS_REPLY_INTEGER)
          out.items.push_back(std::to_string(e->integer));
        else if (e->str)
          out.items.emplace_back(e->str, e->len);
        else
          out.items.emplace_back();
      }
      break;
    case REDIS_REPLY_ERROR:
      throw StorageError("redis: " + std::string(r->str, r->len));
    default:
      break;
  }
  return out;
}

// Scores are whole numbers below 2^53, so Redis's text form of the double reads back exactly.
std::int64_t score_of(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str()) throw StorageError("redis: a score that is not a number: " + text);
  return static_cast<std::int64_t>(value);
}

}  // namespace

RedisStorage::RedisStorage(std::string host, int port, std::string prefix)
    : host_(std::move(host)), port_(port), prefix_(std::move(prefix)) {
  give_back(connect());
}

RedisStorage::~RedisStorage() {
  for (redisContext* c : idle_) redisFree(c);
}

redisContext* RedisStorage::connect() {
  timeval timeout{2, 0};
  redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!c || c->err) {
    std::string reason = c ? c->errstr : "out of memory";
    redisFree(c);
    throw StorageError("redis: " + host_ + ":" + std::to_string(port_) + ": " + reason);
  }
  redisSetTimeout(c, timeout);
  return c;
}

void RedisStorage::give_back(redisContext* context) {
  std::lock_guard lock(mutex_);
  idle_.push_back(context);
}

std::vector<RedisStorage::Reply> RedisStorage::pipeline(const std::vector<Command>& commands) {
  redisContext* c = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      c = idle_.back();
      idle_.pop_back();
    }
  }
  if (!c) c = connect();
  for (const Command& command : commands) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& a : command) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  std::vector<Reply> replies;
  std::string failure;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(c, &raw) != REDIS_OK || !raw) {
      std::string reason = c->errstr[0] ? c->errstr : "no reply";
      redisFree(c);  // the stream is out of step now: drop the connection
      throw StorageError("redis: " + reason);
    }
    redisReply* r = static_cast<redisReply*>(raw);
    try {
      replies.push_back(convert(r));
    } catch (const StorageError& e) {
      if (failure.empty()) failure = e.what();
      replies.emplace_back();
    }
    freeReplyObject(r);
  }
  give_back(c);
  if (!failure.empty()) throw StorageError(failure);
  return replies;
}

PlayerRecord RedisStorage::create_player_if_absent(const PlayerRecord& player) {
  std::string key = prefix_ + "player:" + player.id;
  // HSETNX on the secret decides which of two racing sign-ins binds the player.
  auto created = pipeline({{"HSETNX", key, "secret", player.secret_hash}});
  if (created[0].integer == 1) {
    pipeline({{"HSET", key, "name", player.display_name}});
    return player;
  }
  std::optional<PlayerRecord> stored = find_player(player.id);
  if (!stored) throw StorageError("redis: the player vanished while signing in");
  return *stored;
}

std::optional<PlayerRecord> RedisStorage::find_player(std::string_view player_id) {
  std::string id(player_id);
  auto r = pipeline({{"HMGET", prefix_ + "player:" + id, "secret", "name"}});
  if (r[0].items.size() != 2 || r[0].items[0].empty()) return std::nullopt;
  return PlayerRecord{id, r[0].items[0], r[0].items[1]};
}

void RedisStorage::set_display_name(std::string_view player_id, std::string_view name) {
  pipeline({{"HSET", prefix_ + "player:" + std::string(player_id), "name", std::string(name)}});
}

void RedisStorage::replace_token(std::string_view player_id, std::string_view token_hash) {
  std::string id(player_id);
  std::string key = prefix_ + "player:" + id;
  auto old = pipeline({{"HGET", key, "token"}});
  std::vector<Command> commands = {{"SET", prefix_ + "token:" + std::string(token_hash), id},
                                   {"HSET", key, "token", std::string(token_hash)}};
  if (old[0].kind == Reply::Kind::kText && !old[0].text.empty() && old[0].text != token_hash)
    commands.push_back({"DEL", prefix_ + "token:" + old[0].text});
  pipeline(commands);
}

std::optional<std::string> RedisStorage::player_for_token(std::string_view token_hash) {
  auto r = pipeline({{"GET", prefix_ + "token:" + std::string(token_hash)}});
  if (r[0].kind != Reply::Kind::kText) return std::nullopt;
  return r[0].text;
}

// Both scripts touch only the board's key (KEYS[1]), so they run on the node that holds the board. The rank is
// ZCOUNT board (best +inf: the players strictly above.
constexpr const char* kStandingScript = R"lua(
local best = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not best then return false end
return {best, redis.call('ZCOUNT', KEYS[1], '(' .. best, '+inf')})lua";

constexpr const char* kSubmitScript = R"lua(
redis.call('ZADD', KEYS[1], 'GT', ARGV[2], ARGV[1])
local best = redis.call('ZSCORE', KEYS[1], ARGV[1])
return {best, redis.call('ZCOUNT', KEYS[1], '(' .. best, '+inf')})lua";

namespace {

Standing standing_of(const RedisStorage::Reply& reply) {
  if (reply.items.size() != 2) throw StorageError("redis: a malformed standing");
  return {score_of(reply.items[0]), std::strtoll(reply.items[1].c_str(), nullptr, 10)};
}

}  // namespace

Standing RedisStorage::submit_best(std::string_view board, std::string_view player_id, std::int64_t score) {
  auto r = pipeline({{"EVAL", kSubmitScript, "1", prefix_ + "board:" + std::string(board), std::string(player_id),
                      std::to_string(score)}});
  return standing_of(r[0]);
}

std::optional<Standing> RedisStorage::standing(std::string_view board, std::string_view player_id) {
  auto r = pipeline({{"EVAL", kStandingScript, "1", prefix_ + "board:" + std::string(board), std::string(player_id)}});
  if (r[0].kind != Reply::Kind::kArray) return std::nullopt;
  return standing_of(r[0]);
}

std::vector<ScoreRow> RedisStorage::top(std::string_view board, int count) {
  if (count <= 0) return {};
  auto r = pipeline(
      {{"ZRANGE", prefix_ + "board:" + std::string(board), "0", std::to_string(count - 1), "REV", "WITHSCORES"}});
  std::vector<ScoreRow> rows;
  for (std::size_t i = 0; i + 1 < r[0].items.size(); i += 2)
    rows.push_back({r[0].items[i], score_of(r[0].items[i + 1])});
  return rows;
}

Unlocked RedisStorage::unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) {
  std::string key = prefix_ + "unlocks:" + std::string(player_id);
  std::string field(achievement);
  auto r = pipeline({{"HSETNX", key, field, std::to_string(now)}, {"HGET", key, field}});
  if (r[1].kind != Reply::Kind::kText) throw StorageError("redis: the unlock just stored is missing");
  return {std::strtoll(r[1].text.c_str(), nullptr, 10), r[0].integer == 1};
}

std::vector<UnlockRow> RedisStorage::unlocks(std::string_view player_id) {
  auto r = pipeline({{"HGETALL", prefix_ + "unlocks:" + std::string(player_id)}});
  std::vector<UnlockRow> rows;
  for (std::size_t i = 0; i + 1 < r[0].items.size(); i += 2)
    rows.push_back({r[0].items[i], std::strtoll(r[0].items[i + 1].c_str(), nullptr, 10)});
  return rows;
}

// KEYS[1] the player's submission times; ARGV: now, limit, window, a member unique to this submission.
constexpr const char* kAdmitScript = R"lua(
local now, limit, window = tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3])
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now - window)
if redis.call('ZCARD', KEYS[1]) >= limit then
  local oldest = redis.call('ZRANGE', KEYS[1], 0, 0, 'WITHSCORES')
  return tonumber(oldest[2]) + window - now
end
redis.call('ZADD', KEYS[1], now, ARGV[4])
redis.call('EXPIRE', KEYS[1], window)
return -1)lua";

std::optional<std::int64_t> RedisStorage::admit_submission(std::string_view player_id, std::int64_t now, int limit,
                                                           int window_seconds) {
  auto r = pipeline({{"EVAL", kAdmitScript, "1", prefix_ + "rate:" + std::string(player_id), std::to_string(now),
                      std::to_string(limit), std::to_string(window_seconds), random_hex(8)}});
  if (r[0].integer < 0) return std::nullopt;
  return r[0].integer;
}

std::unique_ptr<Storage> open_redis_storage(const std::string& host, int port, const std::string& prefix) {
  return std::make_unique<RedisStorage>(host, port, prefix);
}

}  // namespace flick::services
