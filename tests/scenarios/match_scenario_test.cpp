// The shipped match scene played by the real binary: the reference swipes, restart, the pause
// panel's way out and the autoplay bot, checked in the debug log, the trace and the snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace flick::testing {
namespace {

using Json = nlohmann::json;

const std::string kReference = std::string(FLICK_TEST_DATA_DIR) + "/match/reference_swipes.input";

struct GameRun : HeadlessRun {
  std::string label(const std::string& path) const {
    Json text = field(path, "UILabel", "text");
    return text.is_string() ? text.get<std::string>() : "(no label)";
  }
  int stat(const std::string& name) const { return snapshot["statics"]["Game." + name].get<int>(); }
};

GameRun play(const std::string& args, const std::string& prefs = ":memory:") {
  return {run_headless("--prefs " + prefs + " " + args)};
}

// The reference swipes without the restart at the end, followed by `extra` script lines.
std::string reference_without_restart(const TempDir& dir, const std::string& extra) {
  std::string script;
  for (const std::string& l : split_lines(read_text_file(kReference)))
    if (l.find("Restart") == std::string::npos) script += l + "\n";
  std::string path = dir.file("match.input");
  std::ofstream(path) << script << extra;
  return path;
}

GameRun reference(double seconds) {
  return play("--scene Match --seed 1 --input " + kReference + " --seconds " + std::to_string(seconds));
}

TEST(MatchScenario, ReferenceSwipesPlayAWholeMatch) {
  GameRun r = reference(19.8);
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  // The match's own lines, in order: a goal, a short miss, a goal, game over.
  Lines match;
  for (const std::string& l : r.log)
    if (l != "English" && l.rfind("Data ", 0) != 0 && l.rfind("NotFound", 0) != 0) match.push_back(l);
  // The embedded leaderboard service signs the player in at the start and takes the final score.
  EXPECT_EQ(match, (Lines{"play services: signed in", "427", "(120, 400, 1537.1696)", "Goal", "Next", "150",
                          "(60, 150, 269.99457)", "drawball", "Next", "460", "(240, 400, 1655.9672)", "Goal", "Next",
                          "Gameover", "play services: best on best_score is 2, rank 1"}));
  // "Next" follows each decision by 3 s (to the frame); each later ball is made then.
  std::vector<double> decisions = r.times("log Goal"), misses = r.times("log drawball"), next = r.times("log Next");
  decisions.insert(decisions.end(), misses.begin(), misses.end());
  std::sort(decisions.begin(), decisions.end());
  ASSERT_EQ(decisions.size(), 3u);
  ASSERT_EQ(next.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(next[i] - decisions[i], 3.0 - 1e-6);
    EXPECT_LE(next[i] - decisions[i], 3.0 + 1.0 / 60 + 1e-6);
  }
  std::vector<double> balls = r.times("spawn Ball");
  ASSERT_EQ(balls.size(), 3u);
  EXPECT_NEAR(balls[0], 3.0, 1.0 / 60);
  EXPECT_NEAR(balls[1], next[0], 1e-6);
  EXPECT_NEAR(balls[2], next[1], 1e-6);
  EXPECT_EQ(r.times("clip shot").size(), 3u);
  // The game-over panel with the score and the new best on a fresh store.
  EXPECT_FALSE(r.shown("UI_GAME"));
  EXPECT_FALSE(r.shown("UI_PAUSE"));
  EXPECT_TRUE(r.shown("UI_OVER"));
  EXPECT_TRUE(r.shown("UI_OVER/NEWOB"));
  EXPECT_EQ(r.label("UI_OVER/Label_OVER_SCORE"), "2");
  EXPECT_EQ(r.label("UI_OVER/Label_OVER_RESULT"), "Goals 2 / 3");
  EXPECT_EQ(r.stat("game_state"), 8);
  EXPECT_EQ(r.snapshot["time_scale"], 1);
}

TEST(MatchScenario, PanelsAndLabelsAtEachPoint) {
  struct Point {
    double seconds;
    bool game_panel;
    const char *score, *remain, *hit;
  };
  const Point points[] = {
      {2.9, false, "0", "3", "0"},  // starting: everything hidden
      {3.2, true, "0", "3", "2"},   // the first ball is in play
      {4.4, true, "0", "3", "1"},   // ... and flicked
      {8.3, true, "1", "2", "2"},   // the second ball, after a goal
      {13.6, true, "1", "1", "2"},  // the third, after a miss
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.seconds);
    GameRun r = reference(p.seconds);
    ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
    EXPECT_EQ(r.shown("UI_GAME"), p.game_panel);
    EXPECT_FALSE(r.shown("UI_PAUSE"));
    EXPECT_FALSE(r.shown("UI_OVER"));
    EXPECT_EQ(r.label("UI_GAME/Label_INGAME_SCORE"), p.score);
    EXPECT_EQ(r.label("UI_GAME/Label_INGAME_REMAIN"), p.remain);
    EXPECT_EQ(r.label("UI_GAME/Label_INGAME_HIT"), p.hit);
    if (p.seconds == 3.2) {
      ASSERT_NE(r.object("Ball"), nullptr);
      EXPECT_EQ((*r.object("Ball"))["position"], (*r.object("BallStart"))["position"]) << "made at the spawn point";
    }
  }
}

