// Game.h — the match controller on the scene object "ScripBox": runs one match from the first
// ball to the game-over panel.
//
// It keeps the match state and the counters the ball reads and changes (class-wide, so they
// outlive scene loads), makes each ball at the spawn marker and points the camera holder at it,
// shows the panel of the current state and the four number labels every frame, answers the
// pause, resume, restart and back-to-lobby buttons, and at game over stores the best score and
// hands the score to the leaderboard.
//
// States (game_state): 0 playing, 1 paused, 4 starting (3 s before the first ball), 5 resuming
// (0.3 s after the pause panel closes), 8 game over. Other values leave the panels as they are.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class AnimationPlayer;
class Follow_Go;
class UILabel;

class Game : public Component {
 public:
  Ref<AnimationPlayer> Ani_Player;   // the player character; its clip "shot" plays on a first shot
  Ref<GameObject> NEWOB;             // the new-best marker on the game-over panel
  TemplateRef EF_GOAL;               // cloned when a ball enters the goal
  TemplateRef EF_NOGOAL;             // cloned when a ball lands without scoring
  TemplateRef Ball_Ob;               // the ball
  Ref<GameObject> Ball_Start_Pos;    // where every ball is made
  Ref<Follow_Go> Follow_Script;      // the camera's target holder
  Ref<GameObject> CamS1;             // the camera that follows the holder
  Ref<GameObject> CamS2;             // a second camera; not read
  Ref<GameObject> UI_GAME;           // in-match panel
  Ref<GameObject> UI_PAUSE;          // pause panel
  Ref<GameObject> UI_OVER;           // game-over panel
  Ref<UILabel> Label_INGAME_SCORE;   // goal_int
  Ref<UILabel> Label_INGAME_REMAIN;  // remain_ball
  Ref<UILabel> Label_INGAME_HIT;     // remain_hit
  Ref<UILabel> Label_OVER_SCORE;     // goal_int, on the game-over panel
  int remain_ball_int = 0;           // balls per match (at least one is played)
  int remain_hit_int = 0;            // flicks per ball

  // The values of game_state (it stays a plain integer: any other value is kept as it is).
  static constexpr int kPlaying = 0;
  static constexpr int kPaused = 1;
  static constexpr int kStarting = 4;
  static constexpr int kResuming = 5;
  static constexpr int kGameOver = 8;

  static inline int game_state = kPlaying;
  static inline int remain_ball = 0;  // balls left, counting the ball in play
  static inline int remain_hit = 0;   // flicks left for the ball in play
  static inline int goal_int = 0;     // the match score
  static inline Ref<Game> instance;   // the controller of the running match

  // Labels, panels and, once, the game-over bookkeeping.
  void SetUI();
  // Makes the next ball at the spawn marker and points the camera at it.
  void MakeBall();
  // Plays "shot" on the player character, stopping its other clips first.
  void Shot_Ani();
  // Pauses a match in play (state 0 only; any other state is left as it is).
  void topause();
  // Closes the pause panel; play resumes 0.3 s later unless the match left the resuming state.
  void toresume();
  void torestart();
  void tomain();
  Routine StartGame();
  Routine toreturngame();

  // True once the game-over bookkeeping has run.
  bool game_over_done() const { return Gameover_bool; }

  static void describe(Describe<Game>& d);

 protected:
  void start() override;
  void update() override { SetUI(); }

 private:
  void game_over_bookkeeping();
  // Shows or hides a panel; false after an error line when the panel is not set.
  bool show(const Ref<GameObject>& panel, const char* field, bool shown);
  bool set_label(const Ref<UILabel>& label, const char* field, int value);
  // Offers the interstitial before the match is left.
  void show_full_ad();
  void leave_to(const char* scene);

  bool Gameover_bool = false;
};

}  // namespace flick
