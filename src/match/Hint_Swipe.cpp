/*
 * Shows the swipe panel from two tests run each frame: first_ball_flicked() sets the latch done_,
 * which ends the hint for good, and until then ball_takes_swipes() opens and closes the panel.
 * Both read Game's class-wide state and the ball held by the camera's target holder. While the
 * panel shows, late_update() also places and fades the hand.
 */
#include "match/Hint_Swipe.h"

#include <cmath>

#include "match/FlickBall.h"
#include "match/Follow_Go.h"
#include "match/Game.h"
#include "platform/ui/ui_sprite.h"

namespace flick {

void Hint_Swipe::describe(Describe<Hint_Swipe>& d) {
  d.field("Panel", &Hint_Swipe::Panel)
      .field("Hand", &Hint_Swipe::Hand)
      .field("HandTravel", &Hint_Swipe::HandTravel)
      .field("Period", &Hint_Swipe::Period)
      .internal("done", &Hint_Swipe::done_);
}

void Hint_Swipe::start() {
  if (Hand) {
    // The stroke overwrites offset and alpha, so each frame is computed from these saved values
    // and nothing accumulates.
    hand_offset_ = Hand->offset;
    hand_alpha_ = Hand->alpha();
  }
}

bool Hint_Swipe::first_ball_flicked() const {
  Game* game = Game::instance.get();
  if (!game) return false;
  // A changed ball count shows that the first ball is over, even if its flick went unseen.
  if (Game::game_state == Game::kGameOver || Game::remain_ball != game->remain_ball_int) return true;
  if (Game::game_state != Game::kPlaying) return false;
  GameObject* ball = game->Follow_Script ? game->Follow_Script->OB_FOLLOW.get() : nullptr;
  auto* flick = ball ? ball->get_component<FlickBall>() : nullptr;
  return flick && (flick->One_Shot || flick->finished());
}

bool Hint_Swipe::ball_takes_swipes() const {
  Game* game = Game::instance.get();
  if (!game || Game::game_state != Game::kPlaying || Game::remain_hit < 1) return false;
  GameObject* ball = game->Follow_Script ? game->Follow_Script->OB_FOLLOW.get() : nullptr;
  auto* flick = ball ? ball->get_component<FlickBall>() : nullptr;
  return flick && flick->ready() && !flick->finished();
}

void Hint_Swipe::late_update() {
  if (!done_ && first_ball_flicked()) done_ = true;
  bool show = !done_ && ball_takes_swipes();
  if (show && !traced_) {
    traced_ = true;
    engine().trace("hint", "swipe");
  }
  if (Panel && Panel->active_self() != show) Panel->set_active(show);
  // A Period of zero or less would break the division below, so the hand then stays still.
  if (!show || !Hand || Period <= 0) return;
  // One stroke: up from the authored offset, fading in over the first fifth and out over the last.
  float t = static_cast<float>(std::fmod(engine().time(), static_cast<double>(Period)) / Period);
  Hand->offset = {hand_offset_.x, hand_offset_.y + HandTravel * t};
  // At t = 0.1 or 0.9 the fade is 0.5.
  float fade = t < 0.2f ? t / 0.2f : (t > 0.8f ? (1 - t) / 0.2f : 1.0f);
  Hand->set_alpha(hand_alpha_ * fade);
}

FLICK_COMPONENT(Hint_Swipe)

}  // namespace flick