TEST(MatchScenario, RestartFromTheGameOverPanelStartsAFreshMatch) {
  GameRun r = reference(26);
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("scene "), (Lines{"scene Match", "scene Loading_togame", "scene Match"}));
  // The run started at the match, so it never had the ad controller: said once, no error.
  EXPECT_EQ(r.count("no interstitial: this run never loaded the scene \"1_AD\", which holds the ad controller"), 1);
  EXPECT_TRUE(r.errors().empty()) << r.errors().front();
  EXPECT_EQ(r.snapshot["scene"], "Match");
  EXPECT_EQ(r.snapshot["time_scale"], 1);
  EXPECT_EQ(r.stat("game_state"), 0);
  EXPECT_EQ(r.stat("goal_int"), 0);
  EXPECT_EQ(r.stat("remain_ball"), 3);
  EXPECT_TRUE(r.shown("UI_GAME"));
  EXPECT_EQ(r.label("UI_GAME/Label_INGAME_SCORE"), "0");
  EXPECT_EQ(r.times("spawn Ball").size(), 4u);
}

TEST(MatchScenario, PauseButtonFreezesAndTheLobbyButtonLeavesAtNormalSpeed) {
  TempDir dir;
  std::string script = dir.file("pause.input");
  std::FILE* f = std::fopen(script.c_str(), "w");
  std::fputs(
      "4.0 down 360 300\n4.1 move 375 450\n4.25 up 400 727\n"  // a goal on its way
      "4.5 click UI_GAME/Pause\n"
      "9.0 click UI_PAUSE/Main\n",
      f);
  std::fclose(f);
  GameRun paused = play("--scene Match --seed 1 --input " + script + " --seconds 8.5");
  EXPECT_TRUE(paused.shown("UI_PAUSE"));
  EXPECT_EQ(paused.snapshot["time_scale"], 0);
  EXPECT_EQ(paused.count("Goal"), 0) << "the ball stands still in the air";
  GameRun left = play("--scene Match --seed 1 --input " + script + " --seconds 12");
  EXPECT_EQ(left.events("scene "), (Lines{"scene Match", "scene Loading_torobby", "scene Robby"}));
  EXPECT_EQ(left.snapshot["time_scale"], 1);
  EXPECT_EQ(left.count("no interstitial: this run never loaded the scene \"1_AD\", which holds the ad controller"), 1);
  EXPECT_EQ(left.count("error: \"ScripBox\" (Game): FullAD_Ingame.instance is not set: no interstitial is shown"), 0);
}

TEST(MatchScenario, AutoplayPlaysTheAskedMatchesAndRepeatsWithItsSeed) {
  GameRun a = play("--autoplay --matches 2 --seed 5");
  ASSERT_EQ(a.process.exit_code, 0) << a.process.output;
  EXPECT_EQ(a.count("Gameover"), 2);
  EXPECT_GT(a.count("Goal"), 0);
  EXPECT_GT(a.count("drawball"), 0);
  EXPECT_EQ(a.events("scene "), (Lines{"scene Match", "scene Loading_togame", "scene Match"}));
  EXPECT_TRUE(a.shown("UI_OVER")) << "the run ends on the last game-over panel";
  EXPECT_LT(a.snapshot["time"].get<double>(), a.times("log Gameover").back() + 3);
  GameRun b = play("--autoplay --matches 2 --seed 5");
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.trace, b.trace);
  // --seconds ends it first.
  GameRun cut = play("--autoplay --matches 5 --seed 5 --seconds 30");
  EXPECT_EQ(cut.process.exit_code, 0);
  EXPECT_LE(cut.count("Gameover"), 1);
  EXPECT_NEAR(cut.snapshot["time"].get<double>(), 30, 0.05);
}

