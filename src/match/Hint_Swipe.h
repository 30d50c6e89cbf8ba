// Hint_Swipe.h — the "swipe up to shoot" hint of a new match: shows its panel from the start of
// the match until the first flick of the first ball, and moves a hand up the screen over and
// over, fading in and out, as the swipe to make.
//
// The panel is shown only while the match is starting or in play (not on the pause panel), and
// once the first ball has been flicked it stays hidden for the rest of the match. The hand moves
// `HandTravel` pixels up from its authored offset every `Period` seconds of scaled time.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class UISprite;

class Hint_Swipe : public Component {
 public:
  Ref<GameObject> Panel;   // authored: shown while the hint is up
  Ref<UISprite> Hand;      // authored: the moving hand; may be absent
  float HandTravel = 260;  // authored: pixels the hand moves up per stroke
  float Period = 1.2f;     // authored: seconds per stroke

  static void describe(Describe<Hint_Swipe>& d);

 protected:
  void start() override;
  void late_update() override;

 private:
  bool first_ball_flicked() const;

  Vec2 hand_offset_;
  float hand_alpha_ = 1;
  bool done_ = false;  // the first ball has been flicked: the hint is over for this match
};

}  // namespace flick
