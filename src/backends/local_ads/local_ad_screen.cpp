/*
 * Passes a click on the close button on to the network, if one is set.
 */
#include "backends/local_ads/local_ad_screen.h"

#include "backends/local_ads/local_ad_network.h"

namespace flick {

void LocalAdScreen::on_click() {
  if (network_) network_->close_interstitial();
}

FLICK_COMPONENT(LocalAdScreen)

}  // namespace flick