TEST(MatchScenario, APauseOrResumeAroundTheLastDecisionKeepsTheGameOver) {
  // The last ball is decided at about 16 s and the match ends 3 s later, in the frame at 19.033 s.
  struct Case {
    const char* name;
    std::string clicks;
  } cases[] = {
      // The Pause button is clicked in the frame after the game over was set, before the panel hides.
      {"pause in the frame after the game over", "19.03 click UI_GAME/Pause\n19.5 click UI_PAUSE/Resume\n"},
      // Paused at 18.9 s and resumed at 19.5 s: the game over comes inside the 0.3 s of resuming.
      {"game over while resuming", "18.9 click UI_GAME/Pause\n19.5 click UI_PAUSE/Resume\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string store = dir.file("prefs.sqlite3");
    GameRun r = play("--scene Match --seed 1 --seconds 25 --input " + reference_without_restart(dir, c.clicks), store);
    ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
    EXPECT_EQ(r.count("Gameover"), 1);
    EXPECT_EQ(r.stat("game_state"), 8);
    EXPECT_TRUE(r.shown("UI_OVER"));
    EXPECT_FALSE(r.shown("UI_GAME"));
    EXPECT_FALSE(r.shown("UI_PAUSE"));
    EXPECT_EQ(r.label("UI_OVER/Label_OVER_SCORE"), "2");
    ProcessResult saved = run_process(std::string(FLICKGAME_BINARY) + " save show --prefs " + store);
    ASSERT_EQ(saved.exit_code, 0) << saved.output;
    EXPECT_EQ(Json::parse(saved.output, nullptr, false)["MAX_SCORE"], 2) << saved.output;
  }
}

TEST(MatchScenario, AReleaseWhosePressThisBallDidNotRecordFlicksNothing) {
  // Ball 1 is made at 3 s and takes flicks from 3.5 s. Each case swipes upwards with a press the
  // ball does not record, then makes one real swipe at 6 s, which must still count.
  const std::string real_swipe = "6.0 down 360 300\n6.1 move 375 450\n6.25 up 400 727\n";
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"pressed before the ball was ready", "3.2 down 360 300\n3.6 move 370 600\n3.7 up 380 750\n"},
      // The Pause button's press is the last one the ball saw; the swipe's press falls in the 0.3 s
      // of resuming.
      {"pressed while resuming",
       "4.0 click UI_GAME/Pause\n4.5 click UI_PAUSE/Resume\n4.6 down 360 300\n4.7 move 370 600\n5.0 up 380 750\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string script = dir.file("swipes.input");
    std::ofstream(script) << c.script << real_swipe;
    GameRun early = play("--scene Match --seed 1 --seconds 5.9 --input " + script);
    ASSERT_EQ(early.process.exit_code, 0) << early.process.output;
    EXPECT_EQ(early.events("log "), (Lines{"log English", "log NotFound : gameData Key",
                                           "log Data Create : 데이터 생성", "log play services: signed in"}))
        << "no dy line and no shot";
    EXPECT_EQ(early.label("UI_GAME/Label_INGAME_HIT"), "2") << "no flick is spent";
    GameRun later = play("--scene Match --seed 1 --seconds 6.5 --input " + script);
    EXPECT_EQ(later.count("427"), 1) << "the next real swipe is measured from its own press";
    EXPECT_EQ(later.label("UI_GAME/Label_INGAME_HIT"), "1");
  }
}

