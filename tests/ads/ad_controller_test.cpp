/*
 * Runs the ad controller and the event relay in a small scene against a fake network, then
 * compares the recorded commands, the preferences and the log with what is expected. Commands go
 * from the controller into RecordingAds::calls; events go the other way, from raise() through the
 * subscribed listeners to the object that SendOb names. The fake completes no load by itself: a
 * test sets the ready flag, and showing the ad clears it. Delayed requests appear only after
 * enough game time has been run, and ctl() needs a loaded scene.
 */
#include <gtest/gtest.h>

#include "ads/AdMobAndroidEventListener.h"
#include "ads/FullAD_Ingame.h"
#include "platform/net/ads.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// An ad network for tests: records the calls; loads complete when the test says.
class RecordingAds : public Ads {
 public:
  // One line per command, in call order. Subscriptions and readiness queries leave no line, so a
  // test can compare the whole vector.
  std::vector<std::string> calls;
  // A request leaves these alone and a show resets its own flag, so one completed load is good for
  // one show.
  bool interstitial = false, video = false;
  // Borrowed pointers: a listener must unsubscribe before it is destroyed, or raise() would call a
  // dead object.
  std::vector<AdsListener*> listeners;

  void create_banner(std::string_view unit, BannerSize size, BannerPlacement placement) override {
    calls.push_back("banner " + std::string(unit) + (size == BannerSize::kPhone ? " phone" : " smart") +
                    (placement == BannerPlacement::kTopCentre ? " top" : " bottom"));
  }
  void remove_banner(BannerPlacement placement) override {
    calls.push_back(std::string("remove banner ") + (placement == BannerPlacement::kTopCentre ? "top" : "bottom"));
  }
  void request_interstitial(std::string_view unit) override {
    calls.push_back("request interstitial " + std::string(unit));
  }
  bool interstitial_ready() const override { return interstitial; }
  void display_interstitial() override {
    calls.push_back("display interstitial");
    interstitial = false;
  }
  void request_rewarded_video(std::string_view unit) override { calls.push_back("request video " + std::string(unit)); }
  bool rewarded_video_ready() const override { return video; }
  void show_rewarded_video() override {
    calls.push_back("show video");
    video = false;
  }
  void subscribe(AdsListener* l) override { listeners.push_back(l); }
  void unsubscribe(AdsListener* l) override { std::erase(listeners, l); }

  void raise(AdEvent e) {
    // Walks a copy, because a listener that subscribes or unsubscribes while handling the event
    // would invalidate iterators into the live vector.
    for (AdsListener* l : std::vector<AdsListener*>(listeners)) l->on_ad_event(e);
  }
};

// A receiver of the relay's messages that writes what it got.
constexpr const char* kScene = R"({"objects": [
  {"name": "Globals", "components": [{"type": "Global_GameData"}]},
  {"name": "Ads", "components": [{"type": "FullAD_Ingame", "Free_Pass": FREE,
     "InterstitalADMOB": "ca-app-pub-0000000000000000/1111111111",
     "Reward_Admob_Android": "ca-app-pub-0000000000000000/2222222222",
     "Banner_Admob_Android": "ca-app-pub-0000000000000000/3333333333"}]},
  {"name": "Relay", "components": [{"type": "AdMobAndroidEventListener", "SendOb": "Ads"}]}]})";

// Kept apart from the fixture so that a test can make several worlds. `ads` is declared before `w`
// and so destroyed after it: components torn down with the world can still reach the network.
struct AdWorld {
  void open(bool free_pass, const std::string& os = "Linux 6.1.0") {
    // The network and the OS string must be in place before the load, since the start requests
    // have been made by the end of the first frame.
    w.engine().provide<Ads>(&ads);
    w.device().os = os;
    std::string scene = kScene;
    // The search is case-sensitive, so it passes over Free_Pass and finds the bare FREE; the scene
    // is not valid JSON until those four characters are replaced.
    scene.replace(scene.find("FREE"), 4, free_pass ? "true" : "false");
    w.add_scene("S", scene);
    w.load("S");
    w.run_frames(1);
  }
  // Dereferences the static instance unchecked, so call it only after open() has loaded the scene
  // with the controller.
  FullAD_Ingame& ctl() { return *FullAD_Ingame::instance; }
  RecordingAds ads;
  TestWorld w;
};

