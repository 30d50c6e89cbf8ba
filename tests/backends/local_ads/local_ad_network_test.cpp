// The local ad network with the shipped creatives: loading with its latency and fill rate, unit
// ids, banners at their placements, the interstitial's close button, the rewarded countdown, the
// overlay that holds the input, and events delivered only to listeners subscribed at delivery;
// then the ad controller and its relay on the real network.
#include "backends/local_ads/local_ad_network.h"

#include <gtest/gtest.h>

#include <memory>

#include "ads/AdMobAndroidEventListener.h"
#include "ads/FullAD_Ingame.h"
#include "backends/png/png_image_decoder.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_texture.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// What the relay sends to its SendOb, written down with the argument.
class AdMessageProbe : public Component {
 public:
  // Static, so a test can read it without finding the component. It outlives the world and has to
  // be cleared before use.
  static inline std::vector<std::string> got;
  void success(int n) { got.push_back("Receive_Reward_Success " + std::to_string(n)); }
  void fail(int n) { got.push_back("Receive_Reward_Fail " + std::to_string(n)); }
  void end(int n) { got.push_back("Video_End_Admob " + std::to_string(n)); }
  void cancel() { got.push_back("Video_Cancel"); }
  static void describe(Describe<AdMessageProbe>& d) {
    d.message("Receive_Reward_Success", &AdMessageProbe::success)
        .message("Receive_Reward_Fail", &AdMessageProbe::fail)
        .message("Video_End_Admob", &AdMessageProbe::end)
        .message("Video_Cancel", &AdMessageProbe::cancel);
  }
};
FLICK_COMPONENT(AdMessageProbe)

struct Listener : AdsListener {
  // One line per event in order of delivery, with the error after a colon, as in "banner failed to
  // load: invalid ad unit id".
  std::vector<std::string> got;
  // Called inside the delivery, after the event is recorded, so a test can change the
  // subscriptions while the network is still handing the event out.
  std::function<void()> on_event;
  void on_ad_event(const AdEvent& e) override {
    got.push_back(std::string(ad_event_name(e.kind)) + (e.error.empty() ? "" : ": " + e.error));
    if (on_event) on_event();
  }
};

constexpr const char* kUnit = "ca-app-pub-3940256099942544/1033173712";

// The network outlives the engine, as in a run.
struct NetWorld {
  // Both settings are strings: the fill rate from 0 to 1 and the latency in seconds. Settings,
  // decoder and overlay layer are in place before the network is built, so it finds them whenever
  // it first looks.
  explicit NetWorld(const std::string& fill = "1.0", const std::string& latency = "0.5") {
    w.settings().set("ads_fill", fill);
    w.settings().set("ads_latency", latency);
    w.engine().provide<ImageDecoder>(&decoder);
    layer = &w.add_service(std::make_unique<OverlayLayer>(w.engine()));
    net = std::make_unique<LocalAdNetwork>(w.engine());
    w.engine().provide<Ads>(net.get());
    net->subscribe(&listener);
    w.add_scene("Empty", R"({"objects": []})");
    w.load("Empty");
  }
  GameObject* find(const std::string& path) { return w.engine().find(path); }
  bool shown(const std::string& path) { return find(path) != nullptr; }

  // Members are destroyed from the last to the first. With w declared after the decoder and the
  // network, the engine goes before these objects it points to; moving w up would turn that round.
  PngImageDecoder decoder;
  std::unique_ptr<LocalAdNetwork> net;
  Listener listener;
  TestWorld w{FLICK_ASSETS_DIR};
  OverlayLayer* layer = nullptr;
};

