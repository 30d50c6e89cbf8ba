/*
 * Maps ad kinds and ad events to fixed texts. Both switches name every enumerator and have no
 * default label, so a compiler that warns about unhandled enumerators can point out a new one that
 * lacks its text. The results are string literals: they stay valid for the whole run and must not
 * be freed.
 */
#include "platform/net/ads.h"

namespace flick {

const char* ad_kind_name(AdKind kind) {
  switch (kind) {
    case AdKind::kBanner:
      return "banner";
    case AdKind::kInterstitial:
      return "interstitial";
    case AdKind::kRewardedVideo:
      return "rewarded video";
    case AdKind::kNative:
      return "native ad";
  }
  return "ad";
}

const char* ad_event_name(AdEventKind kind) {
  switch (kind) {
    case AdEventKind::kRewardedVideoLoaded:
      return "rewarded video loaded";
    case AdEventKind::kRewardedVideoFailedToLoad:
      return "rewarded video failed to load";
    case AdEventKind::kRewardEarned:
      return "reward earned";
    case AdEventKind::kFullScreenDismissed:
      return "full screen dismissed";
    case AdEventKind::kBannerLoaded:
      return "banner loaded";
    case AdEventKind::kBannerFailedToLoad:
      return "banner failed to load";
    case AdEventKind::kLeavingApplication:
      return "leaving the application";
    case AdEventKind::kPresentingScreen:
      return "presenting a screen";
    case AdEventKind::kInterstitialLoaded:
      return "interstitial loaded";
    case AdEventKind::kInterstitialFailedToLoad:
      return "interstitial failed to load";
    case AdEventKind::kInterstitialLeavingApplication:
      return "interstitial leaving the application";
    case AdEventKind::kInterstitialPresentingScreen:
      return "interstitial presenting its screen";
    case AdEventKind::kInterstitialDismissed:
      return "interstitial dismissed";
  }
  // Reached only by a value outside the enumerators, so the caller gets a printable text rather
  // than a null pointer.
  return "ad event";
}

}  // namespace flick
