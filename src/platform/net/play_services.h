// play_services.h — the bridge to the online play services: silent sign-in, scores, the player's
// own leaderboard entry, achievements and the service's screens.
//
// Everything is answered or reported on the main thread. Operations that send something are fire
// and forget; their failures are written to the debug log by the bridge and change nothing in the
// game. The one event, the current player's entry loaded, reaches the listeners subscribed when it
// is delivered: a listener that unsubscribed (its component ended) receives nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flick {

enum class PlayTimeScope { kDaily, kWeekly, kAllTime };

// The current player's entry on one leaderboard.
struct PlayLeaderboardEntry {
  std::string leaderboard_id;
  std::int64_t rank = 0;  // from 1
  std::int64_t score = 0;
  std::string display_name;
  PlayTimeScope scope = PlayTimeScope::kAllTime;
};

struct PlayPlayerInfo {
  std::string player_id;
  std::string display_name;
};

class PlayServicesListener {
 public:
  virtual ~PlayServicesListener() = default;
  virtual void on_player_entry_loaded(const PlayLeaderboardEntry& entry) = 0;
};

class PlayServices {
 public:
  virtual ~PlayServices() = default;

  // Signs the player in without a prompt when possible; nothing is awaited.
  virtual void attempt_silent_sign_in() = 0;
  virtual bool is_signed_in() const = 0;
  // Later reports the entry to the listeners (a failure is a log line and no event).
  virtual void load_current_player_entry(std::string_view leaderboard_id, PlayTimeScope scope, bool friends_only) = 0;
  virtual void submit_score(std::string_view leaderboard_id, std::int64_t score, std::string_view tag) = 0;
  virtual void unlock_achievement(std::string_view achievement_id, bool show_notification) = 0;
  // The service's own screens.
  virtual void show_all_leaderboards() = 0;
  virtual void show_leaderboard(std::string_view leaderboard_id) = 0;
  virtual void show_achievements() = 0;
  // The signed-in player; empty when nobody is signed in.
  virtual PlayPlayerInfo local_player() const = 0;

  virtual void subscribe(PlayServicesListener* listener) = 0;
  virtual void unsubscribe(PlayServicesListener* listener) = 0;
};

const char* play_time_scope_name(PlayTimeScope scope);

}  // namespace flick
