#include "online/GPGSEventListener.h"

#include <limits>

namespace flick {

void GPGSEventListener::became_active() {
  subscribed_ = engine().service<PlayServices>();
  if (!subscribed_) return report_error("no play services: no events are relayed");
  subscribed_->subscribe(this);
}

void GPGSEventListener::became_inactive() {
  if (subscribed_) subscribed_->unsubscribe(this);
  subscribed_ = nullptr;
}

void GPGSEventListener::on_player_entry_loaded(const PlayLeaderboardEntry& entry) {
  // A rank that does not fit the controller's 32-bit number is not passed on (the controller
  // itself ignores ranks of 0 or below).
  bool rank_fits =
      entry.rank >= std::numeric_limits<std::int32_t>::min() && entry.rank <= std::numeric_limits<std::int32_t>::max();
  if (!rank_fits) report_error("the service sent the rank " + std::to_string(entry.rank) + ": ignored");
  if (SendOb && rank_fits)
    SendOb->send_message("Get_OnLocalUserScoreLoaded", static_cast<int>(entry.rank), Receiver::kNotRequired);
  // The player's name is left out: it is made from a random identifier, and a seeded run's log
  // repeats.
  debug_log("loadCurrentPlayerLeaderboardScoreSucceededEvent leaderboard=" + entry.leaderboard_id +
            " rank=" + std::to_string(entry.rank) + " score=" + std::to_string(entry.score) +
            " scope=" + play_time_scope_name(entry.scope));
}

void GPGSEventListener::describe(Describe<GPGSEventListener>& d) { d.field("SendOb", &GPGSEventListener::SendOb); }

FLICK_COMPONENT(GPGSEventListener)

}  // namespace flick
