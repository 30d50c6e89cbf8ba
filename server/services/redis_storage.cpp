/*
 * Keeps players, tokens, boards, unlocks and admission times in one Redis server, under keys that
 * start with prefix_. Single commands go through command(), and steps that must not be interleaved
 * run as Lua scripts through eval(); both end in pipeline(), which borrows a connection, sends,
 * reads every reply and gives the connection back. The idle connections and the outage state are
 * shared by threads under mutex_. A broken connection or a loading server leads to fail(), which
 * starts or lengthens a back-off during which calls are refused at once. The next complete answer
 * ends it through recovered().
 */
#include "services/redis_storage.h"

#include <hiredis/hiredis.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "services/crypto.h"

namespace flick::services {

namespace {

using Command = std::vector<std::string>;
using Reply = RedisStorage::Reply;

constexpr std::chrono::milliseconds kFirstBackoff{100};
constexpr std::chrono::milliseconds kLongestBackoff{5000};

// Copies everything out of the hiredis reply, so the caller can free it straight away.
Reply convert(const redisReply* r) {
  Reply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = Reply::Kind::kInteger;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      out.kind = Reply::Kind::kText;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = Reply::Kind::kArray;
      // Elements are flattened to text, and nil becomes an empty string, so a missing hash field
      // and an empty one look the same to callers.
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
      out.kind = Reply::Kind::kError;
      out.text.assign(r->str, r->len);
      break;
    // Nil ends here and sets no kind; callers such as player_for_token take a reply that is not of
    // the expected kind as nothing found.
    default:
      break;
  }
  return out;
}

// Scores are whole numbers below 2^53, so Redis's text form of the double reads back exactly.
std::int64_t score_of(const std::string& text) {
  // strtod sets errno only on failure, so an old value has to be cleared first. An `end` that has
  // not moved means there were no digits.
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str()) throw StorageError("redis: a score that is not a number: " + text);
  return static_cast<std::int64_t>(value);
}

// Meant for whole numbers written by Redis or by this class; unlike score_of, it reads text
// without a leading number as 0 and does not throw.
std::int64_t integer_of(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// EVALSHA names a script by the lowercase hex SHA-1 of its exact source, which this produces.
std::string sha1_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1)
    throw StorageError("redis: SHA-1 of a script failed");
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xa7 becomes "a7".
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// A server that is starting reads its data first and answers LOADING meanwhile: an outage, not a fault.
bool is_unavailable(const Reply& reply) {
  // With position 0, rfind can match only at the start, which makes this a prefix test.
  return reply.kind == Reply::Kind::kError && reply.text.rfind("LOADING", 0) == 0;
}

}  // namespace

// Pairs a script's source with its digest. `text` must stay declared before `sha1`, because
// members are initialised in declaration order and the digest is taken from `text`.
struct RedisStorage::Script {
  explicit Script(std::string source) : text(std::move(source)), sha1(sha1_hex(text)) {}
  std::string text;
  std::string sha1;
};

namespace {

// The token check the scripts share: KEYS[1] the token's key; ARGV[1] the token's hash, ARGV[2] now, ARGV[3] the
// prefix of the player keys. Leaves the player's id and their hash's fields (token, token_expires, name) in `id`
// and `p`, or returns false.
constexpr const char* kTokenCheck = R"lua(
local id = redis.call('GET', KEYS[1])
if not id then return false end
local p = redis.call('HMGET', ARGV[3] .. id, 'token', 'token_expires', 'name')
if p[1] ~= ARGV[1] or not p[2] or tonumber(p[2]) <= tonumber(ARGV[2]) then return false end
)lua";

// The token's key and the player's hash must agree, so a token that has been replaced fails even
// if its key were still there. Expiry is compared with the caller's `now` as well as being left to
// the key's own lifetime. As a function-local static, the script is built and hashed once, on
// first use.
const RedisStorage::Script& token_script() {
  static const RedisStorage::Script script(std::string(kTokenCheck) + "return id\n");
  return script;
}

// KEYS[2] the board. {id, name, players} before the player's first score there, else {…, best, better}.
const RedisStorage::Script& entry_script() {
  // The '(' makes the lower bound exclusive, so ZCOUNT counts strictly better players: for bests
  // of 90, 80 and 80, a player at 80 has one better.
  static const RedisStorage::Script script(std::string(kTokenCheck) + R"lua(
local players = redis.call('ZCARD', KEYS[2])
local best = redis.call('ZSCORE', KEYS[2], id)
if not best then return {id, p[3] or '', players} end
return {id, p[3] or '', players, best, redis.call('ZCOUNT', KEYS[2], '(' .. best, '+inf')}
)lua");
  return script;
}

