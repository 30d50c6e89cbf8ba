// AdMobAndroidEventListener.h — relays the ad network's events to the object that holds the ad
// controller: a loaded or failed rewarded video, an earned reward and a dismissed full-screen ad
// become messages ("Receive_Reward_Success", "Receive_Reward_Fail", "Video_End_Admob",
// "Video_Cancel"); every event is written to the debug log as "ad event: NAME", with the error
// text, the reward or the ad kind after a colon where the event carries one.
//
// It listens only while its object is active; no receiver is required for the messages.
#pragma once

#include "platform/net/ads.h"
#include "platform/runtime/runtime.h"

namespace flick {

class AdMobAndroidEventListener : public Component, public AdsListener {
 public:
  Ref<GameObject> SendOb;  // authored: the object that holds the ad controller

  void on_ad_event(const AdEvent& event) override;

  static void describe(Describe<AdMobAndroidEventListener>& d);

 protected:
  void became_active() override;
  void became_inactive() override;

 private:
  void relay(const char* message, const MessageArg& arg);
  Ads* subscribed_ = nullptr;
};

// The debug-log line of an ad event.
std::string ad_event_log_line(const AdEvent& event);

}  // namespace flick
