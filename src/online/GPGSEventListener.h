// GPGSEventListener.h — relays the play services' events to the online-services controller: when
// the player's own leaderboard entry arrives, its rank goes to SendOb as the message
// "Get_OnLocalUserScoreLoaded", and the entry is written to the debug log as
// "loadCurrentPlayerLeaderboardScoreSucceededEvent leaderboard=ID rank=N score=N scope=all-time"
// (no player name: the log of a seeded run repeats).
//
// It listens only while it is active: a relay that was hidden or destroyed receives nothing.
#pragma once

#include "platform/net/play_services.h"
#include "platform/runtime/runtime.h"

namespace flick {

class GPGSEventListener : public Component, public PlayServicesListener {
 public:
  Ref<GameObject> SendOb;  // authored: the object that holds the SocialManager

  void on_player_entry_loaded(const PlayLeaderboardEntry& entry) override;

  static void describe(Describe<GPGSEventListener>& d);

 protected:
  void became_active() override;
  void became_inactive() override;

 private:
  PlayServices* subscribed_ = nullptr;
};

}  // namespace flick
