// NextScene_Alpha.h — a fader that always goes to one scene: it fades the sprite on its own
// scene object over TransTime seconds. FadeIn (alpha 0 to 1) opens NextScne in the frame the
// alpha reaches 1, with no hold; FadeOut (1 to 0) holds WaitTime seconds and then opens it.
//
// As with NextScene_Alpha_Main the alpha is not clamped, and a TransTime that is 0, negative or
// not finite ends the fade in its first frame.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class UISprite;

class NextScene_Alpha : public Component {
 public:
  enum class TYPE { FadeIn = 0, FadeOut = 1, R3 = 2, R4 = 3 };

  Ref<UISprite> ThisSprite;  // the sprite on this object, found before the first frame
  float TransTime = 0;
  float WaitTime = 0;
  std::string NextScne;
  TYPE ThisType = TYPE::FadeIn;
  Color ThisColor;
  float AlphaFloat = 0;
  bool UseIt = false;

  static void describe(Describe<NextScene_Alpha>& d);

 protected:
  void start() override;
  void update() override;

 private:
  Routine GOnext();
};

}  // namespace flick

FLICK_ENUM_NAMES(flick::NextScene_Alpha::TYPE, {"FadeIn", 0}, {"FadeOut", 1}, {"R3", 2}, {"R4", 3})
