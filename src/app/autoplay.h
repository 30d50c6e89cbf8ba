// autoplay.h — a bot that plays the match the way a player does, for soaks and demos: it waits
// for each ball to be ready, swipes with the pointer (a random length, angle and speed, so some
// shots score and some miss), flicks a ball again that came to rest undecided, and at game over
// presses the restart button while more matches are asked for. Everything goes through the
// engine's pointer, as a finger would; the same seed gives the same swipes.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "platform/runtime/math.h"
#include "platform/runtime/ref.h"

namespace flick {

// The scene --autoplay opens when the command line names none.
inline constexpr const char* kAutoplayScene = "Match";

class Engine;
class FlickBall;
class Game;
class GameObject;

class Autoplay {
 public:
  Autoplay(Engine& engine, std::uint64_t seed, int matches);

  // Feeds this frame's pointer; call after the frame's input was reset and before it runs.
  void before_frame();
  // The last match asked for is over (and its game-over panel has been up for a moment).
  bool finished() const { return finished_; }
  int matches_over() const { return matches_over_; }

 private:
  enum class Step { kWatch, kWait, kSwipe, kAfterShot, kPressRestart, kPausing };
  void watch_match();
  void start_swipe();
  void continue_swipe();
  // Presses the pointer on the first shown button that sends `function`; false when none is shown.
  bool press_button(const char* function);
  // Closes or waits out a full-screen ad; true while one is up.
  bool handle_full_screen_ad();
  double now() const;

  Engine& engine_;
  std::mt19937_64 random_;
  int matches_asked_;
  int matches_over_ = 0;
  bool finished_ = false;

  Step step_ = Step::kWatch;
  double step_until_ = 0;   // unscaled seconds
  Ref<FlickBall> ball_;     // the ball being played
  Ref<Game> counted_game_;  // the match whose game over was counted
  bool release_pending_ = false;
  Vec2 release_at_;
  // The swipe in progress.
  Vec2 from_, to_;
  double swipe_start_ = 0, swipe_length_ = 0;
};

}  // namespace flick
