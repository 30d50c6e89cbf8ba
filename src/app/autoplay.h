// autoplay.h — a bot that plays the game the way a player does, for soaks and demos: it waits
// for each ball to be ready, swipes with the pointer (a random length, angle and speed, so some
// shots score and some miss), flicks a ball again that came to rest undecided, and at game over,
// while more matches are asked for, presses restart. Started at any other scene it plays the whole
// loop instead: it waits on the start-up and promotion screens, ticks the Korean agreement's boxes
// and accepts the EU notice when they are shown, presses PLAY in the lobby, and after each game
// over goes back through the lobby's button. Everything goes through the engine's pointer, as a
// finger would; the same seed gives the same swipes.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "platform/core/math.h"
#include "platform/core/ref.h"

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
  // Outside the match, when playing the whole loop: the consent screen and the lobby.
  void outside_match();
  void start_swipe();
  void continue_swipe();
  // Presses the pointer on the first shown button that sends `function`; false when none is shown.
  bool press_button(const char* function);
  // Closes or waits out a full-screen ad; true while one is up.
  bool handle_full_screen_ad();
  // The same for the consent screen's tick boxes: the first shown box whose tick is not shown.
  bool press_unticked_box();
  bool press_control(GameObject& o);
  double now() const;

  Engine& engine_;
  std::mt19937_64 random_;
  int matches_asked_;
  int matches_over_ = 0;
  bool finished_ = false;
  bool whole_loop_ = false;  // started outside the match
  bool started_ = false;     // the first scene has been seen
  std::string scene_;        // the scene of the last frame
  double next_press_ = 0;    // unscaled seconds: the next button outside the match, not before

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
