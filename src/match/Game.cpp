#include "match/Game.h"

#include "ads/FullAD_Ingame.h"
#include "match/Follow_Go.h"
#include "match/FrameManager.h"
#include "online/SocialManager.h"
#include "persistence/DataManager.h"
#include "platform/scene/animation_player.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Game::start() {
  // The music component of the scene keeps the music muted while "bgm" holds 1.
  engine().prefs().set_int("bgm", 1);
  instance = this;
  Gameover_bool = false;
  goal_int = 0;
  remain_ball = remain_ball_int;
  game_state = kStarting;
  start_routine("StartGame");
  // The save record is loaded before its manager's first frame; reaching it now means it is
  // loaded by game over even when the match is the first scene that needs it.
  Singleton<DataManager>::Instance();
  if (FrameManager* frames = FrameManager::instance.get())
    frames->SetFrame();
  else
    report_error("FrameManager.instance is not set: the frame-rate choice is not applied");
}

Routine Game::StartGame() {
  co_await wait_seconds(3);
  game_state = kPlaying;
  MakeBall();
}

Routine Game::toreturngame() {
  co_await wait_seconds(0.3);
  // A game over reached during the wait stands.
  if (game_state == kResuming) game_state = kPlaying;
}

void Game::MakeBall() {
  remain_hit = remain_hit_int;
  if (!Ball_Ob) return report_error("Ball_Ob is not set: no ball is made");
  if (!Ball_Start_Pos) return report_error("Ball_Start_Pos is not set: no ball is made");
  GameObject* ball = engine().instantiate(Ball_Ob, Ball_Start_Pos->position(), game_object().rotation());
  if (!ball) return;
  if (!Follow_Script) return report_error("Follow_Script is not set: the camera does not follow the ball");
  Follow_Script->OB_FOLLOW = ball;
  if (!CamS1) return report_error("CamS1 is not set: the camera does not follow the ball");
  CamS1->send_message("targetchanage", Ref<GameObject>(&Follow_Script->game_object()));
}

void Game::Shot_Ani() {
  if (!Ani_Player) return report_error("Ani_Player is not set: no \"shot\" clip");
  Ani_Player->stop();
  Ani_Player->play("shot");
}

void Game::topause() {
  // Only a match in play pauses: in the frame after the last ball is decided the state is already
  // 8, and overwriting it would lose the game over and the best score.
  if (game_state != kPlaying) return;
  game_state = kPaused;
  engine().set_time_scale(0);
}

void Game::toresume() {
  engine().set_time_scale(1);
  game_state = kResuming;
  start_routine("toreturngame");
}

void Game::torestart() { leave_to("Loading_togame"); }

void Game::tomain() { leave_to("Loading_torobby"); }

void Game::leave_to(const char* scene) {
  // Time first, so the next scene does not start frozen; then the ad; then the load.
  engine().set_time_scale(1);
  show_full_ad();
  engine().load_scene(scene);
}

void Game::show_full_ad() {
  // Leaving the match never depends on the ad: the scene load that follows goes ahead.
  // A run started at the match (--scene Match) never loaded "1_AD", where the controller lives:
  // its absence is what was asked for, said once. A run that had one and lost it is at fault.
  static std::uint64_t told_in_run = 0;
  const std::uint64_t run = engine().run_id();
  if (FullAD_Ingame* ads = FullAD_Ingame::instance.get()) {
    ads->ShowAds_Full();
  } else if (FullAD_Ingame::woke_in_run == run) {
    report_error("FullAD_Ingame.instance is not set: no interstitial is shown");
  } else if (told_in_run != run) {
    told_in_run = run;
    debug_log("no interstitial: this run never loaded the scene \"1_AD\", which holds the ad controller");
  }
}

bool Game::show(const Ref<GameObject>& panel, const char* field, bool shown) {
  if (!panel) {
    report_error(std::string(field) + " is not set");
    return false;
  }
  panel->set_active(shown);
  return true;
}

bool Game::set_label(const Ref<UILabel>& label, const char* field, int value) {
  if (!label) {
    report_error(std::string(field) + " is not set");
    return false;
  }
  label->set_text(std::to_string(value));
  return true;
}

