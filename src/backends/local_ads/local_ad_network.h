// local_ad_network.h — the ad network of a desktop or headless run: a real, visible network on
// this machine, with creatives made for the game (assets/ads/).
//
// Loading an ad takes `ads_latency` seconds of unscaled virtual time (a setting, 0.5 by default)
// and succeeds at the fill rate `ads_fill` (0..1, 1 by default; between 0 and 1 the engine's
// seeded random decides, so a seeded run repeats). A unit id not of the form "ca-app-pub-" +
// 16 digits + "/" + 10 digits fails to load with "invalid ad unit id"; an unfilled request with
// "no fill".
//
// What it shows is UI objects under the top-level object "Ads", kept across scene loads, drawn
// by the UI renderer and clickable by input scripts:
//   Ads/TopBanner       the phone banner, 320 x 50 dp (640 x 100 logical pixels) at the top centre
//   Ads/BottomBanner    the smart banner, the screen's width and 100 high, at the bottom centre
//   Ads/Interstitial    covers the screen; its button Ads/Interstitial/Close appears after 1 s
//                       (the back key closes it too, from then on)
//   Ads/Rewarded        the rewarded video: its frames and a 5 s countdown (unscaled time), then
//                       the reward ("coins", 1) and the dismissal
// One banner per placement: creating one again replaces it. While a full-screen ad is up it
// holds the modal overlay layer, so nothing under it sees the pointer or the back key.
//
// Events are queued and delivered in the frame's input phase on the main thread, each to the
// listeners subscribed when it is delivered. Every operation and event is traced as `ad ...`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/media/image.h"
#include "platform/net/ads.h"
#include "platform/runtime/frame_service.h"

namespace flick {

class Component;
class Engine;
class GameObject;
class LocalAdScreen;
class UILabel;
class UITexture;

class LocalAdNetwork : public Ads, public FrameService {
 public:
  static constexpr double kCloseAfterSeconds = 1.0;
  static constexpr double kRewardSeconds = 5.0;
  static constexpr double kVideoFrameSeconds = 0.25;
  static constexpr const char* kRewardType = "coins";
  static constexpr double kRewardAmount = 1;

  // Reads the settings `ads_latency` and `ads_fill` in the first frame (a bad value: one error
  // line, the default). The run's composition puts it in the engine's service list (app/services.cpp,
  // app/service_list.h), which provides it and ends it before the engine.
  explicit LocalAdNetwork(Engine& engine);
  ~LocalAdNetwork() override;
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  // Whether a unit id has the network's form.
  static bool valid_unit_id(std::string_view unit_id);

  void create_banner(std::string_view unit_id, BannerSize size, BannerPlacement placement) override;
  void remove_banner(BannerPlacement placement) override;
  void request_interstitial(std::string_view unit_id) override;
  bool interstitial_ready() const override;
  void display_interstitial() override;
  void request_rewarded_video(std::string_view unit_id) override;
  bool rewarded_video_ready() const override;
  void show_rewarded_video() override;
  void subscribe(AdsListener* listener) override;
  void unsubscribe(AdsListener* listener) override;

  // The interstitial's close button was clicked (nothing unless it is shown).
  void close_interstitial();

  // Loads finishing, the close button, the countdown, then the queued events.
  void after_input() override;

 private:
  enum class LoadState { kNone, kLoading, kReady };
  struct Load {
    LoadState state = LoadState::kNone;
    std::int64_t due_us = 0;
    std::string error;  // empty: it fills
    std::string unit;
  };
  struct Banner {
    Load load;
    BannerSize size = BannerSize::kPhone;
    int creative = 0;  // counts up at each new banner; the creative shown is this modulo their number
    int shown = -1;    // the creative on the screen now (N of banner_*_N.png, the same game in both sizes)
  };
  struct Pending {
    AdEvent event;
    std::string trace;
  };

  void configure();
  std::int64_t now_us() const;
  void start_load(Load& load, std::string_view unit_id);
  void raise(AdEvent event, std::string trace);
  void trace(const std::string& args);
  // The creative `assets/ads/NAME`, decoded once; nullptr after an error line.
  std::shared_ptr<const Image> creative(const std::string& name);
  GameObject& root();
  GameObject& banner_view(BannerPlacement placement);
  GameObject& full_screen_view(const char* name, bool with_close);
  void show_banner(BannerPlacement placement);
  void tick_banners();
  void tick_interstitial();
  void tick_rewarded();
  void finish_rewarded();

  Engine& engine_;
  bool configured_ = false;
  std::int64_t latency_us_ = 500'000;
  double fill_ = 1.0;
  std::vector<AdsListener*> listeners_;
  std::vector<Pending> pending_;
  Banner banners_[2];
  Load interstitial_;
  Load rewarded_;
  int interstitials_shown_ = 0;
  bool interstitial_up_ = false;
  std::int64_t interstitial_since_us_ = 0;
  bool rewarded_up_ = false;
  std::int64_t rewarded_since_us_ = 0;
  Ref<GameObject> root_;
  Ref<LocalAdScreen> interstitial_screen_;
  Ref<LocalAdScreen> rewarded_screen_;
  std::vector<std::pair<std::string, std::shared_ptr<const Image>>> images_;
};

}  // namespace flick
