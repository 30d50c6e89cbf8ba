// UI_Banner.h — marks a scene object as a banner the player sees (GOAL!, MISS, NEW BEST!): each
// time it comes onto the screen (its object is shown, or a clone that carries it is made) it is
// traced "banner NAME", so a test sees what the player was told and when.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class UI_Banner : public Component {
 public:
  std::string BannerName;  // authored: the name traced ("GOAL", "MISS")

  static void describe(Describe<UI_Banner>& d) { d.field("BannerName", &UI_Banner::BannerName); }

 protected:
  void became_active() override { engine().trace("banner", BannerName); }
};

}  // namespace flick