class AdController : public ::testing::Test, public AdWorld {};

TEST_F(AdController, StartRequestsAnInterstitialAndMakesTheTopBannerExceptOnApi31) {
  struct Case {
    const char* os;
    bool skipped;
  };
  const Case cases[] = {{"Android OS 11 / API-30 (RP1A)", false},
                        {"Android OS 12 / API-31 (SKQ1)", true},
                        {"Android OS 12L / API-32 (SP2A)", false},
                        {"Linux 6.1.0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    // Each case needs its own world: the start requests come with the load, and a shared `calls`
    // would carry over lines from the case before.
    AdWorld t;
    t.open(false, c.os);
    std::vector<std::string> expected;
    // For API-31 the list stays empty: the interstitial request is skipped along with the banner.
    // The neighbours API-30 and API-32 show that only the exact level counts.
    if (!c.skipped)
      expected = {"request interstitial ca-app-pub-0000000000000000/1111111111",
                  "banner ca-app-pub-0000000000000000/3333333333 phone top"};
    EXPECT_EQ(t.ads.calls, expected);
  }
}

TEST_F(AdController, FreePassRequestsNothingAtStartButShowingStillReachesTheNetwork) {
  open(true);
  EXPECT_TRUE(ads.calls.empty());
  // A video with Free_Pass: nothing stored or shown; half a second of game time later a request.
  ctl().Show_Video_Ads_Admob(3, 7);
  EXPECT_FALSE(w.prefs().has_key("ADMOB_REWARD_TYPE"));
  // 0.45 s falls short of the half second; the further 0.1 s makes 0.55 s, which leaves a margin
  // for whole frames on either side.
  w.run_seconds(0.45);
  EXPECT_TRUE(ads.calls.empty());
  w.run_seconds(0.1);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"request video ca-app-pub-0000000000000000/2222222222"}));
  // The first ShowAds_Full requests; once loaded, the next one displays.
  ads.calls.clear();
  ctl().ShowAds_Full();
  ads.interstitial = true;
  ctl().ShowAds_Full();
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"request interstitial ca-app-pub-0000000000000000/1111111111",
                                                 "display interstitial"}));
}

TEST_F(AdController, RewardedVideosStoreTheirNumbersAndAreRequestedOnlyWhenNoneIsReady) {
  open(false);
  // Drops the interstitial request and the banner made at start, so that the final comparison
  // holds only this test's commands.
  ads.calls.clear();
  ctl().Show_Video_Ads_Admob(3, 7);  // none ready: stored, then requested
  EXPECT_EQ(w.prefs().get_int("ADMOB_REWARD_TYPE"), 3);
  EXPECT_EQ(w.prefs().get_int("ADMOB_REWARD_KEY"), 7);
  ads.video = true;
  ctl().Request_Ads_On();  // ready: no second request
  ctl().RequsetAds();      // interstitial not ready: requested
  ads.interstitial = true;
  ctl().RequsetAds();  // ready: nothing
  // The video flag is still true, so this call shows instead of requesting, and its type 4
  // replaces the stored 3.
  ctl().Show_Video_Ads_Admob(4, 8);
  // Five calls leave three lines: the two made while the wanted ad was ready add nothing.
  EXPECT_EQ(ads.calls,
            (std::vector<std::string>{"request video ca-app-pub-0000000000000000/2222222222",
                                      "request interstitial ca-app-pub-0000000000000000/1111111111", "show video"}));
  EXPECT_EQ(w.prefs().get_int("ADMOB_REWARD_TYPE"), 4);
}

