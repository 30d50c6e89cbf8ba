// storage.h — where the service keeps players, tokens, best scores, unlocks and admission counts.
//
// Two engines implement it: SQLite (one machine, one file or memory) and Redis (shared by several server
// processes). Every operation is safe to call from several threads at once, and each one is atomic on its own,
// so several server processes can share one store. A failure of the store (file, connection) throws
// StorageError; callers answer it as "service unavailable". Ids reaching here are already checked by the
// service (is_valid_id); the engines still pass every value as a bound parameter or a separate argument.
// Scores are whole numbers in 0 … 2^53 (kLargestScore): what a board's range may span.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace flick::services {

inline constexpr std::int64_t kLargestScore = std::int64_t{1} << 53;

class StorageError : public std::runtime_error {
 public:
  // `reported`: the store has already written a line about this failure to its log (one line per outage, not
  // one per request), so the caller need not.
  explicit StorageError(const std::string& message, bool reported = false)
      : std::runtime_error(message), reported_(reported) {}
  bool reported() const { return reported_; }

 private:
  bool reported_;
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

// A player's best on a board, how many players have a strictly higher best (the rank is that plus one), and how
// many players have a best on the board, all read at one moment.
struct Standing {
  std::int64_t best = 0;
  std::int64_t better = 0;
  std::int64_t players = 0;
};

// The player a token belongs to, their name and their standing on one board (none before their first score
// there); `players` counts the board's players either way.
struct TokenEntry {
  std::string player_id;
  std::string display_name;
  std::optional<Standing> standing;
  std::int64_t players = 0;
};

// What submit_for_token did: nothing (no such live token), nothing (the player is over the limit: `retry_after`
// seconds until one more fits), or kept the better best (`standing` afterwards).
struct TokenSubmission {
  enum class Outcome { kUnauthorized, kLimited, kStored } outcome = Outcome::kUnauthorized;
  std::string player_id;
  std::int64_t retry_after = 0;
  Standing standing;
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
  // The display names of the players, in their order ("" for an unknown id).
  virtual std::vector<std::string> display_names(const std::vector<std::string>& player_ids);
  virtual void set_display_name(std::string_view player_id, std::string_view name) = 0;

  // Makes `token_hash` the player's only valid token, for `lifetime_seconds` from `now` (seconds since 1970);
  // the one before stops working at once. Of several sign-ins at the same moment exactly one token stays valid.
  virtual void replace_token(std::string_view player_id, std::string_view token_hash, std::int64_t now,
                             std::int64_t lifetime_seconds) = 0;
  // The player whose current token this is, while now < its expiry; none otherwise.
  virtual std::optional<std::string> player_for_token(std::string_view token_hash, std::int64_t now) = 0;
  // player_for_token, the player's name and their standing on `board`, in one step (one round trip on Redis).
  virtual std::optional<TokenEntry> entry_for_token(std::string_view board, std::string_view token_hash,
                                                    std::int64_t now);

  // player_for_token, then (when `limit` > 0) admit(player, now, limit, window_seconds), then submit_best, in one
  // step (one round trip on Redis).
  virtual TokenSubmission submit_for_token(std::string_view board, std::string_view token_hash, std::int64_t now,
                                           std::int64_t score, int limit, int window_seconds);

  // Keeps the greater of the stored best and `score` (0 … kLargestScore); returns the standing afterwards.
  virtual Standing submit_best(std::string_view board, std::string_view player_id, std::int64_t score) = 0;
  // None before the player's first score on the board.
  virtual std::optional<Standing> standing(std::string_view board, std::string_view player_id) = 0;
  // How many players have a best on the board.
  virtual std::int64_t player_count(std::string_view board) = 0;
  // The `count` highest bests, highest first; equal bests by player id, descending.
  virtual std::vector<ScoreRow> top(std::string_view board, int count) = 0;
  // Takes the player's best off the board; false when there was none.
  virtual bool remove_score(std::string_view board, std::string_view player_id) = 0;

  // Records the unlock unless there is one; returns the time of the first unlock.
  virtual Unlocked unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) = 0;
  virtual std::vector<UnlockRow> unlocks(std::string_view player_id) = 0;

  // A limit over a sliding window, counted per subject (a player id for submissions; "sign-in:ADDRESS" and
  // "sign-up:ADDRESS" for what comes from one address): when the subject has fewer than `limit` admissions in the
  // last `window_seconds` (times t with now - window_seconds < t ≤ now), admits this one at `now` and returns
  // nullopt; otherwise admits nothing and returns the seconds until the oldest of them leaves the window.
  virtual std::optional<std::int64_t> admit(std::string_view subject, std::int64_t now, int limit,
                                            int window_seconds) = 0;
};

}  // namespace flick::services
