/*
 * Requests a bottom banner from the engine's ad service at start and records it in a flag, so
 * destruction removes only a banner that was requested.
 */
#include "ads/ADMOB_MAIN.h"

#include "platform/net/ads.h"

namespace flick {

void ADMOB_MAIN::start() {
  Ads* ads = engine().service<Ads>();
  if (!ads) return report_error("no ad network: no bottom banner is made");
  ads->create_banner(engine().settings().get(kUnitSetting), BannerSize::kSmart, BannerPlacement::kBottomCentre);
  made_ = true;
}

void ADMOB_MAIN::on_destroy() {
  if (!made_) return;
  if (Ads* ads = engine().service<Ads>()) ads->remove_banner(BannerPlacement::kBottomCentre);
}

FLICK_COMPONENT(ADMOB_MAIN)

}  // namespace flick