TEST(MatchScenario, FeedbackFollowsTheHintTheBallsDecisionsAndThePanels) {
  // The reference swipes: a goal at about 5.1 s, a miss landing at about 10.5 s and at rest by
  // 11.4 s, the game over at 19 s.
  struct Point {
    double seconds;
    const char* count;  // the start's count, or nullptr when it is not shown
    bool hint;
    float hit_alpha;  // the flick count's alpha: dimmed while the ball takes no more flicks
    const char* banner;
  } points[] = {
      {0.5, "3", false, 1, nullptr},  // starting: the count, and no hint over no ball
      {2.5, "1", false, 1, nullptr},           {3.2, nullptr, false, 1, nullptr},  // the first ball, not ready yet
      {3.8, nullptr, true, 1, nullptr},                                            // it waits for its first flick
      {4.4, nullptr, false, 1, nullptr},                                           // flicked: the hint is over
      {5.3, nullptr, false, 0.3f, "EF_GOAL"},                                      // scored
      {8.3, nullptr, false, 1, nullptr},                                           // the next ball
      {10.7, nullptr, false, 0.3f, nullptr},    // landed short, still rolling: no verdict yet
      {11.6, nullptr, false, 0.3f, "EF_MISS"},  // at rest
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.seconds);
    GameRun r = reference(p.seconds);
    ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
    EXPECT_EQ(r.shown("Countdown/Panel"), p.count != nullptr);
    if (p.count) {
      EXPECT_EQ(r.label("Countdown/Panel/Number"), p.count);
    }
    EXPECT_EQ(r.shown("Hint/Panel"), p.hint);
    for (const Json& c : (*r.object("UI_GAME/Label_INGAME_HIT"))["components"]) {
      if (c["type"] == "UILabel") {
        EXPECT_FLOAT_EQ(c["fields"]["color"][3].get<float>(), p.hit_alpha);
      }
    }
    if (p.banner) {
      EXPECT_TRUE(r.shown(std::string(p.banner) + "/Banner/Text"));
    }
  }
  EXPECT_EQ(reference(5.3).label("EF_GOAL/Banner/Text"), "GOAL!");
  EXPECT_EQ(reference(11.6).label("EF_MISS/Banner/Text"), "MISS");
  EXPECT_FALSE(reference(10.7).shown("EF_NOGOAL/Banner/Text")) << "the puff where it landed has no banner";

  // The pause panel shows the score; the game-over panel the best, as stored at the game over.
  TempDir dir;
  const std::string script = dir.file("pause.input");
  std::ofstream(script) << "4.0 down 360 300\n4.1 move 375 450\n4.25 up 400 727\n6.5 key back\n";
  GameRun paused = play("--scene Match --seed 1 --input " + script + " --seconds 7");
  EXPECT_EQ(paused.label("UI_PAUSE/Label_SCORE"), "1");
  GameRun over = reference(19.8);
  EXPECT_EQ(over.label("UI_OVER/Label_BEST"), "2");

  // The sounds: the net's swish with the goal, the whistle once the match is over, not before.
  auto playing = [](const GameRun& r, const std::string& path) {
    if (!r.object(path)) return false;
    for (const Json& c : (*r.object(path))["components"]) {
      if (c["type"] == "AudioSource") return c["fields"]["playing"].get<bool>();
    }
    return false;
  };
  EXPECT_TRUE(playing(reference(5.3), "EF_GOAL/Net"));
  EXPECT_FALSE(playing(reference(18.9), "UI_OVER/Whistle"));
  EXPECT_TRUE(playing(over, "UI_OVER/Whistle"));
}

// What the player sees and hears of each shot, from the trace: one verdict per shot.
TEST(MatchScenario, EachShotHasOneVerdictShownOnceAndABounceInIsNeverAMiss) {
  // Ball 2 of the reference swipes lands short: MISS once, with its sound, after the puff of its
  // landing and before the next ball; the goals show GOAL! each.
  GameRun r = reference(19.8);
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("banner "), (Lines{"banner GOAL", "banner MISS", "banner GOAL", "banner NEW_BEST"}));
  ASSERT_EQ(r.times("banner MISS").size(), 1u);
  double miss = r.times("banner MISS")[0];
  EXPECT_GT(miss, r.times("log drawball")[0]);
  EXPECT_LT(miss, r.times("log Next")[1]);
  EXPECT_EQ(r.times("sound miss"), r.times("banner MISS"));
  EXPECT_EQ(r.times("sound goal").size(), 2u);

  // A low, quick shot that touches the grass in front of the goal, then bounces in within its 3 s:
  // the ground's puff, then GOAL! — no MISS and no miss sound before (or after) the goal.
  TempDir dir;
  const std::string script = dir.file("bounce.input");
  std::ofstream(script) << "4.0 down 360 300\n4.05 move 362 375\n4.1 up 364 450\n";
  GameRun bounce = play("--scene Match --seed 1 --seconds 8 --input " + script);
  ASSERT_EQ(bounce.process.exit_code, 0) << bounce.process.output;
  ASSERT_EQ(bounce.times("log drawball").size(), 1u);
  ASSERT_EQ(bounce.times("log Goal").size(), 1u);
  EXPECT_LT(bounce.times("log drawball")[0], bounce.times("log Goal")[0]) << "it did touch the grass first";
  EXPECT_EQ(bounce.events("banner "), (Lines{"banner GOAL"}));
  EXPECT_TRUE(bounce.times("sound miss").empty());
  EXPECT_EQ(bounce.stat("goal_int"), 1);
}

