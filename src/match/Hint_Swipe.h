// Hint_Swipe.h — the "swipe up to shoot" hint of a new match: shows its panel from the moment the
// first ball takes swipes until its first flick, and moves a hand up the screen over and over,
// fading in and out, as the swipe to make. Its first showing is traced "hint swipe".
//
// The panel is shown only while a ball takes swipes (the match in play, the ball ready and not
// decided, a flick left): never over the start's count, with nothing to kick, or on the pause
// panel; once the first ball has been flicked it stays hidden for the rest of the match. The hand
// moves `HandTravel` pixels up from its authored offset every `Period` seconds of scaled time.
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
  bool ball_takes_swipes() const;

  Vec2 hand_offset_;
  float hand_alpha_ = 1;
  bool done_ = false;  // the first ball has been flicked: the hint is over for this match
  bool traced_ = false;
};

}  // namespace flick