void Game::SetUI() {
  if (!set_label(Label_INGAME_SCORE, "Label_INGAME_SCORE", goal_int) ||
      !set_label(Label_INGAME_REMAIN, "Label_INGAME_REMAIN", remain_ball) ||
      !set_label(Label_INGAME_HIT, "Label_INGAME_HIT", remain_hit) ||
      !set_label(Label_OVER_SCORE, "Label_OVER_SCORE", goal_int))
    return;
  switch (game_state) {
    case kPlaying:
      if (show(UI_GAME, "UI_GAME", true) && show(UI_OVER, "UI_OVER", false)) show(UI_PAUSE, "UI_PAUSE", false);
      return;
    case kPaused:
      if (show(UI_GAME, "UI_GAME", false) && show(UI_OVER, "UI_OVER", false)) show(UI_PAUSE, "UI_PAUSE", true);
      return;
    case kStarting:
    case kResuming:
      if (show(UI_GAME, "UI_GAME", false) && show(UI_OVER, "UI_OVER", false)) show(UI_PAUSE, "UI_PAUSE", false);
      return;
    case kGameOver:
      if (show(UI_GAME, "UI_GAME", false) && show(UI_OVER, "UI_OVER", true) && show(UI_PAUSE, "UI_PAUSE", false))
        game_over_bookkeeping();
      return;
    default:
      return;  // 2, 3, 6, 7 and anything outside 0 to 8 leave the panels as they are
  }
}

void Game::game_over_bookkeeping() {
  if (Gameover_bool) return;
  // Set first: whatever fails below, this runs once.
  Gameover_bool = true;
  DataManager* data = Singleton<DataManager>::Instance();
  if (!data) return report_error("no save-data manager: the best score is not stored");
  if (data->gameData.MAX_SCORE < goal_int) {
    data->gameData.MAX_SCORE = goal_int;
    if (!show(NEWOB, "NEWOB", true)) return;
  }
  data->SaveData();
  if (SocialManager* social = SocialManager::instance.get())
    social->RankEnd(0, goal_int);
  else
    report_error("SocialManager.instance is not set: the score " + std::to_string(goal_int) +
                 " is not submitted to leaderboard 0");
}

void Game::describe(Describe<Game>& d) {
  d.field("Ani_Player", &Game::Ani_Player)
      .field("NEWOB", &Game::NEWOB)
      .field("EF_GOAL", &Game::EF_GOAL)
      .field("EF_NOGOAL", &Game::EF_NOGOAL)
      .field("Ball_Ob", &Game::Ball_Ob)
      .field("Ball_Start_Pos", &Game::Ball_Start_Pos)
      .field("Follow_Script", &Game::Follow_Script)
      .field("CamS1", &Game::CamS1)
      .field("CamS2", &Game::CamS2)
      .field("UI_GAME", &Game::UI_GAME)
      .field("UI_PAUSE", &Game::UI_PAUSE)
      .field("UI_OVER", &Game::UI_OVER)
      .field("Label_INGAME_SCORE", &Game::Label_INGAME_SCORE)
      .field("Label_INGAME_REMAIN", &Game::Label_INGAME_REMAIN)
      .field("Label_INGAME_HIT", &Game::Label_INGAME_HIT)
      .field("Label_OVER_SCORE", &Game::Label_OVER_SCORE)
      .field("remain_ball_int", &Game::remain_ball_int)
      .field("remain_hit_int", &Game::remain_hit_int)
      .internal("Gameover_bool", &Game::Gameover_bool)
      .static_field("game_state", &Game::game_state)
      .static_field("remain_ball", &Game::remain_ball)
      .static_field("remain_hit", &Game::remain_hit)
      .static_field("goal_int", &Game::goal_int)
      .static_field("instance", &Game::instance);
  d.message("MakeBall", &Game::MakeBall)
      .message("Shot_Ani", &Game::Shot_Ani)
      .message("topause", &Game::topause)
      .message("toresume", &Game::toresume)
      .message("torestart", &Game::torestart)
      .message("tomain", &Game::tomain);
  d.routine("StartGame", &Game::StartGame).routine("toreturngame", &Game::toreturngame);
}

FLICK_COMPONENT(Game)

}  // namespace flick
