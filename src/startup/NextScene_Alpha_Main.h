// NextScene_Alpha_Main.h — the opening scene's fader: fades a sprite's alpha (from 1 to 0 for
// FadeOut, from 0 to 1 for FadeIn) over TransTime seconds, holds WaitTime seconds, then opens
// NextScne_Agreed once the consent step is done ("GDPR_COUNTY_AGREE" non-zero) or NextScne
// while it is not. With the defaults the next scene opens about 4 s after this one.
//
// The alpha is not clamped: on the last fading frame it may lie a little below 0 or above 1. A
// TransTime that is 0, negative or not finite ends the fade in its first frame, so start-up
// never sticks, even at time scale 0.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class UISprite;

class NextScene_Alpha_Main : public Component {
 public:
  enum class TYPE { FadeIn = 0, FadeOut = 1, R3 = 2, R4 = 3 };  // R3: a finished fade; R3, R4 hold

  Ref<UISprite> ThisSprite;
  float TransTime = 2.5f;
  float WaitTime = 1.5f;
  std::string NextScne = "GDPR_MARLWOODS";
  std::string NextScne_Agreed = "1_AD";
  TYPE ThisType = TYPE::FadeOut;
  Color ThisColor;
  float AlphaFloat = 0;
  bool UseIt = false;  // the fade has finished and the hand-over has started

  // Opens NextScne_Agreed if the consent step is done, else NextScne.
  void toscene_go();

  static void describe(Describe<NextScene_Alpha_Main>& d);

 protected:
  void start() override;
  void update() override;

 private:
  Routine GOnext();
};

}  // namespace flick

FLICK_ENUM_NAMES(flick::NextScene_Alpha_Main::TYPE, {"FadeIn", 0}, {"FadeOut", 1}, {"R3", 2}, {"R4", 3})
