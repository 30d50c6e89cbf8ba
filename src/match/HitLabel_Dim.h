// HitLabel_Dim.h — dims the in-match flick count and its caption while the ball in play takes
// no more flicks: it has scored, it has touched the ground, or its flicks are spent. A swipe
// made then does nothing, and the dimmed count shows it before the player tries.
//
// It reads the match as the ball does (Game's class-wide counters and the ball the camera's
// holder follows) and changes nothing but the two labels' alpha, back to their authored alpha
// when the next ball is ready to take flicks.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class UILabel;

class HitLabel_Dim : public Component {
 public:
  Ref<UILabel> Label_HIT;      // authored: the flick count
  Ref<UILabel> Label_CAPTION;  // authored: its caption; may be absent
  float DimAlpha = 0.3f;       // authored: the labels' alpha while dimmed

  // The ball in play takes no more flicks.
  static bool ball_spent();

  static void describe(Describe<HitLabel_Dim>& d);

 protected:
  void start() override;
  void late_update() override;

 private:
  float hit_alpha_ = 1;
  float caption_alpha_ = 1;
  bool dimmed_ = false;
};

}  // namespace flick
