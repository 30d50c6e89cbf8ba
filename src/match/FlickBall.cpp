/*
 * Carries one ball from readiness through swipe and shot to its replacement. After a short delay,
 * update times each press and turns its release into a force on the Rigidbody. The physics
 * callbacks then decide between a miss on the ground and a goal, and either starts NextBall, which
 * requests another ball or ends the match and destroys this one. Hits, balls and goals are counted
 * in Game's static members, so they outlive the single ball.
 */
#include "match/FlickBall.h"

#include <cmath>

#include "match/Game.h"
#include "platform/core/number_text.h"
#include "platform/physics/rigidbody.h"

namespace flick {

Vec3 FlickBall::shot_vector(float dx, float dy, float time, int side_power, int up_power, int hit_power) {
  Vec3 v;
  v.x = dx * static_cast<float>(side_power);
  v.y = dy * static_cast<float>(up_power);
  // Dividing by time makes a quicker swipe fly further forward: dy 200 with hit_power 10 gives
  // 1000 at 0.2 s but 500 at 0.4 s.
  v.z = (dy * static_cast<float>(hit_power)) / (time * 10.0f);
  // Caps the upward part alone: with up_power 3, dy 500 gives 1200 instead of 1500, while the
  // forward part above still uses 500. Downward swipes are not capped.
  if (dy > 400) v.y = static_cast<float>(up_power * 400);  // the cap, taken in integers
  return v;
}

std::string FlickBall::number_text(float value) {
  char buf[48];
  auto r = shortest_to_chars(buf, buf + sizeof buf, value);
  // The text ends at r.ptr, so the buffer needs no terminator.
  return std::string(buf, r.ptr);
}

std::string FlickBall::vector_text(Vec3 v) {
  return "(" + number_text(v.x) + ", " + number_text(v.y) + ", " + number_text(v.z) + ")";
}

void FlickBall::start() {
  vail = false;
  main_script_ob = engine().find("ScripBox");
  One_Shot = false;
  GoalIn = false;
  OverNext = false;
  start_routine("StartShoot");
}

Routine FlickBall::StartShoot() {
  co_await wait_seconds(0.5);
  clone(EF_Flick, "EF_Flick", nullptr, nullptr);
  // Until this is set, update ignores the pointer. It is set even if the effect could not be made,
  // so a missing EF_Flick does not block play.
  vail = true;
}

void FlickBall::update() {
  if (Game::game_state == Game::kPlaying && vail) {
    TouchInput();
    // Added after TouchInput, so the press frame's delta counts and the release frame's does not.
    // A press and release within one frame therefore measures 0, which Shoot has to handle.
    if (activeInput) time += static_cast<float>(engine().delta_time());
  }
  // Every release ends the press it belongs to, also one this ball did not see.
  if (engine().input().pointer_came_up()) press_recorded_ = false;
}

void FlickBall::TouchInput() {
  if (GoalIn || OverNext) return;
  const Input& input = engine().input();
  Vec2 p = input.pointer_position();
  if (input.pointer_went_down()) {
    currentPos = {p.x, p.y, 0};
    activeInput = true;
    time = 0;
    press_recorded_ = true;
  }
  if (!input.pointer_came_up() || Game::game_state != Game::kPlaying) return;
  // A release counts only when this ball recorded its press while taking flicks: one whose press
  // came before the ball was ready, or while the match was paused or resuming, would be measured
  // from another swipe's press.
  if (!press_recorded_) return;
  float dx = p.x - currentPos.x;
  float dy = p.y - currentPos.y;
  // Both axes must leave the dead zone.
  if (!((dx >= 4 || dx <= -4) && (dy >= 4 || dy <= -4))) return;
  Vec3 force = shot_vector(dx, dy, time, SidePower, UpPower, HitPower);
  debug_log(number_text(dy));
  if (Game::remain_hit >= 1 && !GoalIn && !OverNext) {
    Game::remain_hit -= 1;
    Shoot(force);
  }
}

void FlickBall::Shoot(Vec3 vecpow) {
  if (Game::game_state != Game::kPlaying) return;
  GameObject& ball = game_object();
  Vec3 at = ball.position();
  Quat turned = ball.rotation();
  // Without the launch effect the shot stops here, before the body is touched.
  if (!clone(EF_MOVE, "EF_MOVE", &at, &turned)) return;
  auto* body = ball.get_component<Rigidbody>();
  if (!body) return report_error("the ball has no Rigidbody: the shot is lost");
  body->set_use_gravity(true);
  // Clears the motion left from an earlier shot, so the new force starts from rest instead of
  // adding to it.
  body->set_velocity({});
  debug_log(vector_text(vecpow));
  // Drops the forward part instead of clamping it: 9999 passes, while 10000 becomes 0 and leaves
  // just the side and up parts.
  if (vecpow.z >= 10000) vecpow.z = 0;  // the forward guard
  // A swipe with no measured time makes an infinite (or, with no forward factor, undefined)
  // forward part; a downward one passes the guard. Nothing but a finite force reaches the body.
  if (!std::isfinite(vecpow.x)) vecpow.x = 0;
  if (!std::isfinite(vecpow.y)) vecpow.y = 0;
  if (!std::isfinite(vecpow.z)) vecpow.z = 0;
  body->add_force(vecpow);
  ++shots_;
  last_force_ = vecpow;
  // The shot clip is requested for the ball's first shot; later shots of the same ball skip it.
  if (!One_Shot) {
    One_Shot = true;
    if (Game* game = Game::instance.get())
      game->Shot_Ani();
    else
      report_error("Game.instance is not set: no \"shot\" clip");
  }
}

// Reports an unset template under the given field name and returns false, which most callers use
// to stop before changing counters or flags. A position without a rotation takes the template's
// own rotation.
bool FlickBall::clone(const TemplateRef& effect, const char* field, const Vec3* position, const Quat* rotation) {
  if (!effect) {
    report_error(std::string(field) + " is not set");
    return false;
  }
  GameObject* made = position ? engine().instantiate(effect, *position, rotation ? *rotation : effect.desc->rotation)
                              : engine().instantiate(effect);
  return made != nullptr;
}

void FlickBall::on_contact(const Contact& contact) {
  Vec3 at = game_object().position();
  if (!clone(EF_IMPACT, "EF_IMPACT", &at, nullptr)) return;
  // Any contact gets the impact effect above, but a miss needs the ground and a ball whose outcome
  // is still open.
  if (!contact.other || !contact.other->compare_tag("Ground") || GoalIn || OverNext) return;
  debug_log("drawball");
  Game* game = Game::instance.get();
  if (!game) return report_error("Game.instance is not set: the miss is not counted");
  if (!clone(game->EF_NOGOAL, "Game.EF_NOGOAL", nullptr, nullptr)) return;
  // Stops further swipes in TouchInput and keeps later bounces from counting another miss.
  OverNext = true;
  start_routine("NextBall");
}

void FlickBall::on_trigger(GameObject& other) {
  if (!other.compare_tag("Goal") || GoalIn) return;
  Game* game = Game::instance.get();
  if (!game) return report_error("Game.instance is not set: the goal is not counted");
  if (!clone(game->EF_GOAL, "Game.EF_GOAL", nullptr, nullptr)) return;
  Game::goal_int += 1;
  // Makes the goal count once if the ball meets a goal trigger again, and keeps a later landing
  // from counting as a miss.
  GoalIn = true;
  debug_log("Goal");
  start_routine("NextBall");
}

Routine FlickBall::NextBall() {
  co_await wait_seconds(3);
  debug_log("Next");
  // The count includes the present ball: at 2 a new one is requested and the count drops to 1; at
  // 1 none is left and the match ends.
  if (Game::remain_ball >= 2) {
    if (GameObject* box = main_script_ob.get())
      box->send_message("MakeBall", {}, Receiver::kRequired);
    else
      report_error("message \"MakeBall\" has no receiver: no active object named \"ScripBox\"");
    Game::remain_ball -= 1;
  } else {
    Game::game_state = Game::kGameOver;
    debug_log("Gameover");
  }
  engine().destroy(&game_object());
}

void FlickBall::describe(Describe<FlickBall>& d) {
  d.internal("activeInput", &FlickBall::activeInput)
      .internal("currentPos", &FlickBall::currentPos)
      .internal("time", &FlickBall::time)
      .internal("Power", &FlickBall::Power)
      .field("HitPower", &FlickBall::HitPower)
      .field("SidePower", &FlickBall::SidePower)
      .field("UpPower", &FlickBall::UpPower)
      .internal("GoalIn", &FlickBall::GoalIn)
      .internal("OverNext", &FlickBall::OverNext)
      .field("ThrowNum", &FlickBall::ThrowNum)
      .field("EF_MOVE", &FlickBall::EF_MOVE)
      .internal("main_script_ob", &FlickBall::main_script_ob)
      .internal("vail", &FlickBall::vail)
      .field("EF_Flick", &FlickBall::EF_Flick)
      .field("EF_IMPACT", &FlickBall::EF_IMPACT)
      .field("One_Shot", &FlickBall::One_Shot);
  d.routine("StartShoot", &FlickBall::StartShoot).routine("NextBall", &FlickBall::NextBall);
}

FLICK_COMPONENT(FlickBall)

}  // namespace flick
