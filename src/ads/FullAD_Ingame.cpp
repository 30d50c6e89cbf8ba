/*
 * Drives the banner, the interstitial and the rewarded video through the engine's Ads service,
 * which is looked up again at each call and never kept. The two full-screen kinds work alike: a
 * readiness check decides between requesting an ad and showing one that is loaded. Both endings of
 * a video lead back to Request_Ads_On, so that another is loaded for the next show. describe()
 * makes the methods reachable by name, for messages and for start_routine.
 */
#include "ads/FullAD_Ingame.h"

#include "persistence/Global_GameData.h"
#include "platform/net/ads.h"

namespace flick {

// Callers test the result and skip their step when it is null, so a run without an ad network goes
// on with one error line per attempt. The readiness checks look the service up themselves and log
// nothing.
Ads* FullAD_Ingame::bridge(const char* what) {
  Ads* ads = engine().service<Ads>();
  if (!ads) report_error(std::string("no ad network: ") + what);
  return ads;
}

void FullAD_Ingame::start() {
  int api = 0;
  // Without the globals api stays 0, which is not 31, so the ads are still requested unless
  // Free_Pass is set.
  if (Global_GameData* globals = Global_GameData::instance.get())
    api = globals->Now_Api;
  else
    report_error("Global_GameData.instance is not set: the API level counts as 0");
  if (Free_Pass || api == 31) return;
  RequsetAds();
  Make_Banner();
}

void FullAD_Ingame::RequsetAds() {
  if (IsReady_FullAds()) return;
  if (Ads* ads = bridge("no interstitial is requested")) ads->request_interstitial(InterstitalADMOB);
}

void FullAD_Ingame::Make_Banner() {
  if (Ads* ads = bridge("no banner is made"))
    ads->create_banner(Banner_Admob_Android, BannerSize::kPhone, BannerPlacement::kTopCentre);
}

bool FullAD_Ingame::IsReady_FullAds() {
  Ads* ads = engine().service<Ads>();
  return ads && ads->interstitial_ready();
}

void FullAD_Ingame::ShowAds_Full() {
  // With nothing loaded this call only sends the request; the ad can be shown by a later call at
  // the earliest.
  if (!IsReady_FullAds()) return RequsetAds();
  if (Ads* ads = bridge("no interstitial is shown")) ads->display_interstitial();
}

bool FullAD_Ingame::IsReady_Video_Ads() {
  Ads* ads = engine().service<Ads>();
  return ads && ads->rewarded_video_ready();
}

void FullAD_Ingame::Request_Ads_On() {
  if (IsReady_Video_Ads()) return;
  if (Ads* ads = bridge("no rewarded video is requested")) ads->request_rewarded_video(Reward_Admob_Android);
}

void FullAD_Ingame::Show_Video_Ads_Admob(int numb_type_, int numb_key_) {
  if (Free_Pass) return Video_End_Admob(numb_type_);
  bool ready = IsReady_Video_Ads();
  // Both values are stored before readiness is acted on, so they are written even when no video is
  // shown. The Free_Pass return above leaves the earlier values in place.
  engine().prefs().set_int("ADMOB_REWARD_TYPE", numb_type_);
  engine().prefs().set_int("ADMOB_REWARD_KEY", numb_key_);
  if (!ready) return Request_Ads_On();
  if (Ads* ads = bridge("no rewarded video is shown")) ads->show_rewarded_video();
}

// The routine is started by name, so the text must match the name registered in describe().
void FullAD_Ingame::Video_End_Admob(int) { start_routine("Wait_Request"); }

void FullAD_Ingame::Video_Cancel() { Request_Ads_On(); }

Routine FullAD_Ingame::Wait_Request() {
  co_await wait_seconds(0.5);  // game time: a paused game holds here
  Request_Ads_On();
}

void FullAD_Ingame::describe(Describe<FullAD_Ingame>& d) {
  // Show_Video_Ads_Admob is an operation because it takes two arguments; a message carries one at
  // most.
  d.field("Free_Pass", &FullAD_Ingame::Free_Pass)
      .field("InterstitalADMOB", &FullAD_Ingame::InterstitalADMOB)
      .field("InterstitalADMOB_ios", &FullAD_Ingame::InterstitalADMOB_ios)
      .field("Reward_Admob_Android", &FullAD_Ingame::Reward_Admob_Android)
      .field("Reward_Admob_ios", &FullAD_Ingame::Reward_Admob_ios)
      .field("Banner_Admob_Android", &FullAD_Ingame::Banner_Admob_Android)
      .field("Banner_Admob_ios", &FullAD_Ingame::Banner_Admob_ios)
      .static_field("instance", &FullAD_Ingame::instance)
      .message("RequsetAds", &FullAD_Ingame::RequsetAds)
      .message("Make_Banner", &FullAD_Ingame::Make_Banner)
      .message("ShowAds_Full", &FullAD_Ingame::ShowAds_Full)
      .message("Request_Ads_On", &FullAD_Ingame::Request_Ads_On)
      .operation("Show_Video_Ads_Admob", &FullAD_Ingame::Show_Video_Ads_Admob)
      .message("Video_End_Admob", &FullAD_Ingame::Video_End_Admob)
      .message("Video_Cancel", &FullAD_Ingame::Video_Cancel)
      .message("Receive_Reward_Success", &FullAD_Ingame::Receive_Reward_Success)
      .message("Receive_Reward_Fail", &FullAD_Ingame::Receive_Reward_Fail)
      .routine("Wait_Request", &FullAD_Ingame::Wait_Request);
}

FLICK_COMPONENT(FullAD_Ingame)

}  // namespace flick