// KEYS[1] the player, KEYS[2] the new token's key; ARGV: player id, token hash, expiry, lifetime, prefix of the
// token keys. Run whole, so no other sign-in of the player comes between the read of the old token and the swap.
const RedisStorage::Script& sign_in_script() {
  // The player's hash names the one current token, which is how the previous token's key is found
  // and deleted. The new expiry is written twice: as a time in the hash, for the token check, and
  // as a lifetime on the key, so Redis drops it by itself.
  static const RedisStorage::Script script(R"lua(
local old = redis.call('HGET', KEYS[1], 'token')
if old and old ~= ARGV[2] then redis.call('DEL', ARGV[5] .. old) end
redis.call('HSET', KEYS[1], 'token', ARGV[2], 'token_expires', ARGV[3])
redis.call('SET', KEYS[2], ARGV[1], 'EX', ARGV[4])
return 1
)lua");
  return script;
}

// KEYS[1] the board; ARGV[1] the player. {best, better, players}, or false before the first score.
const RedisStorage::Script& standing_script() {
  // A Lua false reaches the client as nil, which standing() turns into nullopt.
  static const RedisStorage::Script script(R"lua(
local best = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not best then return false end
return {best, redis.call('ZCOUNT', KEYS[1], '(' .. best, '+inf'), redis.call('ZCARD', KEYS[1])}
)lua");
  return script;
}

// KEYS[1] the board; ARGV: the player, the score. Keeps the greater, then as standing_script.
const RedisStorage::Script& submit_script() {
  // GT still adds a new member but updates an existing one only upwards: with a best of 80,
  // submitting 70 leaves 80. The best is read back, since it may differ from the submitted score.
  static const RedisStorage::Script script(R"lua(
redis.call('ZADD', KEYS[1], 'GT', ARGV[2], ARGV[1])
local best = redis.call('ZSCORE', KEYS[1], ARGV[1])
return {best, redis.call('ZCOUNT', KEYS[1], '(' .. best, '+inf'), redis.call('ZCARD', KEYS[1])}
)lua");
  return script;
}

// admit(key, now, limit, window, member): storage.h's admit on the sorted set `key`; -1 when admitted, else the
// seconds until one more fits.
constexpr const char* kAdmitFunction = R"lua(
local function admit(key, now, limit, window, member)
  redis.call('ZREMRANGEBYSCORE', key, '-inf', now - window)
  if redis.call('ZCARD', key) >= limit then
    local oldest = redis.call('ZRANGE', key, 0, 0, 'WITHSCORES')
    return tonumber(oldest[2]) + window - now
  end
  redis.call('ZADD', key, now, member)
  redis.call('EXPIRE', key, window)
  return -1
end
)lua";

// KEYS[1] the subject's admission times; ARGV: now, limit, window, a member unique to this admission.
const RedisStorage::Script& admit_script() {
  // Times at or before now - window are dropped first, so a wait is at least 1 and cannot be
  // mistaken for -1. With limit 3, window 60 and admissions at 100, 110 and 130, a call at 140
  // waits 100 + 60 - 140 = 20 seconds.
  static const RedisStorage::Script script(
      std::string(kAdmitFunction) +
      "return admit(KEYS[1], tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3]), ARGV[4])\n");
  return script;
}

// KEYS[1] the token's key, KEYS[2] the board; ARGV[1..3] as kTokenCheck, then the score, the limit (0: none), the
// window, the prefix of the admission keys and a member unique to this admission. False for no live token,
// {id, -1, best, better, players} when stored, {id, seconds} when the player is over the limit.
const RedisStorage::Script& submit_for_token_script() {
  // The order matters: the token check supplies `id` for the admission key, and admission precedes
  // ZADD, so a refused submission changes no score. An admitted score counts against the limit
  // even when it does not beat the best. Limit 0 skips admit, which needs a stored time to work
  // out a wait.
  static const RedisStorage::Script script(std::string(kAdmitFunction) + kTokenCheck + R"lua(
local limit = tonumber(ARGV[5])
if limit > 0 then
  local wait = admit(ARGV[7] .. id, tonumber(ARGV[2]), limit, tonumber(ARGV[6]), ARGV[8])
  if wait >= 0 then return {id, wait} end
end
redis.call('ZADD', KEYS[2], 'GT', ARGV[4], id)
local best = redis.call('ZSCORE', KEYS[2], id)
return {id, -1, best, redis.call('ZCOUNT', KEYS[2], '(' .. best, '+inf'), redis.call('ZCARD', KEYS[2])}
)lua");
  return script;
}

