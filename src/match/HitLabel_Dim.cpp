/*
 * Compares the ball's state with dimmed_ after each frame's updates and touches the labels only
 * when it changes.
 */
#include "match/HitLabel_Dim.h"

#include "match/FlickBall.h"
#include "match/Follow_Go.h"
#include "match/Game.h"
#include "platform/ui/ui_label.h"

namespace flick {

namespace {

void set_alpha(UILabel* label, float alpha) {
  if (!label) return;
  Color c = label->color();
  c.a = alpha;
  label->set_color(c);
}

}  // namespace

// The count is tested first, so the labels dim as the last flick is spent, with the ball still in
// flight. Outside play the answer is false, so pausing restores the labels.
bool HitLabel_Dim::ball_spent() {
  Game* game = Game::instance.get();
  if (!game || Game::game_state != Game::kPlaying) return false;
  if (Game::remain_hit <= 0) return true;
  GameObject* ball = game->Follow_Script ? game->Follow_Script->OB_FOLLOW.get() : nullptr;
  FlickBall* flick = ball ? ball->get_component<FlickBall>() : nullptr;
  return flick && flick->finished();
}

void HitLabel_Dim::describe(Describe<HitLabel_Dim>& d) {
  d.field("Label_HIT", &HitLabel_Dim::Label_HIT)
      .field("Label_CAPTION", &HitLabel_Dim::Label_CAPTION)
      .field("DimAlpha", &HitLabel_Dim::DimAlpha)
      .internal("dimmed", &HitLabel_Dim::dimmed_);
}

void HitLabel_Dim::start() {
  // Read before any dimming, since set_alpha overwrites the only other copy of the authored alpha.
  if (Label_HIT) hit_alpha_ = Label_HIT->color().a;
  if (Label_CAPTION) caption_alpha_ = Label_CAPTION->color().a;
}

void HitLabel_Dim::late_update() {
  bool dim = ball_spent();
  if (dim == dimmed_) return;
  dimmed_ = dim;
  set_alpha(Label_HIT.get(), dim ? DimAlpha : hit_alpha_);
  set_alpha(Label_CAPTION.get(), dim ? DimAlpha : caption_alpha_);
}

FLICK_COMPONENT(HitLabel_Dim)

}  // namespace flick
