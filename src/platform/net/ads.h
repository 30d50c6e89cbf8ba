// ads.h — the bridge to an advertising network: banners, an interstitial, rewarded videos, and the
// events the network raises about them.
//
// What is loaded lives in the bridge. The two readiness questions are answered at once; loading
// takes the network's time and is reported by events. Events are delivered on the main thread to
// the listeners subscribed at that moment: a listener that unsubscribed receives nothing.
#pragma once

#include <string>
#include <string_view>

namespace flick {

enum class AdKind { kBanner, kInterstitial, kRewardedVideo, kNative };
enum class BannerSize { kPhone, kSmart };  // 320 × 50 dp, or the screen's width
enum class BannerPlacement { kTopCentre, kBottomCentre };

enum class AdEventKind {
  kRewardedVideoLoaded,
  kRewardedVideoFailedToLoad,  // error
  kRewardEarned,               // reward_type, reward_amount
  kFullScreenDismissed,        // ad_kind
  kBannerLoaded,
  kBannerFailedToLoad,  // error
  kLeavingApplication,
  kPresentingScreen,
  kInterstitialLoaded,
  kInterstitialFailedToLoad,  // error
  kInterstitialLeavingApplication,
  kInterstitialPresentingScreen,
  kInterstitialDismissed,  // raised by the network; the game does not listen for it
};

struct AdEvent {
  AdEventKind kind = AdEventKind::kBannerLoaded;
  AdKind ad_kind = AdKind::kBanner;
  std::string error;
  std::string reward_type;
  double reward_amount = 0;
};

class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void on_ad_event(const AdEvent& event) = 0;
};

class Ads {
 public:
  virtual ~Ads() = default;

  // Loads a banner and keeps it on screen at its placement; a banner already there is replaced.
  virtual void create_banner(std::string_view unit_id, BannerSize size, BannerPlacement placement) = 0;
  // Takes the banner at this placement off the screen (nothing when there is none).
  virtual void remove_banner(BannerPlacement placement) = 0;

  virtual void request_interstitial(std::string_view unit_id) = 0;
  virtual bool interstitial_ready() const = 0;
  virtual void display_interstitial() = 0;

  virtual void request_rewarded_video(std::string_view unit_id) = 0;
  virtual bool rewarded_video_ready() const = 0;
  virtual void show_rewarded_video() = 0;

  virtual void subscribe(AdsListener* listener) = 0;
  virtual void unsubscribe(AdsListener* listener) = 0;
};

const char* ad_kind_name(AdKind kind);
// How the event is named in the debug log and the trace ("interstitial failed to load", ...).
const char* ad_event_name(AdEventKind kind);

}  // namespace flick