// The order best, better, players must match what standing_script and submit_script return.
Standing standing_of(const Reply& reply) {
  if (reply.items.size() != 3) throw StorageError("redis: a malformed standing");
  return {score_of(reply.items[0]), integer_of(reply.items[1]), integer_of(reply.items[2])};
}

}  // namespace

// Connects at once, so an unreachable server fails construction instead of the first request. It
// does not go through fail(), so no back-off begins and nothing is logged.
RedisStorage::RedisStorage(std::string host, int port, std::string prefix, std::function<void(const std::string&)> log)
    : host_(std::move(host)), port_(port), prefix_(std::move(prefix)), log_(std::move(log)) {
  std::string reason;
  redisContext* c = connect(&reason);
  if (!c) throw StorageError("redis: " + where() + ": " + reason);
  give_back(c);
}

// Frees the idle connections only; a borrowed one belongs to the pipeline() call using it, so no
// call may still be running.
RedisStorage::~RedisStorage() {
  for (redisContext* c : idle_) redisFree(c);
}

std::string RedisStorage::where() const { return host_ + ":" + std::to_string(port_); }

// Returns a connection the caller owns, or null with `reason` filled in.
redisContext* RedisStorage::connect(std::string* reason) {
  timeval timeout{2, 0};
  redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!c || c->err) {
    *reason = c ? c->errstr : "out of memory";
    // redisFree accepts null, so this covers both a failed allocation and a context that carries
    // an error.
    redisFree(c);
    return nullptr;
  }
  // The timeout given above covers connecting only; this one limits later reads and writes to two
  // seconds as well, so a silent server cannot hold a thread indefinitely.
  redisSetTimeout(c, timeout);
  return c;
}

// Only a connection whose replies have all been read may come back; otherwise the next borrower
// would read answers to someone else's commands.
void RedisStorage::give_back(redisContext* context) {
  std::lock_guard lock(mutex_);
  idle_.push_back(context);
}

// Records a failed attempt and always throws. The caller must have freed its own connection
// already, since only the idle ones are dropped here. The line is logged after the lock is
// released, and only for the failure that starts an outage.
void RedisStorage::fail(const std::string& reason) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    Clock::time_point now = Clock::now();
    if (!down_) {
      down_ = true;
      down_since_ = now;
      backoff_ = kFirstBackoff;
      failed_while_down_ = 0;
      line = "error: storage: redis " + where() + ": " + reason +
             "; retrying with back-off (no further line until it answers again)";
    } else {
      // Successive failures wait 100, 200, 400, 800, 1600 and 3200 ms, then 5000 ms each time.
      // Several threads failing on commands already under way each double it.
      backoff_ = std::min<Clock::duration>(backoff_ * 2, kLongestBackoff);
    }
    retry_at_ = now + backoff_;
    // Lets another thread make the next attempt once retry_at_ has passed.
    reconnecting_ = false;
    ++failed_while_down_;
    // The other connections went to the same server: drop them rather than fail on each in turn.
    for (redisContext* c : idle_) redisFree(c);
    idle_.clear();
  }
  if (!line.empty() && log_) log_(line);
  throw StorageError("redis: " + where() + ": " + reason, static_cast<bool>(log_));
}

// Hands out an idle connection or opens a new one; the caller then owns it and must free it or
// give it back. During an outage one thread at a time may try to connect, while the others are
// refused without waiting for a timeout.
redisContext* RedisStorage::acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      redisContext* c = idle_.back();
      idle_.pop_back();
      return c;
    }
    if (down_) {
      if (reconnecting_ || Clock::now() < retry_at_) {
        ++failed_while_down_;
        throw StorageError("redis: " + where() + " is unreachable", static_cast<bool>(log_));
      }
      // This thread tries; the outage ends when its command has an answer (recovered()).
      reconnecting_ = true;
    }
  }
  // The lock is released by now: connecting may take two seconds, and fail() takes mutex_ itself.
  // As fail() throws, the connection returned is never null.
  std::string reason;
  redisContext* c = connect(&reason);
  if (!c) fail(reason);
  return c;
}

