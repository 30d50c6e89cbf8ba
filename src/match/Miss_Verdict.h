// Miss_Verdict.h — tells the player a ball missed, once, when it can no longer score.
//
// A ball that touches the grass before any goal has missed by the ball's own rules (FlickBall's
// OverNext: "drawball", the small puff of EF_NOGOAL), yet it may still bounce or roll into the goal
// within its 3 s. So the MISS banner and its sound (the template EF_MISS) wait until that ball can
// no longer score in this attempt, whichever comes first:
//   - it comes to rest: slower than RestSpeed for RestSeconds of scaled time;
//   - it leaves the field of play: behind the goal line outside the goal (wide of a post or over
//     the bar), past a touchline (|x| beyond SideLineX), or back behind the kick (z below
//     BackLineZ: nothing on the pitch turns it round);
//   - its next-ball timer fires without a goal (the next ball is made, or the match ends).
// A goal before then cancels it: a ball that scores never shows MISS. The ball in play is the one
// the camera's holder follows (Game.Follow_Script.OB_FOLLOW); nothing of the match's rules changes.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Miss_Verdict : public Component {
 public:
  TemplateRef EF_MISS;       // authored: cloned (at its own placement) to show the verdict
  Ref<GameObject> Post_L;    // authored: the goal's posts and bar: the goal line is the posts' z,
  Ref<GameObject> Post_R;    //   the mouth lies between the posts' x and below the bar's y
  Ref<GameObject> Crossbar;  // authored
  float SideLineX = 34;      // authored: the touchlines, |x| in metres
  float BackLineZ = -3;      // authored: a ball back behind this z cannot come back to score
  float RestSpeed = 0.3f;    // authored: metres per second under which the ball counts as at rest
  float RestSeconds = 0.5f;  // authored: how long it must stay that slow

  // The MISS has been shown for the ball in play.
  bool shown() const { return shown_; }

  static void describe(Describe<Miss_Verdict>& d);

 protected:
  void late_update() override;

 private:
  GameObject* ball_in_play() const;
  bool out_of_play(Vec3 at) const;
  void show();
  void follow(GameObject* ball);

  Ref<GameObject> ball_;      // the ball watched
  bool ball_scored_ = false;  // as last seen, kept for the frame its timer removes it
  bool ball_missed_ = false;
  bool shown_ = false;
  double slow_seconds_ = 0;
};

}  // namespace flick
