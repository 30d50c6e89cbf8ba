/*
 * Subscribes to the ad service while its object is active, logs the events and turns four kinds of
 * them into messages for SendOb. on_ad_event() drops the interstitial's dismissal, writes the log
 * line, then picks the message; relay() sends it, or reports an error when SendOb is unset. The
 * numbers sent along come from the preference store, not from the event.
 */
#include "ads/AdMobAndroidEventListener.h"

#include <cstdio>

namespace flick {

std::string ad_event_log_line(const AdEvent& e) {
  std::string line = std::string("ad event: ") + ad_event_name(e.kind);
  switch (e.kind) {
    case AdEventKind::kRewardedVideoFailedToLoad:
    case AdEventKind::kBannerFailedToLoad:
    case AdEventKind::kInterstitialFailedToLoad:
      line += ": " + e.error;
      break;
    case AdEventKind::kRewardEarned: {
      char amount[32];
      // %g drops trailing zeros: a reward of 10.0 reads "10" and one of 2.5 reads "2.5".
      std::snprintf(amount, sizeof amount, "%g", e.reward_amount);
      line += ": " + e.reward_type + " " + amount;
      break;
    }
    case AdEventKind::kFullScreenDismissed:
      line += std::string(": ") + ad_kind_name(e.ad_kind);
      break;
    default:
      break;
  }
  return line;
}

void AdMobAndroidEventListener::became_active() {
  // Kept so that became_inactive() unsubscribes from the same service; null there means nothing
  // was subscribed.
  subscribed_ = engine().service<Ads>();
  if (!subscribed_) return report_error("no ad network: no ad events are relayed");
  subscribed_->subscribe(this);
}

void AdMobAndroidEventListener::became_inactive() {
  if (subscribed_) subscribed_->unsubscribe(this);
  subscribed_ = nullptr;
}

void AdMobAndroidEventListener::relay(const char* message, const MessageArg& arg) {
  if (!SendOb) return report_error(std::string("SendOb is not set: \"") + message + "\" is not sent");
  SendOb->send_message(message, arg, Receiver::kNotRequired);
}

void AdMobAndroidEventListener::on_ad_event(const AdEvent& e) {
  // The interstitial's own dismissal is not listened for: the full-screen dismissal covers it.
  if (e.kind == AdEventKind::kInterstitialDismissed) return;
  debug_log(ad_event_log_line(e));
  switch (e.kind) {
    case AdEventKind::kRewardedVideoLoaded:
      return relay("Receive_Reward_Success", engine().prefs().get_int("REQUEST_TYPE", 0));
    case AdEventKind::kRewardedVideoFailedToLoad:
      return relay("Receive_Reward_Fail", engine().prefs().get_int("REQUEST_TYPE", 0));
    case AdEventKind::kRewardEarned:
      // FullAD_Ingame::Show_Video_Ads_Admob stores this number before it shows the video; 0 is
      // sent when none was stored.
      return relay("Video_End_Admob", engine().prefs().get_int("ADMOB_REWARD_TYPE", 0));
    case AdEventKind::kFullScreenDismissed:
      return relay("Video_Cancel", MessageArg{});
    default:
      return;
  }
}

void AdMobAndroidEventListener::describe(Describe<AdMobAndroidEventListener>& d) {
  d.field("SendOb", &AdMobAndroidEventListener::SendOb);
}

FLICK_COMPONENT(AdMobAndroidEventListener)

}  // namespace flick
