// Hint_Shot.h — a word for a swipe that is wasted or ignored, in a small panel that never takes
// the pointer:
//   "aim"   after a flick that sends the ball backwards or wide of the goal (its line along the
//           ground crosses the goal line outside the posts): "Swipe up towards the goal!", once
//           per match; a downward swipe that the ball's dead zone ignores counts as one too;
//   "wait"  a swipe made while no ball takes it (before the first ball, in a ball's first 0.5 s,
//           after a ball is decided, or pressed before the ball was ready): "Wait for the ball",
//           each time, gone as soon as a ball takes swipes.
// Each showing is traced "hint NAME". A swipe is a press and release at least 4 pixels apart on
// both axes that did not begin on a control (the pause button). It reads the match as the ball
// does and changes nothing in it; it runs after the ball in each frame (execution order 1), so it
// sees whether the ball took the frame's press.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class FlickBall;

class Hint_Shot : public Component {
 public:
  Ref<GameObject> Panel;      // authored: shown while a hint is up
  Ref<GameObject> Aim_Text;   // authored: the aim hint's text (one of the two is shown)
  Ref<GameObject> Wait_Text;  // authored: the wait hint's text
  Ref<GameObject> Post_L;     // authored: the goal's posts, the mouth the aim is judged against
  Ref<GameObject> Post_R;     // authored
  float AimSeconds = 2.5f;    // authored: how long each hint stays up (scaled time)
  float WaitSeconds = 1.5f;   // authored

  static void describe(Describe<Hint_Shot>& d);

 protected:
  void start() override;
  void update() override;

 private:
  enum class Showing { kNone, kAim, kWait };
  FlickBall* ball() const;
  bool takes_swipes(const FlickBall* ball) const;
  bool off_target(const FlickBall& ball) const;
  void show(Showing which);
  void hide();

  Showing showing_ = Showing::kNone;
  double until_ = 0;
  bool aim_shown_ = false;    // the aim hint has been shown in this match
  bool pressing_ = false;     // a press is down that began off the controls
  bool press_taken_ = false;  // the ball in play recorded that press
  Vec2 press_at_;
  Ref<GameObject> shots_ball_;  // the ball whose shots were last counted
  int shots_seen_ = 0;
};

}  // namespace flick