void RedisStorage::recovered() {
  if (!down_) return;
  std::string line;
  {
    std::lock_guard lock(mutex_);
    // Tested again under the lock: two threads may both pass the first test, but only one may end
    // the outage and log it.
    if (!down_) return;
    down_ = false;
    reconnecting_ = false;
    auto seconds = std::chrono::duration<double>(Clock::now() - down_since_).count();
    // snprintf cuts a longer line, such as one with a very long host name, and still terminates
    // it.
    char text[160];
    std::snprintf(text, sizeof text, "storage: redis %s answers again after %.1f s (%ld calls failed meanwhile)",
                  where().c_str(), seconds, failed_while_down_);
    line = text;
  }
  if (log_) log_(line);
}

// Sends all commands together and returns one reply for each, in order. Error replies are
// returned, not thrown, so callers must check the kinds. When it throws, the server may already
// have run some or all of the commands.
std::vector<Reply> RedisStorage::pipeline(const std::vector<Command>& commands) {
  redisContext* c = acquire();
  for (const Command& command : commands) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& a : command) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    // Passing lengths lets arguments hold any bytes, zero included. hiredis formats the command
    // into its own output buffer, so argv need not outlive this call.
    redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  std::vector<Reply> replies;
  bool loading = false;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    // The first call also writes out the buffered commands before it waits for a reply.
    if (redisGetReply(c, &raw) != REDIS_OK || !raw) {
      // Copied before redisFree, because errstr lives inside the context.
      std::string reason = c->errstr[0] ? c->errstr : "no reply";
      redisFree(c);  // the stream is out of step now: drop the connection
      fail(reason);
    }
    redisReply* r = static_cast<redisReply*>(raw);
    replies.push_back(convert(r));
    freeReplyObject(r);
    loading = loading || is_unavailable(replies.back());
  }
  // Judged only after every reply has been read. fail() throws, so a loading server neither ends
  // the outage nor gets its connection back into the pool.
  if (loading) {
    redisFree(c);
    fail("the server is still loading its data");
  }
  recovered();
  give_back(c);
  return replies;
}

// For a single command; turns an error reply into StorageError, so callers need only look at the
// value.
Reply RedisStorage::command(const Command& arguments) {
  Reply r = std::move(pipeline({arguments})[0]);
  if (r.kind == Reply::Kind::kError) throw StorageError("redis: " + r.text);
  return r;
}

// Runs a script by digest, with the source as fallback. The number of keys comes first, so Redis
// can split what follows into KEYS and ARGV.
Reply RedisStorage::eval(const Script& script, const std::vector<std::string>& keys,
                         const std::vector<std::string>& arguments) {
  Command call = {"EVALSHA", script.sha1, std::to_string(keys.size())};
  call.insert(call.end(), keys.begin(), keys.end());
  call.insert(call.end(), arguments.begin(), arguments.end());
  Reply r = std::move(pipeline({call})[0]);
  // NOSCRIPT means that nothing ran, so sending the call again cannot apply it twice.
  if (r.kind == Reply::Kind::kError && r.text.rfind("NOSCRIPT", 0) == 0) {
    // The server has not seen the script since it started: send it whole (it keeps it for the next EVALSHA).
    call[0] = "EVAL";
    call[1] = script.text;
    r = std::move(pipeline({call})[0]);
  }
  if (r.kind == Reply::Kind::kError) throw StorageError("redis: " + r.text);
  return r;
}

std::string RedisStorage::config_value(const std::string& name) {
  Reply r = command({"CONFIG", "GET", name});
  // CONFIG GET answers with name and value pairs: an unknown name gives none, and a pattern may
  // give several.
  if (r.items.size() != 2) throw StorageError("redis: CONFIG GET " + name + " gave no value");
  return r.items[1];
}

PlayerRecord RedisStorage::create_player_if_absent(const PlayerRecord& player) {
  std::string key = prefix_ + "player:" + player.id;
  // HSETNX on the secret decides which of two racing sign-ins binds the player.
  if (command({"HSETNX", key, "secret", player.secret_hash}).integer == 1) {
    // The name follows in a second command. If that fails, the player is bound with an empty name,
    // and the next sign-in with the same secret sets it, because the names differ.
    command({"HSET", key, "name", player.display_name});
    return player;
  }
  // The id was already bound, perhaps to another secret, so the caller must compare the hashes.
  std::optional<PlayerRecord> stored = find_player(player.id);
  if (!stored) throw StorageError("redis: the player vanished while signing in");
  return *stored;
}

