// FlickBall.h — the flicked ball: turns the player's swipe into one force on its rigid body,
// spends the ball's flicks, plays the shot and contact effects, decides whether the ball scored
// (entered the "Goal" trigger) or fell short (touched a "Ground" collider), and 3 s after that
// decision asks "ScripBox" for the next ball or ends the match.
//
// A swipe from press to release, dx and dy in screen pixels and `time` the seconds between them,
// becomes the force
//   x = dx × SidePower,  y = dy × UpPower (at most 400 × UpPower),  z = dy × HitPower ÷ (time × 10)
// and a forward part of 10000 or more is dropped. Swipes that move less than 4 pixels on either
// axis do nothing. The ball takes input only while the match is playing (Game::game_state 0),
// from 0.5 s after it is made until it has scored or missed; a release counts only when its press
// was made on this ball in that time.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class FlickBall : public Component {
 public:
  int HitPower = 0;       // authored: forward factor
  int SidePower = 0;      // authored: sideways factor
  int UpPower = 0;        // authored: upward factor, also the factor of the upward cap
  int ThrowNum = 0;       // authored; not read
  TemplateRef EF_MOVE;    // authored: cloned at every shot
  TemplateRef EF_Flick;   // authored: cloned when the ball becomes ready
  TemplateRef EF_IMPACT;  // authored: cloned at every contact
  bool One_Shot = false;  // the player's "shot" clip has been played for this ball

  // The force of a swipe, before the forward guard, in single-precision float.
  static Vec3 shot_vector(float dx, float dy, float time, int side_power, int up_power, int hit_power);
  // A number as the shortest decimal that reads back as the same float ("300", "-4", "12.5").
  static std::string number_text(float value);
  // A vector as "(x, y, z)", each part written as number_text writes it.
  static std::string vector_text(Vec3 v);

  // Accepts input now that its first 0.5 s are over.
  bool ready() const { return vail; }
  // Scored or missed: takes no more flicks.
  bool finished() const { return GoalIn || OverNext; }
  // Entered the goal (GoalIn); touched the ground before any goal (OverNext).
  bool scored() const { return GoalIn; }
  bool missed() const { return OverNext; }
  // The pointer went down on this ball while it took flicks and has not come up yet.
  bool press_recorded() const { return press_recorded_; }
  // Flicks shot so far, and the force of the last one as it reached the body (for the match's
  // presentation: hints that read where a flick sends the ball).
  int shots() const { return shots_; }
  Vec3 last_force() const { return last_force_; }

  Routine StartShoot();
  Routine NextBall();

  static void describe(Describe<FlickBall>& d);

 protected:
  void start() override;
  void update() override;
  void on_contact(const Contact& contact) override;
  void on_trigger(GameObject& other) override;

 private:
  void TouchInput();
  void Shoot(Vec3 vecpow);
  // Clones an effect; false after an error line when the template is not set.
  bool clone(const TemplateRef& effect, const char* field, const Vec3* position, const Quat* rotation);

  bool activeInput = false;
  Vec3 currentPos;
  float time = 0;
  Vec3 Power;  // not read
  bool GoalIn = false;
  bool OverNext = false;
  Ref<GameObject> main_script_ob;
  bool vail = false;
  bool press_recorded_ = false;  // the pointer went down while this ball took flicks and is not up yet
  int shots_ = 0;
  Vec3 last_force_;
};

}  // namespace flick
