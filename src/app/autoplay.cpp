#include "app/autoplay.h"

#include <algorithm>
#include <functional>

#include "match/FlickBall.h"
#include "match/Game.h"
#include "platform/runtime/engine.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_button_message.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

namespace {
constexpr const char* kMatchScene = "Match";
constexpr const char* kAdCloseButton = "Ads/Interstitial/Close";
constexpr double kGameOverPause = 1.5;  // seconds the game-over panel is looked at
constexpr double kStallSeconds = 6;     // a flicked ball still undecided after this is stuck
}  // namespace

Autoplay::Autoplay(Engine& engine, std::uint64_t seed, int matches)
    : engine_(engine), random_(seed ^ 0x9e3779b97f4a7c15ull), matches_asked_(std::max(1, matches)) {}

double Autoplay::now() const { return static_cast<double>(engine_.frame_start_micros()) / 1e6; }

void Autoplay::before_frame() {
  // A button press comes up in the frame after it went down, like a tap.
  if (release_pending_) {
    engine_.input().pointer_up(release_at_);
    release_pending_ = false;
    return;
  }
  if (finished_) return;
  if (handle_full_screen_ad()) return;
  if (engine_.scene_name() != kMatchScene) {
    step_ = Step::kWatch;
    return;
  }
  Game* game = Game::instance.get();
  if (!game) return;
  if (Game::game_state == Game::kGameOver && game->game_over_done()) {
    if (counted_game_ != game) {
      counted_game_ = game;
      ++matches_over_;
      step_ = Step::kPressRestart;
      step_until_ = now() + kGameOverPause;
    }
    if (now() < step_until_) return;
    if (matches_over_ >= matches_asked_) {
      finished_ = true;
      return;
    }
    if (press_button("torestart")) step_until_ = now() + 5;  // the loading scene takes over
    return;
  }
  watch_match();
}

void Autoplay::watch_match() {
  switch (step_) {
    case Step::kPressRestart:
    case Step::kWatch: {
      step_ = Step::kWatch;
      if (Game::game_state != Game::kPlaying || Game::remain_hit < 1) return;
      // A decided ball stays for 3 s; its successor is made as it goes, so look again only then.
      if (ball_ && ball_->finished()) return;
      if (!ball_) ball_ = engine_.find_object_of_type<FlickBall>();
      if (!ball_ || !ball_->ready()) return;
      step_ = Step::kWait;
      step_until_ = now() + std::uniform_real_distribution<double>(0.2, 0.9)(random_);
      return;
    }
    case Step::kWait:
      if (!ball_ || ball_->finished()) {
        step_ = Step::kWatch;
      } else if (now() >= step_until_ && Game::game_state == Game::kPlaying) {
        start_swipe();
      }
      return;
    case Step::kSwipe:
      continue_swipe();
      return;
    case Step::kAfterShot:
      if (!ball_ || ball_->finished()) {
        step_ = Step::kWatch;
      } else if (now() >= step_until_) {
        // At rest off the ground: flick it again, or leave through the pause panel.
        if (Game::remain_hit >= 1) {
          step_ = Step::kWatch;
        } else if (press_button("topause")) {
          step_ = Step::kPausing;
        }
      }
      return;
    case Step::kPausing:
      if (Game::game_state == Game::kPaused && press_button("torestart")) step_ = Step::kWatch;
      return;
  }
}

void Autoplay::start_swipe() {
  auto uniform = [this](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); };
  float dx = static_cast<float>(uniform(-110, 110));
  if (dx > -6 && dx < 6) dx = dx < 0 ? -6.0f : 6.0f;  // a swipe that is not quite straight up
  float dy = static_cast<float>(uniform(120, 560));
  from_ = {static_cast<float>(uniform(300, 420)), static_cast<float>(uniform(200, 380))};
  to_ = {from_.x + dx, from_.y + dy};
  swipe_start_ = now();
  swipe_length_ = uniform(0.12, 0.5);
  engine_.input().pointer_down(from_);
  step_ = Step::kSwipe;
}

void Autoplay::continue_swipe() {
  double t = (now() - swipe_start_) / swipe_length_;
  if (t >= 1) {
    engine_.input().pointer_up(to_);
    step_ = Step::kAfterShot;
    step_until_ = now() + kStallSeconds;
    return;
  }
  // A finger speeds up through the swipe.
  float k = static_cast<float>(t * t);
  engine_.input().pointer_move({from_.x + (to_.x - from_.x) * k, from_.y + (to_.y - from_.y) * k});
}

bool Autoplay::handle_full_screen_ad() {
  // A full-screen ad holds the input: close an interstitial once its button is offered, and
  // wait out a rewarded video's countdown.
  const OverlayLayer* layer = engine_.service<OverlayLayer>();
  if (!layer || !layer->up()) return false;
  if (UIControl* close = UIEventSystem::hittable_control(engine_.find(kAdCloseButton))) {
    release_at_ = close->hit_rect().center();
    engine_.input().pointer_down(release_at_);
    release_pending_ = true;
  }
  return true;
}

bool Autoplay::press_button(const char* function) {
  UIControl* found = nullptr;
  std::function<void(GameObject&)> look = [&](GameObject& o) {
    if (found || !o.active()) return;
    for (auto* b : o.get_components<UIButtonMessage>())
      if (b->functionName == function && b->active_and_enabled())
        if (UIControl* c = UIEventSystem::hittable_control(&o)) {
          found = c;
          return;
        }
    for (GameObject* child : o.children()) look(*child);
  };
  for (GameObject* root : engine_.roots()) look(*root);
  if (!found) return false;
  release_at_ = found->hit_rect().center();
  engine_.input().pointer_down(release_at_);
  release_pending_ = true;
  return true;
}

}  // namespace flick