TEST_F(AdController, TheRelayTurnsEventsIntoMessagesAndLogLines) {
  open(false);
  ads.calls.clear();
  w.prefs().set_int("ADMOB_REWARD_TYPE", 3);
  ads.raise({AdEventKind::kRewardEarned, AdKind::kRewardedVideo, "", "coins", 1});
  EXPECT_TRUE(w.logged("ad event: reward earned: coins 1"));
  // "Video_End_Admob" starts Wait_Request: the next video is asked for 0.5 s of game time later.
  w.engine().set_time_scale(0);
  // At time scale 0 this second adds no game time, so a wait counted in real time would end here
  // and fail the next check.
  w.run_seconds(1);
  EXPECT_TRUE(ads.calls.empty());
  w.engine().set_time_scale(1);
  w.run_seconds(0.55);
  EXPECT_EQ(ads.calls.size(), 1u);
  // A dismissed full screen of any kind asks for a video at once.
  ads.calls.clear();
  ads.raise({AdEventKind::kFullScreenDismissed, AdKind::kInterstitial});
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"request video ca-app-pub-0000000000000000/2222222222"}));
  EXPECT_TRUE(w.logged("ad event: full screen dismissed: interstitial"));
  ads.raise({AdEventKind::kInterstitialFailedToLoad, AdKind::kInterstitial, "no fill"});
  EXPECT_TRUE(w.logged("ad event: interstitial failed to load: no fill"));
  // The interstitial's own dismissal is not listened for.
  std::size_t lines = w.log().size();
  ads.raise({AdEventKind::kInterstitialDismissed, AdKind::kInterstitial});
  EXPECT_EQ(w.log().size(), lines);
}

TEST_F(AdController, LoadMessagesCarryRequestTypeAndAHiddenRelayGetsNothing) {
  open(false);
  // Receivers with empty bodies: the messages must arrive without an error line.
  ads.raise({AdEventKind::kRewardedVideoLoaded, AdKind::kRewardedVideo});
  ads.raise({AdEventKind::kRewardedVideoFailedToLoad, AdKind::kRewardedVideo, "timeout"});
  // rfind from position 0 can match only at the very start, so this is a prefix test; a line with
  // "error: " further in would pass.
  for (const std::string& l : w.log()) EXPECT_NE(l.rfind("error: ", 0), 0u) << l;
  GameObject* relay = w.engine().find("Relay");
  relay->set_active(false);
  // Deactivation alone must unsubscribe the relay, without its being destroyed; the event raised
  // below then finds no listener.
  EXPECT_TRUE(ads.listeners.empty());
  std::size_t lines = w.log().size();
  ads.raise({AdEventKind::kBannerLoaded, AdKind::kBanner});
  EXPECT_EQ(w.log().size(), lines);
}

TEST_F(AdController, WithoutSendObEachRelayedEventIsOneErrorLine) {
  // open() is not used, because its scene gives the relay a SendOb.
  w.engine().provide<Ads>(&ads);
  w.add_scene("S", R"({"objects": [{"name": "Relay", "components": [{"type": "AdMobAndroidEventListener"}]}]})");
  w.load("S");
  w.run_frames(1);
  ads.raise({AdEventKind::kRewardEarned, AdKind::kRewardedVideo, "", "coins", 1});
  ads.raise({AdEventKind::kBannerLoaded, AdKind::kBanner});  // relays nothing: no error
  int errors = 0;
  // The comparison yields 0 or 1, so this counts the lines that begin with "error: ".
  for (const std::string& l : w.log()) errors += l.rfind("error: ", 0) == 0;
  EXPECT_EQ(errors, 1);
}

TEST_F(AdController, TheBottomBannerBelongsToItsScene) {
  w.engine().provide<Ads>(&ads);
  // This banner's unit comes from the settings rather than from the scene, so it must be set
  // before Lobby is loaded.
  w.settings().set("ad_unit_bottom_banner", "ca-app-pub-0000000000000000/4444444444");
  w.add_scene("Lobby", R"({"objects": [{"name": "Banner", "components": [{"type": "ADMOB_MAIN"}]}]})");
  w.add_scene("Next", R"({"objects": []})");
  w.load("Lobby");
  w.run_frames(1);
  // Nothing here asks for the removal: leaving the scene must bring it about, within the one frame
  // run below.
  w.engine().load_scene("Next");
  w.run_frames(1);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"banner ca-app-pub-0000000000000000/4444444444 smart bottom",
                                                 "remove banner bottom"}));
}

}  // namespace
}  // namespace flick::testing
