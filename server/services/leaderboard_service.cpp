/*
 * Checks client input, runs it against Storage and shapes the result into SignIn, Entry or Top.
 * Secrets and tokens are hashed here, so storage receives only their SHA-256; the raw token leaves
 * once, in the result of sign_in. An unknown board or achievement id is refused before storage is
 * asked. Calls that carry a token pass its hash down, and storage finds the player from it. Ranks
 * are worked out here, from counts of strictly better players or, in a top list, from positions.
 */
#include "services/leaderboard_service.h"

#include "services/crypto.h"
#include "services/display_name.h"

namespace flick::services {

namespace {

bool is_valid_player_id(const std::string& id) { return id.size() >= 8 && is_valid_id(id); }

bool is_valid_secret(const std::string& secret) {
  if (secret.size() < 16 || secret.size() > 256) return false;
  // The range leaves out the space and control characters. Where char is signed, bytes from 0x80
  // up are negative and fail the first comparison; where it is unsigned, they fail the second.
  for (char c : secret)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

}  // namespace

void LeaderboardService::check_sign_in(const std::string& player_id, const std::string& secret,
                                       const std::string& display_name) {
  if (!is_valid_player_id(player_id)) throw ServiceError(400, "player_id must be 8 to 64 of [A-Za-z0-9_.-]");
  if (!is_valid_secret(secret)) throw ServiceError(400, "secret must be 16 to 256 printable ASCII characters");
  if (!display_name.empty() && !is_valid_display_name(display_name))
    throw ServiceError(
        400, "display_name must be at most 64 bytes of UTF-8 without control, format or separator characters");
}

SignIn LeaderboardService::sign_in(const std::string& player_id, const std::string& secret,
                                   const std::string& display_name, std::int64_t now) {
  check_sign_in(player_id, secret, display_name);
  // The check above guarantees at least 8 characters, so the subtraction cannot wrap: an id ending
  // in 7f3a becomes "Player 7f3a".
  std::string name = display_name.empty() ? "Player " + player_id.substr(player_id.size() - 4) : display_name;
  std::string secret_hash = sha256_hex(secret);
  // Returns the record as stored, new or old, so a first and a later sign-in pass through the same
  // comparison below.
  PlayerRecord stored = storage_.create_player_if_absent({player_id, secret_hash, name});
  // Must come before the rename and the token swap, or a caller with the wrong secret could rename
  // the player or end their session.
  if (!same_text(stored.secret_hash, secret_hash)) throw ServiceError(403, "this player is bound to another secret");
  if (stored.display_name != name) storage_.set_display_name(player_id, name);
  std::string token = random_hex(32);
  // Widened before the multiplication, so the product is formed in 64 bits: 30 days give 2,592,000
  // seconds.
  storage_.replace_token(player_id, sha256_hex(token), now, std::int64_t{config_.token_lifetime_days} * 86'400);
  return {player_id, name, token};
}

std::string LeaderboardService::authenticate(const std::string& token, std::int64_t now) {
  if (token.size() != 64) throw ServiceError(401, "a valid bearer token is required");
  std::optional<std::string> player = storage_.player_for_token(sha256_hex(token), now);
  if (!player) throw ServiceError(401, "a valid bearer token is required");
  return *player;
}

const BoardConfig& LeaderboardService::board(const std::string& board_id) const {
  const BoardConfig* b = config_.board(board_id);
  if (!b) throw ServiceError(404, "no such board");
  return *b;
}

Entry LeaderboardService::submit_for_token(const std::string& board_id, const std::string& token, std::int64_t score,
                                           std::int64_t now, int per_minute) {
  // Board and range are checked before storage is called, so a refused score uses up none of the
  // player's submissions per minute.
  const BoardConfig& b = board(board_id);
  if (score < b.min_score || score > b.max_score)
    throw ServiceError(400, "score must be " + std::to_string(b.min_score) + " … " + std::to_string(b.max_score));
  if (token.size() != 64) throw ServiceError(401, "a valid bearer token is required");
  TokenSubmission done = storage_.submit_for_token(board_id, sha256_hex(token), now, score, per_minute, 60);
  switch (done.outcome) {
    case TokenSubmission::Outcome::kUnauthorized:
      throw ServiceError(401, "a valid bearer token is required");
    case TokenSubmission::Outcome::kLimited:
      throw LimitError("at most " + std::to_string(per_minute) + " submissions per minute", done.retry_after);
    case TokenSubmission::Outcome::kStored:
      break;
  }
  // The name stays empty in this answer. With 3 players strictly better, the rank is 4.
  return {done.player_id, "", done.standing.best, 1 + done.standing.better, done.standing.players};
}

Entry LeaderboardService::entry_for_token(const std::string& board_id, const std::string& token, std::int64_t now) {
  board(board_id);
  if (token.size() != 64) throw ServiceError(401, "a valid bearer token is required");
  std::optional<TokenEntry> found = storage_.entry_for_token(board_id, sha256_hex(token), now);
  if (!found) throw ServiceError(401, "a valid bearer token is required");
  // A live token without a score is not a failure: score and rank stay empty while the player
  // count is still filled in.
  Entry e{found->player_id, found->display_name, std::nullopt, std::nullopt, found->players};
  if (found->standing) {
    e.score = found->standing->best;
    e.rank = 1 + found->standing->better;
  }
  return e;
}

Top LeaderboardService::top(const std::string& board_id, int count) {
  board(board_id);
  if (count < 1 || count > kMaxTop) throw ServiceError(400, "limit must be 1 … " + std::to_string(kMaxTop));
  std::vector<ScoreRow> rows = storage_.top(board_id, count);
  std::vector<std::string> ids;
  for (const ScoreRow& row : rows) ids.push_back(row.player_id);
  // Names are matched to rows by index, so storage must return one per id, in the same order.
  std::vector<std::string> names = storage_.display_names(ids);
  Top result;
  result.players = storage_.player_count(board_id);
  std::int64_t rank = 0;
  // Bests of 90, 80, 80 and 70 get ranks 1, 2, 2 and 4: a tie keeps the rank, and the next lower
  // score takes its position.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Equal bests share the rank of the first of them.
    if (result.entries.empty() || *result.entries.back().score != rows[i].score)
      rank = static_cast<std::int64_t>(i + 1);
    result.entries.push_back({rows[i].player_id, names[i], rows[i].score, rank, result.players});
  }
  return result;
}

std::vector<std::string> LeaderboardService::remove_scores(const std::string& player_id) {
  std::vector<std::string> removed;
  // Boards are cleared one by one, so a storage failure midway leaves the earlier ones already
  // cleared.
  for (const BoardConfig& b : config_.boards)
    if (storage_.remove_score(b.id, player_id)) removed.push_back(b.id);
  return removed;
}

const AchievementConfig& LeaderboardService::achievement(const std::string& achievement_id) const {
  const AchievementConfig* a = config_.achievement(achievement_id);
  if (!a) throw ServiceError(404, "no such achievement");
  return *a;
}

Unlocked LeaderboardService::unlock(const std::string& player_id, const std::string& achievement_id, std::int64_t now) {
  // Called only for its 404.
  achievement(achievement_id);
  return storage_.unlock(player_id, achievement_id, now);
}

std::vector<AchievementState> LeaderboardService::achievements(const std::string& player_id) {
  std::vector<UnlockRow> rows = storage_.unlocks(player_id);
  std::vector<AchievementState> states;
  for (const AchievementConfig& a : config_.achievements) {
    // Points into the configuration, which must outlive the returned states.
    AchievementState s{&a, std::nullopt};
    // Stored unlocks of achievements that are no longer configured match nothing here and are left
    // out.
    for (const UnlockRow& row : rows)
      if (row.achievement_id == a.id) s.unlocked_at = row.unlocked_at;
    states.push_back(s);
  }
  return states;
}

}  // namespace flick::services