TEST(LocalAdNetwork, UnitIdsHaveTheNetworksForm) {
  struct Case {
    const char* id;
    bool valid;
  };
  // The form is "ca-app-pub-", 16 digits, a slash and 10 digits. Apart from the empty one, a
  // refused id departs from it in a single place, so a failure tells which part went unchecked.
  const Case cases[] = {{"ca-app-pub-3940256099942544/1033173712", true},
                        {"ca-app-pub-394025609994254/1033173712", false},    // 15 digits
                        {"ca-app-pub-3940256099942544/103317371", false},    // 9 digits
                        {"ca-app-pub-3940256099942544-1033173712", false},   // no slash
                        {"ca-app-pub-39402560999425a4/1033173712", false},   // a letter
                        {"ca-app-pub-3940256099942544/10331737120", false},  // 11 digits
                        {"xa-app-pub-3940256099942544/1033173712", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(LocalAdNetwork::valid_unit_id(c.id), c.valid) << c.id;
}

TEST(LocalAdNetwork, LoadsTakeTheLatencyAndFailWithTheNetworksErrorTexts) {
  NetWorld t;
  t.net->request_interstitial(kUnit);
  t.net->request_rewarded_video("ca-app-pub-123/456");
  // 0.45 s is short of the 0.5 s latency and the next 0.1 s passes it. The bad unit id is not
  // reported early: it waits as long as a load would.
  t.w.run_seconds(0.45);
  EXPECT_FALSE(t.net->interstitial_ready());
  EXPECT_TRUE(t.listener.got.empty());
  t.w.run_seconds(0.1);
  EXPECT_TRUE(t.net->interstitial_ready());
  EXPECT_FALSE(t.net->rewarded_video_ready());
  EXPECT_EQ(t.listener.got,
            (std::vector<std::string>{"interstitial loaded", "rewarded video failed to load: invalid ad unit id"}));
  // Unscaled time: a paused game still loads.
  t.w.engine().set_time_scale(0);
  t.net->request_rewarded_video(kUnit);
  t.w.run_seconds(0.55);
  EXPECT_TRUE(t.net->rewarded_video_ready());

  NetWorld none("0");
  none.net->request_interstitial(kUnit);
  none.w.run_seconds(0.55);
  EXPECT_EQ(none.listener.got, (std::vector<std::string>{"interstitial failed to load: no fill"}));
}

TEST(LocalAdNetwork, APartialFillRateRepeatsWithTheSeed) {
  auto outcomes = [] {
    NetWorld t("0.5", "0");
    for (int i = 0; i < 24; ++i) {
      t.net->request_interstitial(kUnit);
      t.w.run_frames(1);
      // Displaying it makes the network not ready again, so the next pass sees the outcome of its
      // own request rather than a leftover.
      if (t.net->interstitial_ready()) t.net->display_interstitial();
    }
    return t.listener.got;
  };
  std::vector<std::string> a = outcomes(), b = outcomes();
  EXPECT_EQ(a, b);
  auto filled = std::count(a.begin(), a.end(), "interstitial loaded");
  // Half of 24 is 12. The wide bounds tell a partial rate from one that fills everything or
  // nothing, without pinning the count the seed gives.
  EXPECT_GT(filled, 4);
  EXPECT_LT(filled, 20);
}

TEST(LocalAdNetwork, BannersSitAtTheirPlacementsOnePerPlacement) {
  NetWorld t;
  t.net->create_banner(kUnit, BannerSize::kPhone, BannerPlacement::kTopCentre);
  t.net->create_banner(kUnit, BannerSize::kSmart, BannerPlacement::kBottomCentre);
  EXPECT_FALSE(t.shown("Ads/TopBanner")) << "shown once loaded";
  t.w.run_seconds(0.55);
  ASSERT_TRUE(t.shown("Ads/TopBanner"));
  ASSERT_TRUE(t.shown("Ads/BottomBanner"));
  auto* top = t.find("Ads/TopBanner")->get_component<UITexture>();
  auto* bottom = t.find("Ads/BottomBanner")->get_component<UITexture>();
  // Rects count from the bottom left of the 720 × 1280 screen: a banner 640 wide is centred at
  // (720 - 640) / 2 = 40, and its top edge is at 1180 + 100 = 1280.
  EXPECT_EQ(top->rect(), (UIRect{40, 1180, 640, 100}));
  EXPECT_EQ(bottom->rect(), (UIRect{0, 0, 720, 100}));
  ASSERT_TRUE(top->image());
  EXPECT_EQ(top->image()->width, 640);
  EXPECT_EQ(bottom->image()->width, 720);
  // Again at the top: the old one goes, the new one comes after its load; still one object.
  t.net->create_banner(kUnit, BannerSize::kPhone, BannerPlacement::kTopCentre);
  EXPECT_FALSE(t.shown("Ads/TopBanner"));
  t.w.run_seconds(0.55);
  EXPECT_TRUE(t.shown("Ads/TopBanner"));
  EXPECT_EQ(t.find("Ads")->children().size(), 2u);
  // On a wider screen a dp is more logical pixels.
  t.w.engine().set_screen_size({1080, 1920});
  t.net->create_banner(kUnit, BannerSize::kPhone, BannerPlacement::kTopCentre);
  t.w.run_seconds(0.55);
  // top was looked up before both replacements, so this read relies on the placement keeping its
  // object. Sizes grow by 1080 / 720 = 1.5: 640 to 960 and 100 to 150, with y at 1920 - 150 =
  // 1770.
  EXPECT_EQ(top->rect(), (UIRect{60, 1770, 960, 150}));
  t.w.engine().set_screen_size({720, 1280});
  // Kept across scene loads; the bottom one is taken down when asked.
  t.w.engine().load_scene("Empty");
  t.w.run_frames(2);
  EXPECT_TRUE(t.shown("Ads/TopBanner"));
  t.net->remove_banner(BannerPlacement::kBottomCentre);
  EXPECT_FALSE(t.shown("Ads/BottomBanner"));
  EXPECT_TRUE(t.shown("Ads/TopBanner"));
  // A failed banner shows nothing.
  t.net->create_banner("bad", BannerSize::kSmart, BannerPlacement::kBottomCentre);
  t.w.run_seconds(0.55);
  EXPECT_FALSE(t.shown("Ads/BottomBanner"));
  EXPECT_EQ(t.listener.got.back(), "banner failed to load: invalid ad unit id");
}

TEST(LocalAdNetwork, TheTwoBannersNeverShowTheSameGameAtOnce) {
  // The game a banner advertises, by its picture's colour in the middle of its bottom row (every
  // creative has its own background; a game's two sizes share it).
  auto game = [](const UITexture* t) {
    const Image& i = *t->image();
    // For a 640 × 100 picture this is row 95, column 320, at byte (95 * 640 + 320) * 4 = 244480.
    // The three colour bytes are taken and alpha is left out.
    std::size_t at = (static_cast<std::size_t>(i.height - 5) * i.width + i.width / 2) * 4;
    return std::vector<std::uint8_t>(i.rgba.begin() + at, i.rgba.begin() + at + 3);
  };
  NetWorld t;
  t.net->create_banner(kUnit, BannerSize::kPhone, BannerPlacement::kTopCentre);
  t.w.run_seconds(0.55);
  // Visit after visit, the lobby puts its own banner at the bottom and takes it down again.
  for (int visit = 0; visit < 4; ++visit) {
    SCOPED_TRACE(visit);
    // The top banner is not loaded again between visits, so its game stays put while new choices
    // are made for the bottom. Four visits give a choice that ignored the top several chances to
    // match it.
    t.net->create_banner(kUnit, BannerSize::kSmart, BannerPlacement::kBottomCentre);
    t.w.run_seconds(0.55);
    ASSERT_TRUE(t.shown("Ads/BottomBanner"));
    auto top = game(t.find("Ads/TopBanner")->get_component<UITexture>());
    EXPECT_NE(game(t.find("Ads/BottomBanner")->get_component<UITexture>()), top);
    t.net->remove_banner(BannerPlacement::kBottomCentre);
  }
}

TEST(LocalAdNetwork, TheInterstitialHoldsTheInputAndOffersItsCloseButtonAfterASecond) {
  NetWorld t;
  t.net->display_interstitial();  // nothing loaded
  EXPECT_TRUE(t.w.logged("error: ad network: display interstitial: no interstitial is loaded"));
  EXPECT_FALSE(t.shown("Ads/Interstitial"));
  t.net->request_interstitial(kUnit);
  t.w.run_seconds(0.55);
  t.listener.got.clear();
  t.net->display_interstitial();
  EXPECT_FALSE(t.net->interstitial_ready());
  EXPECT_TRUE(t.shown("Ads/Interstitial"));
  EXPECT_TRUE(t.layer->up());
  EXPECT_FALSE(t.shown("Ads/Interstitial/Close"));
  EXPECT_EQ(t.find("Ads/Interstitial/Picture")->get_component<UITexture>()->image()->height, 640);
  t.w.run_seconds(0.9);
  EXPECT_FALSE(t.shown("Ads/Interstitial/Close"));
  t.w.run_seconds(0.15);
  ASSERT_TRUE(t.shown("Ads/Interstitial/Close"));
  t.find("Ads/Interstitial/Close")->send_message("OnClick");
  EXPECT_FALSE(t.shown("Ads/Interstitial"));
  EXPECT_FALSE(t.layer->up());
  // The checks above need no frame, as the click takes the screen down at once. The dismissal
  // events are looked for after a frame has run.
  t.w.run_frames(1);
  EXPECT_EQ(t.listener.got, (std::vector<std::string>{"interstitial presenting its screen", "interstitial dismissed",
                                                      "full screen dismissed"}));
}

TEST(LocalAdNetwork, TheBackKeyClosesTheInterstitialOnlyOnceItsButtonIsThere) {
  NetWorld t;
  t.net->request_interstitial(kUnit);
  t.w.run_seconds(0.55);
  t.net->display_interstitial();
  t.w.engine().input().press_back_key();
  t.w.run_frames(1);
  EXPECT_TRUE(t.shown("Ads/Interstitial"));
  t.w.run_seconds(1.1);
  t.w.engine().input().press_back_key();
  t.w.run_frames(1);
  EXPECT_FALSE(t.shown("Ads/Interstitial"));
}

TEST(LocalAdNetwork, TheRewardedVideoCountsDownFiveUnscaledSecondsThenRewards) {
  NetWorld t;
  t.net->request_rewarded_video(kUnit);
  t.w.run_seconds(0.55);
  t.listener.got.clear();
  // Stops scaled time, so the countdown can move only if it counts unscaled time.
  t.w.engine().set_time_scale(0);
  t.net->show_rewarded_video();
  EXPECT_FALSE(t.net->rewarded_video_ready());
  EXPECT_TRUE(t.layer->up());
  auto* text = t.find("Ads/Rewarded/Countdown/Text")->get_component<UILabel>();
  EXPECT_EQ(text->text(), "Reward in 5 s");
  // 5 - 2.1 leaves 2.9 s, shown rounded up as 3. The later steps bring the total to 2.35, 4.85 and
  // 5.05 s, so the screen is seen just before and just after the fifth second, with no click
  // needed.
  t.w.run_seconds(2.1);
  EXPECT_EQ(text->text(), "Reward in 3 s");
  // Addresses are compared, not pixels: a moving video must put another image object in the
  // texture.
  auto* first = t.find("Ads/Rewarded/Picture")->get_component<UITexture>()->image().get();
  t.w.run_seconds(0.25);
  EXPECT_NE(t.find("Ads/Rewarded/Picture")->get_component<UITexture>()->image().get(), first) << "the video moves";
  t.w.run_seconds(2.5);
  EXPECT_TRUE(t.shown("Ads/Rewarded"));
  t.w.run_seconds(0.2);
  EXPECT_FALSE(t.shown("Ads/Rewarded"));
  EXPECT_FALSE(t.layer->up());
  EXPECT_EQ(t.listener.got,
            (std::vector<std::string>{"presenting a screen", "reward earned", "full screen dismissed"}));
}

TEST(LocalAdNetwork, AListenerUnsubscribedBeforeDeliveryGetsNothing) {
  NetWorld t;
  Listener second;
  t.net->subscribe(&second);
  // The first listener, subscribed earlier, removes the second in the middle of the same event.
  // The network has to check again before it calls a listener instead of working through a list
  // made beforehand.
  t.listener.on_event = [&] { t.net->unsubscribe(&second); };
  t.net->request_interstitial(kUnit);
  t.w.run_seconds(0.55);
  EXPECT_EQ(t.listener.got.size(), 1u);
  EXPECT_TRUE(second.got.empty());
}

// The controller and its relay on the real network.
TEST(LocalAdNetwork, TheRelayCarriesTheStoredNumbersOfARewardedVideo) {
  NetWorld t;
  t.net->unsubscribe(&t.listener);
  AdMessageProbe::got.clear();
  t.w.add_scene("Ads", R"({"objects": [
    {"name": "Ctl", "components": [{"type": "FullAD_Ingame", "Free_Pass": true,
       "Reward_Admob_Android": "ca-app-pub-3940256099942544/5224354917"},
       {"type": "AdMobAndroidEventListener", "SendOb": "Ctl"}, {"type": "AdMessageProbe"}]}]})");
  t.w.load("Ads");
  t.w.run_frames(1);
  FullAD_Ingame& ctl = *FullAD_Ingame::instance;
  ctl.Free_Pass = false;
  ctl.Show_Video_Ads_Admob(3, 7);  // none ready: stored and requested
  EXPECT_EQ(t.w.prefs().get_int("ADMOB_REWARD_TYPE"), 3);
  EXPECT_EQ(t.w.prefs().get_int("ADMOB_REWARD_KEY"), 7);
  t.w.run_seconds(0.55);
  ctl.Show_Video_Ads_Admob(3, 7);
  // The video ends at 5 s and its dismissal asks for the next one, which needs another 0.5 s.
  // REQUEST_TYPE is therefore changed while that load is under way.
  t.w.run_seconds(5.1);
  t.w.prefs().set_int("REQUEST_TYPE", 9);
  t.w.run_seconds(0.6);  // the next video loads after the dismissal's request
  // The two successes differ because the number is read when the event arrives: 0 for the first
  // load, then the 9 stored after the second had been requested. The end of the video carries the
  // 3 given to Show_Video_Ads_Admob.
  EXPECT_EQ(AdMessageProbe::got, (std::vector<std::string>{"Receive_Reward_Success 0", "Video_End_Admob 3",
                                                           "Video_Cancel", "Receive_Reward_Success 9"}));
}

}  // namespace
}  // namespace flick::testing
