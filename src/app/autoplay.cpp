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
#include "ui/UIButtonMessageInt.h"

namespace flick {

namespace {
constexpr const char* kMatchScene = "Match";
constexpr const char* kAdCloseButton = "Ads/Interstitial/Close";
constexpr double kGameOverPause = 1.5;  // seconds the game-over panel is looked at
constexpr double kStallSeconds = 6;     // a flicked ball still undecided after this is stuck
constexpr double kLookSeconds = 1.2;    // a screen outside the match is looked at this long first
constexpr double kTapSeconds = 0.5;     // between two taps outside the match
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
  if (!started_) {
    started_ = true;
    whole_loop_ = engine_.scene_name() != kMatchScene;
  }
  if (engine_.scene_name() != scene_) {
    scene_ = engine_.scene_name();
    next_press_ = now() + kLookSeconds;
  }
  if (handle_full_screen_ad()) return;
  if (engine_.scene_name() != kMatchScene) {
    step_ = Step::kWatch;
    ball_ = nullptr;
    if (whole_loop_) outside_match();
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
    // The loading scene takes over.
    if (press_button(whole_loop_ ? "tomain" : "torestart")) step_until_ = now() + 5;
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
  UIControl* close = UIEventSystem::hittable_control(engine_.find(kAdCloseButton));
  if (close && close->takes_press(engine_.frame_start_micros())) {
    release_at_ = close->hit_rect().center();
    engine_.input().pointer_down(release_at_);
    release_pending_ = true;
  }
  return true;
}

void Autoplay::outside_match() {
  if (now() < next_press_) return;
  const std::string& scene = engine_.scene_name();
  bool pressed = false;
  if (scene == "GDPR_MARLWOODS") {
    pressed = press_unticked_box() || press_button("tonext");
  } else if (scene == "Robby") {
    // The exit panel, if the back key brought it up, is left by staying.
    pressed = press_button("toresume") || press_button("togame");
  }
  if (pressed) next_press_ = now() + kTapSeconds;
}

bool Autoplay::press_unticked_box() {
  std::function<bool(GameObject&)> look = [&](GameObject& o) {
    if (!o.active()) return false;
    for (auto* b : o.get_components<UIButtonMessageInt>()) {
      if (b->functionName != "btn_korea_check" || !b->active_and_enabled()) continue;
      bool ticked = false;
      for (GameObject* child : o.children())
        if (child->name().rfind("Tick", 0) == 0 && child->active_self()) ticked = true;
      if (!ticked && press_control(o)) return true;
    }
    for (GameObject* child : o.children())
      if (look(*child)) return true;
    return false;
  };
  for (GameObject* root : engine_.roots())
    if (look(*root)) return true;
  return false;
}

bool Autoplay::press_button(const char* function) {
  std::function<bool(GameObject&)> look = [&](GameObject& o) {
    if (!o.active()) return false;
    for (auto* b : o.get_components<UIButtonMessage>())
      if (b->functionName == function && b->active_and_enabled() && press_control(o)) return true;
    for (GameObject* child : o.children())
      if (look(*child)) return true;
    return false;
  };
  for (GameObject* root : engine_.roots())
    if (look(*root)) return true;
  return false;
}

bool Autoplay::press_control(GameObject& o) {
  // Like a player, only a control that takes a press now: one just shown lets a tap land on nothing.
  UIControl* found = UIEventSystem::hittable_control(&o);
  if (!found || !found->takes_press(engine_.frame_start_micros())) return false;
  release_at_ = found->hit_rect().center();
  engine_.input().pointer_down(release_at_);
  release_pending_ = true;
  return true;
}

}  // namespace flick