TEST(MatchScenario, AWastedFlickGetsItsHintOncePerMatchAndASwipeTooSoonIsToldToWait) {
  // Swipes during the count and in the first ball's first 0.5 s are ignored, as the ball's rules
  // have it: each says "Wait for the ball". Then two balls flicked backwards: the aim hint once.
  TempDir dir;
  const std::string script = dir.file("wasted.input");
  std::ofstream(script) << "1.0 down 360 300\n1.1 up 380 500\n"
                           "3.1 down 360 300\n3.2 up 380 500\n"
                           "4.0 down 360 500\n4.1 up 370 350\n"
                           "9.0 down 360 500\n9.1 up 370 350\n";
  GameRun r = play("--scene Match --seed 1 --seconds 10 --input " + script);
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("hint "), (Lines{"hint wait", "hint wait", "hint swipe", "hint aim"}));
  EXPECT_EQ(r.events("log ("), (Lines{"log (30, -150, -1349.973)", "log (30, -150, -1349.973)"}))
      << "the backward flicks are shot as the swipes ask";
  std::vector<double> aim = r.times("hint aim"), first_flick = r.times("sound kick");
  ASSERT_EQ(aim.size(), 1u);
  ASSERT_FALSE(first_flick.empty());
  EXPECT_EQ(aim[0], first_flick[0]) << "in the frame of the flick";
  // A hint never takes the pointer: the panel carries no control.
  for (const char* path : {"ShotHint/Panel", "ShotHint/Panel/Aim", "ShotHint/Panel/Wait"}) {
    const Json* o = r.object(path);
    ASSERT_NE(o, nullptr) << path;
    for (const Json& c : (*o)["components"]) EXPECT_NE(c["type"], "UIControl") << path;
  }
  // A ball kicked backwards can never score: its MISS comes as it passes behind the kick.
  ASSERT_EQ(r.times("banner MISS").size(), 2u);
  EXPECT_LT(r.times("banner MISS")[0], r.times("log Next")[0]);
}

TEST(MatchScenario, WithEffectsOffNoEffectSoundStarts) {
  // The music still starts (muted by the match, as always); the banners still show. Both switches
  // off, across a restart, is the lobby scenario's.
  GameRun quiet = play("--scene Match --seed 1 --pref effects_off=int:1 --input " + kReference + " --seconds 19.8");
  ASSERT_EQ(quiet.process.exit_code, 0) << quiet.process.output;
  EXPECT_EQ(quiet.events("sound "), (Lines{"sound music"}));
  EXPECT_EQ(quiet.events("banner "), (Lines{"banner GOAL", "banner MISS", "banner GOAL", "banner NEW_BEST"}));
  GameRun loud = reference(19.8);
  EXPECT_EQ(loud.times("sound kick").size(), 3u);
  EXPECT_EQ(loud.times("sound whistle").size(), 1u);
}

TEST(MatchScenario, TheBackKeyPausesAndResumesAndLosingTheFocusPauses) {
  // The first ball is in play from 3 s.
  struct Case {
    const char* name;
    const char* script;
    double seconds;
    int state;
  } cases[] = {
      {"back while playing", "4.0 key back\n", 4.5, 1},
      {"back again resumes", "4.0 key back\n5.0 key back\n", 5.5, 0},
      {"back while starting does nothing", "2.0 key back\n", 3.5, 0},
      {"focus lost while playing", "4.0 focus lost\n", 4.5, 1},
      {"away before the first ball: paused once it is in play", "2.0 focus lost\n", 3.5, 1},
      {"back after the focus came back resumes for good", "4.0 focus lost\n4.5 focus gained\n5.0 key back\n", 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string script = dir.file("keys.input");
    std::ofstream(script) << c.script;
    GameRun r = play("--scene Match --seed 1 --input " + script + " --seconds " + std::to_string(c.seconds));
    ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
    EXPECT_EQ(r.stat("game_state"), c.state);
    EXPECT_EQ(r.shown("UI_PAUSE"), c.state == 1);
    EXPECT_EQ(r.shown("UI_GAME"), c.state == 0);
    EXPECT_EQ(r.snapshot["time_scale"], c.state == 1 ? 0 : 1);
  }
  // At the game over the back key takes the Lobby button's way out.
  {
    TempDir over_dir;
    GameRun over =
        play("--scene Match --seed 1 --seconds 20.2 --input " + reference_without_restart(over_dir, "20.0 key back\n"));
    EXPECT_EQ(over.events("ui_click "), (Lines{"ui_click UI_OVER/Main"}));
    EXPECT_EQ(over.events("scene "), (Lines{"scene Match", "scene Loading_torobby"}));
  }
  // One press clicks one control: the pause button, not the resume button it shows.
  TempDir dir;
  const std::string script = dir.file("back.input");
  std::ofstream(script) << "4.0 key back\n";
  GameRun r = play("--scene Match --seed 1 --input " + script + " --seconds 5");
  EXPECT_EQ(r.events("ui_click "), (Lines{"ui_click UI_GAME/Pause"}));
}

}  // namespace
}  // namespace flick::testing