std::optional<PlayerRecord> RedisStorage::find_player(std::string_view player_id) {
  std::string id(player_id);
  Reply r = command({"HMGET", prefix_ + "player:" + id, "secret", "name"});
  // An absent player gives two nils, which convert() makes empty strings; a hash without a secret
  // therefore counts as no player.
  if (r.items.size() != 2 || r.items[0].empty()) return std::nullopt;
  return PlayerRecord{id, r.items[0], r.items[1]};
}

// Fetches all names in one round trip. A player without a name yields an empty string, which keeps
// the result aligned with `player_ids`.
std::vector<std::string> RedisStorage::display_names(const std::vector<std::string>& player_ids) {
  if (player_ids.empty()) return {};
  std::vector<Command> commands;
  for (const std::string& id : player_ids) commands.push_back({"HGET", prefix_ + "player:" + id, "name"});
  std::vector<std::string> names;
  for (const Reply& r : pipeline(commands)) {
    if (r.kind == Reply::Kind::kError) throw StorageError("redis: " + r.text);
    names.push_back(r.text);
  }
  return names;
}

void RedisStorage::set_display_name(std::string_view player_id, std::string_view name) {
  command({"HSET", prefix_ + "player:" + std::string(player_id), "name", std::string(name)});
}

void RedisStorage::replace_token(std::string_view player_id, std::string_view token_hash, std::int64_t now,
                                 std::int64_t lifetime_seconds) {
  std::string id(player_id), hash(token_hash);
  // The script gets both the expiry time and the lifetime: at now 1,000 with 86,400 seconds, the
  // hash holds 87,400 and the key lives for 86,400.
  eval(sign_in_script(), {prefix_ + "player:" + id, prefix_ + "token:" + hash},
       {id, hash, std::to_string(now + lifetime_seconds), std::to_string(lifetime_seconds), prefix_ + "token:"});
}

std::optional<std::string> RedisStorage::player_for_token(std::string_view token_hash, std::int64_t now) {
  std::string hash(token_hash);
  Reply r = eval(token_script(), {prefix_ + "token:" + hash}, {hash, std::to_string(now), prefix_ + "player:"});
  // Unknown, replaced and expired tokens all come back as nil and cannot be told apart here.
  if (r.kind != Reply::Kind::kText) return std::nullopt;
  return r.text;
}

std::optional<TokenEntry> RedisStorage::entry_for_token(std::string_view board, std::string_view token_hash,
                                                        std::int64_t now) {
  std::string hash(token_hash);
  Reply r = eval(entry_script(), {prefix_ + "token:" + hash, prefix_ + "board:" + std::string(board)},
                 {hash, std::to_string(now), prefix_ + "player:"});
  if (r.kind != Reply::Kind::kArray) return std::nullopt;
  if (r.items.size() != 3 && r.items.size() != 5) throw StorageError("redis: a malformed entry");
  TokenEntry entry{r.items[0], r.items[1], std::nullopt, integer_of(r.items[2])};
  // Five items mean the player has a score on the board; the player count comes from item 2 in
  // both forms.
  if (r.items.size() == 5) entry.standing = Standing{score_of(r.items[3]), integer_of(r.items[4]), entry.players};
  return entry;
}

TokenSubmission RedisStorage::submit_for_token(std::string_view board, std::string_view token_hash, std::int64_t now,
                                               std::int64_t score, int limit, int window_seconds) {
  // Sorted-set scores are doubles, which cannot hold every whole number above 2^53: 2^53 + 1 would
  // read back as 2^53.
  if (score < 0 || score > kLargestScore)
    throw StorageError("redis: the score " + std::to_string(score) + " is outside 0 … 2^53");
  std::string hash(token_hash);
  // The random member keeps two submissions in the same second apart; with equal members the set
  // would hold, and count, only one.
  Reply r = eval(submit_for_token_script(), {prefix_ + "token:" + hash, prefix_ + "board:" + std::string(board)},
                 {hash, std::to_string(now), prefix_ + "player:", std::to_string(score), std::to_string(limit),
                  std::to_string(window_seconds), prefix_ + "rate:", random_hex(8)});
  TokenSubmission result;
  if (r.kind != Reply::Kind::kArray) return result;
  // The number of items tells the outcomes apart: two for a refusal with its wait, five for a
  // stored score.
  if (r.items.size() == 2) {
    result.outcome = TokenSubmission::Outcome::kLimited;
    result.player_id = r.items[0];
    result.retry_after = integer_of(r.items[1]);
    return result;
  }
  if (r.items.size() != 5) throw StorageError("redis: a malformed submission");
  result.outcome = TokenSubmission::Outcome::kStored;
  result.player_id = r.items[0];
  // Item 1 is the script's -1 marker and is skipped.
  result.standing = {score_of(r.items[2]), integer_of(r.items[3]), integer_of(r.items[4])};
  return result;
}

