/*
 * Plays whole matches through the scene engine and checks what the player would see at each stage:
 * set-up, play, pause and resume, game over, and leaving for another scene. A test starts a match
 * through the fixture, acts on the ball or calls the match's own methods, advances time, then
 * reads the static state of Game together with panels, labels, log and trace. The world's log and
 * trace build up over several matches in one test, so loops that expect exact contents clear them
 * between cases.
 */
#include <algorithm>

#include "ads/FullAD_Ingame.h"
#include "match/FrameManager.h"
#include "match/SmoothFollow.h"
#include "match/match_fixture.h"
#include "persistence/DataManager.h"
#include "persistence/SecurePrefsPro2.h"
#include "platform/scene/animation_player.h"

namespace flick::testing {
namespace {

// The match with the shipped loading scenes around it.
class GameTest : public MatchTest {
 public:
  // Compared as a whole, so a panel wrongly left on fails a check as surely as one that is
  // missing. It is public, unlike the helpers below, because the free PrintTo has to name it.
  struct Panels {
    bool game, pause, over;
    bool operator==(const Panels&) const = default;
  };

 protected:
  GameTest() : MatchTest(FLICK_ASSETS_DIR) {}
  Panels panels() { return {shown("UI_GAME"), shown("UI_PAUSE"), shown("UI_OVER")}; }
  Vec3 ball_position() { return ball()->game_object().position(); }
  // Lines starting with "error: ".
  std::vector<std::string> errors() {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test. It reads the whole log, so clear the log first to get the errors of one
    // match.
    std::vector<std::string> out;
    for (const std::string& l : w.log())
      if (l.rfind("error: ", 0) == 0) out.push_back(l);
    return out;
  }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// GameTest.
void PrintTo(const GameTest::Panels& p, std::ostream* os) {
  *os << "{game " << p.game << ", pause " << p.pause << ", over " << p.over << "}";
}

TEST_F(GameTest, SetUpHidesEveryPanelForThreeSecondsThenMakesTheFirstBallAtTheSpawn) {
  w.prefs().set_int("fps", 1);
  w.prefs().set_int("bgm", 0);
  w.load("Match");
  run(2.95);
  EXPECT_EQ(Game::game_state, 4);
  EXPECT_EQ(panels(), (Panels{false, false, false}));
  EXPECT_EQ(ball(), nullptr);
  EXPECT_EQ(w.prefs().get_int("bgm"), 1) << "the music is muted for the match";
  EXPECT_EQ(engine().target_frame_rate(), 30) << "the frame-rate choice is applied";
  // 2.95 s + 0.1 s = 3.05 s: the two checks stand just on either side of the three-second mark,
  // where state 4 gives way to state 0.
  run(0.1);
  EXPECT_EQ(Game::game_state, 0);
  EXPECT_EQ(panels(), (Panels{true, false, false}));
  ASSERT_NE(ball(), nullptr);
  EXPECT_EQ(ball_position(), (Vec3{0, 1, 0}));
  EXPECT_EQ(label("UI_GAME/Score"), "0");
  EXPECT_EQ(label("UI_GAME/Remain"), "3");
  EXPECT_EQ(label("UI_GAME/Hit"), "2");
  // The camera holder follows the ball and the camera the holder.
  run(0.1);
  EXPECT_EQ(object("Holder")->position(), ball_position());
  EXPECT_EQ(object("Cam")->get_component<SmoothFollow>()->target.get(), object("Holder"));
}

TEST_F(GameTest, BallsPerMatch) {
  struct Case {
    int balls;
    std::vector<std::string> remaining;  // the label while each ball is in play
  };
  // A match set to 0 balls still plays one, with the label at "0", so it spawns as many balls as a
  // match of 1.
  const Case cases[] = {{3, {"3", "2", "1"}}, {1, {"1"}}, {0, {"0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balls);
    start_match(c.balls);
    std::vector<std::string> seen;
    // The bound of five ends the loop even if state 8 never comes; the longest case needs three
    // turns.
    for (int i = 0; i < 5 && Game::game_state != 8; ++i) {
      seen.push_back(label("UI_GAME/Remain"));
      drop_ball();
      run(3.6);
      if (Game::game_state != 8) run(0.5);  // the next ball becomes ready
    }
    EXPECT_EQ(seen, c.remaining);
    EXPECT_EQ(Game::game_state, 8);
    EXPECT_EQ(trace.count("spawn T_Ball"), static_cast<int>(c.remaining.size()));
    // Without this the next case would count the spawns of this one as well.
    trace.events.clear();
  }
}

TEST_F(GameTest, GameOverStoresTheBestScoreOnceAndSubmitsEveryScore) {
  struct Case {
    int stored_best, goals;
    bool new_best;
  };
  // A tie is no new best: with 1 stored and 1 goal the badge stays hidden. With 5 stored, the
  // saved value stays max(5, 1) = 5.
  const Case cases[] = {{0, 1, true}, {1, 1, false}, {5, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_best);
    w.log().clear();
    start_match(1);
    DataManager* data = Singleton<DataManager>::Instance();
    ASSERT_TRUE(data->loaded());
    // Set only once the data has loaded, and before the goal, so that game over compares the score
    // with this value.
    data->gameData.MAX_SCORE = c.stored_best;
    body()->set_velocity({0, 0, 60});  // into the goal
    run(4);
    ASSERT_EQ(Game::goal_int, c.goals);
    EXPECT_EQ(panels(), (Panels{false, false, true}));
    run(2);  // game over lasts: still processed once
    EXPECT_EQ(shown("UI_OVER/NEWOB"), c.new_best);
    EXPECT_EQ(label("UI_OVER/Score"), std::to_string(c.goals));
    EXPECT_EQ(SecurePrefsPro2::GetClass<GameData>("gameData").MAX_SCORE, std::max(c.stored_best, c.goals))
        << "saved whether or not the best changed";
    // With no SocialManager in this world, the error line is the evidence that a submission was
    // tried. Exactly one is expected, new best or not, so processing game over twice would show
    // here as a second line.
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "error: \"ScripBox\" (Game): SocialManager.instance is not set: the score 1 is not "
                            "submitted to leaderboard 0"}));
  }
}

TEST_F(GameTest, PauseFreezesTheMatchAndResumeWaitsThreeTenths) {
  start_match();
  Game* game = Game::instance.get();
  ASSERT_NE(game, nullptr);
  body()->set_velocity({0, 3, 2});
  drop_ball();
  run(1);
  ASSERT_TRUE(w.logged("drawball"));
  int effects = static_cast<int>(engine().object_count());
  Vec3 cam = object("Cam")->position();
  Vec3 at = ball_position();
  game->topause();
  run(0.05);
  EXPECT_EQ(panels(), (Panels{false, true, false}));
  EXPECT_EQ(engine().time_scale(), 0);
  // Ten seconds is far longer than the 3.6 s in which BallsPerMatch sees a dropped ball finish, so
  // a routine that ran on during the pause would have logged "Next" by now.
  run(10);  // the ball, its routine, the effects and the camera all stand still
  EXPECT_EQ(ball_position(), at);
  EXPECT_EQ(object("Cam")->position(), cam);
  EXPECT_FALSE(w.logged("Next"));
  EXPECT_EQ(static_cast<int>(engine().object_count()), effects);
  game->toresume();
  frame();
  EXPECT_EQ(panels(), (Panels{false, false, false})) << "the pause panel hides at once";
  // State 5 is the wait after resuming. One frame and 0.25 s fall short of its 0.3 s; the further
  // 0.1 s passes it and brings back state 0 and the game panel.
  EXPECT_EQ(Game::game_state, 5);
  run(0.25);
  EXPECT_EQ(panels(), (Panels{false, false, false}));
  run(0.1);
  EXPECT_EQ(Game::game_state, 0);
  EXPECT_EQ(panels(), (Panels{true, false, false}));
  run(3);
  EXPECT_TRUE(w.logged("Next")) << "the routine went on after the pause";
}

TEST_F(GameTest, NoFlickDuringTheResumeWait) {
  start_match();
  Game* game = Game::instance.get();
  game->topause();
  frame();
  game->toresume();
  swipe({300, 200}, {400, 500});  // within the 0.3 s
  EXPECT_EQ(Game::remain_hit, 2);
  // The same swipe is repeated once the wait is over. That it now uses up a hit shows the first
  // was refused for its timing, not its path.
  run(0.4);
  swipe({300, 200}, {400, 500});
  EXPECT_EQ(Game::remain_hit, 1);
}

TEST_F(GameTest, LeavingThePausedMatchPutsTimeBackToOne) {
  struct Case {
    void (Game::*leave)();
    const char* loading;
    std::vector<std::string> next_scenes;  // trace of scenes after the match
  };
  const Case cases[] = {{&Game::torestart, "Loading_togame", {"scene Loading_togame", "scene Match"}},
                        {&Game::tomain, "Loading_torobby", {"scene Loading_torobby", "scene Robby"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loading);
    w.log().clear();
    start_match();
    // Cleared after the start, so that the match's own loading is not among the scenes compared
    // below.
    trace.events.clear();
    Game::instance->topause();
    frame();
    (Game::instance.get()->*c.leave)();
    // Checked before another frame runs: leaving must restore the time scale itself, as it belongs
    // to the engine and not to the scene being left.
    EXPECT_EQ(engine().time_scale(), 1);
    frame();
    EXPECT_EQ(engine().scene_name(), c.loading);
    run(1.5);
    EXPECT_EQ(engine().time_scale(), 1);
    std::vector<std::string> scenes;
    for (const std::string& e : trace.events)
      if (e.rfind("scene ", 0) == 0) scenes.push_back(e);
    EXPECT_EQ(scenes, c.next_scenes);
    // This world never loaded the ad controller's scene: no interstitial, and no error for it.
    std::vector<std::string> expected_errors;
    // The lobby's online controller finds no play services in this world.
    if (c.loading == std::string("Loading_torobby")) {
      expected_errors.push_back("error: \"Online\" (GPGSEventListener): no play services: no events are relayed");
      expected_errors.push_back("error: \"Online\" (SocialManager): no play services: the player is not signed in");
      expected_errors.push_back("error: \"BottomBanner\" (ADMOB_MAIN): no ad network: no bottom banner is made");
    }
    EXPECT_EQ(errors(), expected_errors);
  }
  // A restarted match starts afresh.
  start_match();
  EXPECT_EQ(Game::game_state, 0);
  EXPECT_EQ(Game::goal_int, 0);
}

TEST_F(GameTest, AnAdControllerMissingIsAnErrorOnlyInARunThatHadOne) {
  const std::string told = "no interstitial: this run never loaded the scene \"1_AD\", which holds the ad controller";
  const std::string fault = "error: \"ScripBox\" (Game): FullAD_Ingame.instance is not set: no interstitial is shown";
  // Never loaded: said once in a plain line, however often the match is left.
  for (int i = 0; i < 2; ++i) {
    start_match();
    Game::instance->torestart();
    frame();
  }
  EXPECT_EQ(std::count(w.log().begin(), w.log().end(), told), 1);
  EXPECT_TRUE(errors().empty()) << errors().front();
  // A controller that woke in this run and is gone: the fault, each time.
  GameObject& controller = engine().create_object("AdController");
  // Adding the component and destroying its object at once leaves a run that has had a controller
  // but has none now, which turns the plain line into an error.
  controller.add_component<FullAD_Ingame>();
  engine().destroy_immediate(&controller);
  w.log().clear();
  start_match();
  Game::instance->torestart();
  frame();
  EXPECT_EQ(errors(), std::vector<std::string>{fault});
}

TEST_F(GameTest, StatesWithoutPanelsLeaveThemAsTheyAreWhileLabelsUpdate) {
  start_match();
  for (int state : {2, 3, 6, 7, -1, 9}) {
    SCOPED_TRACE(state);
    Game::game_state = state;
    // Raised directly, without a goal, so the labels can only follow by reading the counter each
    // frame. The game-over score follows too, though its panel is hidden.
    ++Game::goal_int;
    frame();
    EXPECT_EQ(panels(), (Panels{true, false, false}));
    EXPECT_EQ(label("UI_GAME/Score"), std::to_string(Game::goal_int));
    EXPECT_EQ(label("UI_OVER/Score"), std::to_string(Game::goal_int));
  }
  // State 1 does switch panels, which shows that the states above left them alone while the match
  // was still reacting to the value.
  Game::game_state = 1;
  frame();
  EXPECT_EQ(panels(), (Panels{false, true, false}));
}

TEST_F(GameTest, ShotClipStopsTheOthersAndAMissingFrameSetterIsOneErrorLine) {
  start_match();
  auto* player = object("Player")->get_component<AnimationPlayer>();
  EXPECT_TRUE(player->is_playing("idle"));
  swipe({300, 200}, {400, 500});
  EXPECT_TRUE(player->is_playing("shot"));
  EXPECT_FALSE(player->is_playing("idle"));
  // Without a frame-rate setter the match still starts, with one error line.
  std::string scene = kMatchScene;
  // Must match the fixture's scene text exactly: if it is not found, erase throws
  // std::out_of_range. The trailing comma is part of it, so the object list stays valid JSON.
  std::string frames_object = R"({"name": "Frames", "components": [{"type": "FrameManager"}]},)";
  scene.erase(scene.find(frames_object), frames_object.size());
  w.add_scene("Match", scene);
  w.log().clear();
  start_match();
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "error: \"ScripBox\" (Game): FrameManager.instance is not set: the frame-rate choice is "
                          "not applied"}));
}

}  // namespace
}  // namespace flick::testing
