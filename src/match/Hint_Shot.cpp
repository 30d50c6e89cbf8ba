#include "match/Hint_Shot.h"

#include <algorithm>
#include <cmath>

#include "match/FlickBall.h"
#include "match/Follow_Go.h"
#include "match/Game.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

namespace {

constexpr float kSwipePixels = 4;  // the ball's dead zone: less on either axis is no swipe

}  // namespace

void Hint_Shot::describe(Describe<Hint_Shot>& d) {
  d.field("Panel", &Hint_Shot::Panel)
      .field("Aim_Text", &Hint_Shot::Aim_Text)
      .field("Wait_Text", &Hint_Shot::Wait_Text)
      .field("Post_L", &Hint_Shot::Post_L)
      .field("Post_R", &Hint_Shot::Post_R)
      .field("AimSeconds", &Hint_Shot::AimSeconds)
      .field("WaitSeconds", &Hint_Shot::WaitSeconds)
      .internal("aim_shown", &Hint_Shot::aim_shown_);
  d.order(1);
}

void Hint_Shot::start() { hide(); }

FlickBall* Hint_Shot::ball() const {
  Game* game = Game::instance.get();
  GameObject* b = game && game->Follow_Script ? game->Follow_Script->OB_FOLLOW.get() : nullptr;
  return b ? b->get_component<FlickBall>() : nullptr;
}

bool Hint_Shot::takes_swipes(const FlickBall* b) const {
  return b && Game::game_state == Game::kPlaying && b->ready() && !b->finished();
}

bool Hint_Shot::off_target(const FlickBall& b) const {
  Vec3 f = b.last_force();
  // The flick replaces the ball's motion, so the force's direction is where it goes.
  if (f.z <= 0) return true;  // backwards, or straight up
  if (!Post_L || !Post_R) return false;
  Vec3 at = b.game_object().position(), l = Post_L->position(), r = Post_R->position();
  float line = std::max(l.z, r.z);
  float x = at.x + f.x / f.z * (line - at.z);  // where its path along the ground meets the goal line
  return x < std::min(l.x, r.x) || x > std::max(l.x, r.x);
}

void Hint_Shot::update() {
  FlickBall* b = ball();
  // A flick of the ball in play: does it go towards the goal?
  GameObject* b_object = b ? &b->game_object() : nullptr;
  if (b_object != shots_ball_.get()) {
    shots_ball_ = b_object;
    shots_seen_ = 0;
  }
  if (b && b->shots() > shots_seen_) {
    shots_seen_ = b->shots();
    if (!aim_shown_ && off_target(*b)) show(Showing::kAim);
  }

  const Input& input = engine().input();
  Vec2 p = input.pointer_position();
  if (input.pointer_went_down()) {
    auto* events = engine().service<UIEventSystem>();
    pressing_ = !(events && events->pressed_object());
    press_taken_ = b && b->press_recorded();
    press_at_ = p;
  }
  if (input.pointer_came_up() && pressing_) {
    pressing_ = false;
    float dx = p.x - press_at_.x, dy = p.y - press_at_.y;
    bool swipe = std::fabs(dx) >= kSwipePixels && std::fabs(dy) >= kSwipePixels;
    bool in_match = Game::game_state == Game::kPlaying || Game::game_state == Game::kStarting;
    if (in_match && std::fabs(dy) >= kSwipePixels && !press_taken_) {
      if (swipe) show(Showing::kWait);
    } else if (in_match && press_taken_ && !swipe && dy <= -kSwipePixels && !aim_shown_) {
      show(Showing::kAim);  // straight down: the dead zone ignores it, but it was meant as a kick
    }
  }

  if (showing_ == Showing::kNone) return;
  bool gone = engine().time() >= until_ || Game::game_state == Game::kGameOver || Game::game_state == Game::kPaused;
  // The reason to wait is over once a ball takes swipes.
  if (showing_ == Showing::kWait && takes_swipes(b)) gone = true;
  if (gone) hide();
}

void Hint_Shot::show(Showing which) {
  showing_ = which;
  until_ = engine().time() + (which == Showing::kAim ? AimSeconds : WaitSeconds);
  if (which == Showing::kAim) aim_shown_ = true;
  if (Aim_Text) Aim_Text->set_active(which == Showing::kAim);
  if (Wait_Text) Wait_Text->set_active(which == Showing::kWait);
  if (Panel) Panel->set_active(true);
  engine().trace("hint", which == Showing::kAim ? "aim" : "wait");
}

void Hint_Shot::hide() {
  showing_ = Showing::kNone;
  if (Panel) Panel->set_active(false);
}

FLICK_COMPONENT(Hint_Shot)

}  // namespace flick