// Stores by player id directly, with neither a token check nor a submission limit.
Standing RedisStorage::submit_best(std::string_view board, std::string_view player_id, std::int64_t score) {
  if (score < 0 || score > kLargestScore)
    throw StorageError("redis: the score " + std::to_string(score) + " is outside 0 … 2^53");
  return standing_of(eval(submit_script(), {prefix_ + "board:" + std::string(board)},
                          {std::string(player_id), std::to_string(score)}));
}

std::optional<Standing> RedisStorage::standing(std::string_view board, std::string_view player_id) {
  Reply r = eval(standing_script(), {prefix_ + "board:" + std::string(board)}, {std::string(player_id)});
  if (r.kind != Reply::Kind::kArray) return std::nullopt;
  return standing_of(r);
}

std::int64_t RedisStorage::player_count(std::string_view board) {
  return command({"ZCARD", prefix_ + "board:" + std::string(board)}).integer;
}

std::vector<ScoreRow> RedisStorage::top(std::string_view board, int count) {
  // Needed because the end index is inclusive and -1 means the last element: a count of 0 would
  // ask for the whole board. A count of 10 asks for 0 to 9.
  if (count <= 0) return {};
  Reply r =
      command({"ZRANGE", prefix_ + "board:" + std::string(board), "0", std::to_string(count - 1), "REV", "WITHSCORES"});
  std::vector<ScoreRow> rows;
  // The reply alternates player and score, so each row takes two items.
  for (std::size_t i = 0; i + 1 < r.items.size(); i += 2) rows.push_back({r.items[i], score_of(r.items[i + 1])});
  return rows;
}

bool RedisStorage::remove_score(std::string_view board, std::string_view player_id) {
  return command({"ZREM", prefix_ + "board:" + std::string(board), std::string(player_id)}).integer == 1;
}

Unlocked RedisStorage::unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) {
  std::string key = prefix_ + "unlocks:" + std::string(player_id);
  std::string field(achievement);
  // HSETNX keeps the first time and HGET reads whichever is stored. Unlocked at 100 and again at
  // 200, the second call returns 100 and false.
  auto r = pipeline({{"HSETNX", key, field, std::to_string(now)}, {"HGET", key, field}});
  for (const Reply& reply : r)
    if (reply.kind == Reply::Kind::kError) throw StorageError("redis: " + reply.text);
  if (r[1].kind != Reply::Kind::kText) throw StorageError("redis: the unlock just stored is missing");
  return {integer_of(r[1].text), r[0].integer == 1};
}

std::vector<UnlockRow> RedisStorage::unlocks(std::string_view player_id) {
  Reply r = command({"HGETALL", prefix_ + "unlocks:" + std::string(player_id)});
  std::vector<UnlockRow> rows;
  // Fields and values alternate, in no promised order; LeaderboardService::achievements puts them
  // in the config's order.
  for (std::size_t i = 0; i + 1 < r.items.size(); i += 2) rows.push_back({r.items[i], integer_of(r.items[i + 1])});
  return rows;
}

std::optional<std::int64_t> RedisStorage::admit(std::string_view subject, std::int64_t now, int limit,
                                                int window_seconds) {
  // The "rate:" keys are shared with submit_for_token, so an admission under a player's id counts
  // against that player's submissions too.
  Reply r = eval(admit_script(), {prefix_ + "rate:" + std::string(subject)},
                 {std::to_string(now), std::to_string(limit), std::to_string(window_seconds), random_hex(8)});
  // The script's -1 means admitted and becomes nullopt; any other value is the wait in seconds.
  if (r.integer < 0) return std::nullopt;
  return r.integer;
}

}  // namespace flick::services
