/*
 * Shows the miss effect at most once for each followed ball that has touched the ground without
 * scoring. It appears when the ball comes to rest or leaves play, or at the latest when the next
 * ball replaces it or the match ends. late_update() copies the ball's flags every frame, so the
 * last known result can still be read at that change, before follow() clears it.
 */
#include "match/Miss_Verdict.h"

#include <algorithm>
#include <cmath>

#include "match/FlickBall.h"
#include "match/Follow_Go.h"
#include "match/Game.h"
#include "platform/physics/rigidbody.h"

namespace flick {

GameObject* Miss_Verdict::ball_in_play() const {
  Game* game = Game::instance.get();
  if (!game || !game->Follow_Script) return nullptr;
  return game->Follow_Script->OB_FOLLOW.get();
}

void Miss_Verdict::follow(GameObject* ball) {
  ball_ = ball;
  ball_scored_ = ball_missed_ = shown_ = false;
  slow_seconds_ = 0;
}

bool Miss_Verdict::out_of_play(Vec3 at) const {
  if (std::fabs(at.x) > SideLineX || at.z < BackLineZ) return true;
  if (!Post_L || !Post_R) return false;
  Vec3 l = Post_L->position(), r = Post_R->position();
  // Up to the farther post's z a wide ball still counts as in play, within SideLineX. Beyond it,
  // with posts at x = -3 and 3, a ball at x = 4 is out.
  if (at.z <= std::max(l.z, r.z)) return false;
  bool wide = at.x < std::min(l.x, r.x) || at.x > std::max(l.x, r.x);
  bool over = Crossbar && at.y > Crossbar->position().y;
  return wide || over;
}

void Miss_Verdict::late_update() {
  GameObject* ball = ball_in_play();
  bool over = Game::game_state == Game::kGameOver;
  if (ball_ && (ball != ball_.get() || over)) {
    // The watched ball's timer has fired: it asked for the next ball or ended the match.
    if (ball_missed_ && !ball_scored_ && !shown_) show();
    // Following nothing after game over keeps this branch from running again.
    follow(over ? nullptr : ball);
    return;
  }
  if (!ball_) {
    if (!over && ball) follow(ball);
    return;
  }
  auto* flick = ball_->get_component<FlickBall>();
  if (!flick) return;
  ball_scored_ = flick->scored();
  ball_missed_ = flick->missed();
  if (shown_ || ball_scored_ || !ball_missed_) return;
  auto* body = ball_->get_component<Rigidbody>();
  Vec3 v = body ? body->velocity() : Vec3{};
  float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // One frame at RestSpeed or faster restarts the count, so a brief slow moment in a bounce is not
  // taken for rest.
  slow_seconds_ = speed < RestSpeed ? slow_seconds_ + engine().delta_time() : 0;
  if (slow_seconds_ >= RestSeconds || out_of_play(ball_->position())) show();
}

void Miss_Verdict::show() {
  // Set before the template check, so a missing template is reported once per ball and not every
  // frame.
  shown_ = true;
  if (!EF_MISS) return report_error("EF_MISS is not set: the miss is not shown");
  engine().instantiate(EF_MISS);
}

void Miss_Verdict::describe(Describe<Miss_Verdict>& d) {
  d.field("EF_MISS", &Miss_Verdict::EF_MISS)
      .field("Post_L", &Miss_Verdict::Post_L)
      .field("Post_R", &Miss_Verdict::Post_R)
      .field("Crossbar", &Miss_Verdict::Crossbar)
      .field("SideLineX", &Miss_Verdict::SideLineX)
      .field("BackLineZ", &Miss_Verdict::BackLineZ)
      .field("RestSpeed", &Miss_Verdict::RestSpeed)
      .field("RestSeconds", &Miss_Verdict::RestSeconds)
      .internal("shown", &Miss_Verdict::shown_);
}

FLICK_COMPONENT(Miss_Verdict)

}  // namespace flick
