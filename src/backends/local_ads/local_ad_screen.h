// local_ad_screen.h — the local ad network's component on its full-screen views: the owner of
// the view's modal overlay, and, on the interstitial's close button, what answers its click.
// It has no authored fields; the network makes and sets it.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class LocalAdNetwork;

class LocalAdScreen : public Component {
 public:
  void set_network(LocalAdNetwork* network) { network_ = network; }
  // The close button's click: the network takes the interstitial down.
  void on_click();

  static void describe(Describe<LocalAdScreen>& d) { d.message("OnClick", &LocalAdScreen::on_click); }

 private:
  LocalAdNetwork* network_ = nullptr;
};

}  // namespace flick
