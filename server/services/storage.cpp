/*
 * Builds the combined operations out of the engine's basic virtual calls, for an engine that does
 * not override them. The token is resolved to a player first, and an unknown or expired one ends
 * the work before anything is counted or stored.
 */
#include "services/storage.h"

namespace flick::services {

std::vector<std::string> Storage::display_names(const std::vector<std::string>& player_ids) {
  std::vector<std::string> names;
  names.reserve(player_ids.size());
  for (const std::string& id : player_ids) {
    std::optional<PlayerRecord> p = find_player(id);
    names.push_back(p ? p->display_name : "");
  }
  return names;
}

std::optional<TokenEntry> Storage::entry_for_token(std::string_view board, std::string_view token_hash,
                                                   std::int64_t now) {
  std::optional<std::string> player = player_for_token(token_hash, now);
  if (!player) return std::nullopt;
  TokenEntry entry;
  entry.player_id = *player;
  if (std::optional<PlayerRecord> p = find_player(*player)) entry.display_name = p->display_name;
  entry.standing = standing(board, *player);
  // A standing already carries the board's player count; a separate query is needed just for a
  // player without a best.
  entry.players = entry.standing ? entry.standing->players : player_count(board);
  return entry;
}

TokenSubmission Storage::submit_for_token(std::string_view board, std::string_view token_hash, std::int64_t now,
                                          std::int64_t score, int limit, int window_seconds) {
  TokenSubmission result;
  std::optional<std::string> player = player_for_token(token_hash, now);
  if (!player) return result;
  result.player_id = *player;
  if (limit > 0) {
    // Admission precedes storing, so a refused score leaves the best untouched, while an admitted
    // one uses up a place even if it does not beat the best.
    if (std::optional<std::int64_t> wait = admit(*player, now, limit, window_seconds)) {
      result.outcome = TokenSubmission::Outcome::kLimited;
      result.retry_after = *wait;
      return result;
    }
  }
  result.outcome = TokenSubmission::Outcome::kStored;
  result.standing = submit_best(board, *player, score);
  return result;
}

}  // namespace flick::services
