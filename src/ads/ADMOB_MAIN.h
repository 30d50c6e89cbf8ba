// ADMOB_MAIN.h — the bottom banner of the screen that holds it: a full-width banner at the bottom
// edge, with its own unit (the setting "ad_unit_bottom_banner"), made before the first frame and
// taken down when the component ends with its scene.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class ADMOB_MAIN : public Component {
 public:
  static constexpr const char* kUnitSetting = "ad_unit_bottom_banner";

  static void describe(Describe<ADMOB_MAIN>&) {}

 protected:
  void start() override;
  void on_destroy() override;

 private:
  bool made_ = false;
};

}  // namespace flick
