// FullAD_Ingame.h — the ad controller: the top banner, the interstitial shown when the player
// leaves a match, and rewarded videos (requested, shown and requested again; a watched video
// grants nothing).
//
// At start it requests an interstitial and makes the top banner, unless Free_Pass is set or the
// device's API level is exactly 31. Everything else reaches the network whatever those say.
// ShowAds_Full returns at once: the caller's scene change never waits for the ad.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class Ads;

class FullAD_Ingame : public Component {
 public:
  static inline Ref<FullAD_Ingame> instance;    // the controller that woke last
  static inline std::uint64_t woke_in_run = 0;  // the run (Engine::run_id) in which one last woke

  bool Free_Pass = false;            // authored: request nothing at start, show no video
  std::string InterstitalADMOB;      // authored: interstitial unit
  std::string InterstitalADMOB_ios;  // authored; not read on this platform
  std::string Reward_Admob_Android;  // authored: rewarded-video unit
  std::string Reward_Admob_ios;      // authored; not read on this platform
  std::string Banner_Admob_Android;  // authored: top banner unit
  std::string Banner_Admob_ios;      // authored; not read on this platform

  void RequsetAds();
  void Make_Banner();
  bool IsReady_FullAds();
  void ShowAds_Full();
  bool IsReady_Video_Ads();
  void Request_Ads_On();
  void Show_Video_Ads_Admob(int numb_type_, int numb_key_);
  void Video_End_Admob(int ad_type_numb);
  void Video_Cancel();

  static void describe(Describe<FullAD_Ingame>& d);

 protected:
  void wake() override {
    instance = this;
    woke_in_run = engine().run_id();
  }
  void start() override;

 private:
  void Receive_Reward_Success(int) {}
  void Receive_Reward_Fail(int) {}
  Routine Wait_Request();
  // The bridge, or nullptr after an error line saying what does not happen.
  Ads* bridge(const char* what);
};

}  // namespace flick
