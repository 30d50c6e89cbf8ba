/*
 * Loads a small match, sends it swipes, contacts and pauses, and checks the forces, log lines,
 * spawned effects and counters that come out. The first two tests call FlickBall's static
 * functions and need no scene. The others build on MatchTest, and those that act on a ball wait
 * for it first, because ball() and body() look up the live one. Results are read from Game's
 * static counters, from w.log() and from the trace. Where only one action's lines matter, the log
 * size is taken before it and lines_since returns what follows.
 */
#include <cmath>

#include "match/match_fixture.h"

namespace flick::testing {
namespace {

using Lines = std::vector<std::string>;

// The expected parts are dx × SidePower, dy (at most 400) × UpPower, and dy × HitPower ÷ (time ×
// 10). For dx 100, dy 300 and 0.2 s that is 200, 900 and 1500 ÷ 2 = 750. The cap touches the
// upward part alone: dy 500 still gives 1250 forward.
TEST(FlickShot, ForceTable) {
  struct Case {
    float dx, dy, time;
    Vec3 force;
  };
  // SidePower 2, UpPower 3, HitPower 5.
  const Case cases[] = {
      {100, 300, 0.2f, {200, 900, 750}},      {100, 500, 0.2f, {200, 1200, 1250}},  // upward part capped at 3 × 400
      {100, 400, 0.2f, {200, 1200, 1000}},                                          // exactly 400 is not capped
      {-50, 401, 0.2f, {-100, 1200, 1002.5}},                                       // 401 is
      {100, 500, 0.025f, {200, 1200, 10000}},  // the guard drops this forward part later
      {100, -300, 0.2f, {200, -900, -750}},    // downward: nothing rejects it
  };
  for (const Case& c : cases) {
    Vec3 v = FlickBall::shot_vector(c.dx, c.dy, c.time, 2, 3, 5);
    EXPECT_EQ(v, c.force) << "dx " << c.dx << " dy " << c.dy << " time " << c.time;
  }
  // A time of zero divides by zero, so a positive dy gives positive infinity forward. The sign is
  // checked as well because isinf accepts both infinities.
  Vec3 untimed = FlickBall::shot_vector(360, 700, 0, 2, 3, 5);
  EXPECT_TRUE(std::isinf(untimed.z) && untimed.z > 0);
}

// Whole numbers carry no decimal point, and 0.1f must not show the digits a float gains when
// widened to double.
TEST(FlickShot, LogTextIsTheShortestDecimal) {
  EXPECT_EQ(FlickBall::number_text(300), "300");
  EXPECT_EQ(FlickBall::number_text(-4), "-4");
  EXPECT_EQ(FlickBall::number_text(12.5f), "12.5");
  EXPECT_EQ(FlickBall::number_text(0.1f), "0.1");
  EXPECT_EQ(FlickBall::vector_text({200, 900, 750}), "(200, 900, 750)");
  EXPECT_EQ(FlickBall::vector_text({0, -1.5f, std::numeric_limits<float>::infinity()}), "(0, -1.5, inf)");
}

using FlickBallTest = MatchTest;

TEST_F(FlickBallTest, SwipeLogsDyAndForceThenFlicksTheBall) {
  start_match();
  std::size_t mark = w.log().size();
  // Four frames of 1/16 s from press to release: time is exactly 0.25 s.
  swipe({300, 200}, {400, 500}, 4, 62'500);
  // The dy line comes before the force line. The forward part is 300 × 5 ÷ (0.25 × 10) = 600.
  EXPECT_EQ(lines_since(mark), (Lines{"300", "(200, 900, 600)"}));
  EXPECT_EQ(Game::remain_hit, 1);
  frame(20'000);  // the step that integrates the force
  Vec3 v = body()->velocity();
  EXPECT_NEAR(v.x, 200 * 0.02, 1e-4);
  EXPECT_NEAR(v.y, 900 * 0.02 - 9.81 * 0.02, 1e-3) << "gravity came on with the shot";
  EXPECT_NEAR(v.z, 600 * 0.02, 1e-4);
  EXPECT_EQ(trace.count("spawn T_Move"), 1);
  EXPECT_EQ(trace.count("clip shot"), 1);
}

// The limit itself is dropped: dy 500 gives exactly 10000 and no forward speed, while 499 gives
// 9980, kept as 199.6 after one step. All three swipes exceed 400, so the upward force is 1200
// each time.
TEST_F(FlickBallTest, ForwardGuardDropsForwardPartsOfTenThousandAndMore) {
  struct Case {
    float dy;
    float forward_speed;  // after one step
  };
  // Press and release one 0.025 s frame apart: z = dy × 5 ÷ 0.25.
  const Case cases[] = {{500, 0}, {600, 0}, {499, 9980 * 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    start_match();
    swipe({300, 100}, {400, 100 + c.dy}, 1, 25'000);
    frame(20'000);
    EXPECT_NEAR(body()->velocity().z, c.forward_speed, 1e-2);
    EXPECT_NEAR(body()->velocity().y, 1200 * 0.02 - 9.81 * 0.02, 1e-3) << "the other parts still apply";
  }
}

// Both |dx| and |dy| must reach 4, and 4 itself counts. The negative cases show that the size
// matters and not the sign.
TEST_F(FlickBallTest, DeadZoneNeedsFourPixelsOnBothAxes) {
  struct Case {
    float dx, dy;
    bool shoots;
  };
  const Case cases[] = {{3, 300, false}, {300, 3, false}, {-3.5f, -300, false}, {-4, -4, true}, {4, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    start_match();
    std::size_t mark = w.log().size();
    swipe({360, 600}, {360 + c.dx, 600 + c.dy});
    EXPECT_EQ(Game::remain_hit, c.shoots ? 1 : 2);
    EXPECT_EQ(lines_since(mark).size(), c.shoots ? 2u : 0u) << "inside the dead zone nothing is written";
  }
}

TEST_F(FlickBallTest, PressAndReleaseInOneFrameNeverShoots) {
  start_match();
  std::size_t mark = w.log().size();
  // Both events arrive before the single frame runs, so no time passes between press and release,
  // and no flick may be spent.
  input().pointer_down({100, 100});
  input().pointer_up({300, 600});
  frame();
  EXPECT_EQ(Game::remain_hit, 2);
  EXPECT_TRUE(lines_since(mark).empty());
}

TEST_F(FlickBallTest, AReleaseWithoutAPressRecordedOnThisBallIsIgnored) {
  // With no press at all, and with a press whose release fell in a pause (the Pause button's own
  // press): a later release has no press of its own on this ball.
  for (bool press_before_pause : {false, true}) {
    SCOPED_TRACE(press_before_pause);
    start_match();
    if (press_before_pause) {
      input().pointer_down({300, 200});
      frame();
      Game::instance->topause();
      input().pointer_up({300, 200});
      frame();
      Game::instance->toresume();
      // Outlasts the 0.3 s resume wait, so the release below meets a match in play and cannot be
      // turned down for its state.
      run(0.4);
    }
    ASSERT_EQ(Game::game_state, 0);
    std::size_t mark = w.log().size();
    input().pointer_up({400, 700});
    frame();
    EXPECT_TRUE(lines_since(mark).empty()) << "no dy line, no shot";
    EXPECT_EQ(Game::remain_hit, 2) << "no flick is spent";
    // One physics step would turn any force into speed. Gravity is still off before the first
    // flick, so the velocity must be exactly zero.
    frame(20'000);
    EXPECT_EQ(body()->velocity(), Vec3{}) << "the ball still waits for its first flick";
    swipe({300, 200}, {400, 500});
    EXPECT_EQ(Game::remain_hit, 1) << "a swipe of its own still counts";
  }
}

TEST_F(FlickBallTest, FlicksRunOutButStillLogDyAndEachFlickReplacesTheMotion) {
  start_match();
  swipe({300, 500}, {400, 520}, 1);  // dx 100: sideways 4 per second
  frame(20'000);
  EXPECT_NEAR(body()->velocity().x, 4, 1e-3);
  // dx 10 gives a force of 20 and so a speed of 0.4. If the old motion were kept, the sum would be
  // 4.4.
  swipe({300, 500}, {310, 520}, 1);  // in the air: the ball stops before the new force
  frame(20'000);
  EXPECT_NEAR(body()->velocity().x, 0.4, 1e-3);
  EXPECT_EQ(Game::remain_hit, 0);
  std::size_t mark = w.log().size();
  swipe({300, 500}, {400, 560}, 1);
  EXPECT_EQ(lines_since(mark), (Lines{"60"})) << "no flick left: only dy is written";
  EXPECT_EQ(Game::remain_hit, 0);
  EXPECT_EQ(trace.count("spawn T_Move"), 2);
  EXPECT_EQ(trace.count("clip shot"), 1) << "the shot clip plays on the first flick of a ball only";
}

TEST_F(FlickBallTest, GroundThenGoalScoresAndTheFirstRoutineMakesTheNextBall) {
  start_match();
  // The reference tests false once its object is destroyed, which is how the end of this ball is
  // seen below.
  Ref<GameObject> first = &ball()->game_object();
  drop_ball();
  // The ball falls 0.75 units before its surface meets the ground, about 0.39 s, so the contact
  // lies inside this run.
  run(0.5);
  EXPECT_TRUE(w.logged("drawball"));
  EXPECT_EQ(trace.count("spawn T_NoGoal"), 1);
  // Bounces into the goal within the 3 s.
  body()->set_use_gravity(false);
  // With no gravity and no speed the ball stays inside the goal trigger and cannot touch the
  // ground again.
  body()->set_velocity({});
  first->set_position({0, 1, 30});
  run(0.2);
  EXPECT_EQ(Game::goal_int, 1);
  EXPECT_EQ(trace.count("spawn T_Goal"), 1);
  run(2.9);  // 3 s after the ground contact
  EXPECT_FALSE(first) << "destroyed";
  EXPECT_EQ(trace.count("spawn T_Ball"), 2);
  EXPECT_EQ(Game::remain_ball, 2);
  // Long enough for a surviving goal routine to write a second "Next". The new ball hangs at the
  // spawn without gravity and adds no decision.
  run(3);
  Lines decisions;
  for (const std::string& l : w.log())
    if (l == "drawball" || l == "Goal" || l == "Next") decisions.push_back(l);
  EXPECT_EQ(decisions, (Lines{"drawball", "Goal", "Next"})) << "the goal's routine died with the ball";
}

TEST_F(FlickBallTest, EveryContactClonesTheImpactEffectOnlyGroundDecides) {
  start_match();
  // The ball surface meets the wall after 19.25 units, about 0.48 s at speed 40.
  body()->set_velocity({40, 0, 0});  // into the untagged wall
  run(0.6);
  EXPECT_EQ(trace.count("spawn T_Impact"), 1);
  EXPECT_FALSE(ball()->finished());
  drop_ball();
  run(1);
  EXPECT_TRUE(ball()->finished());
  int impacts = trace.count("spawn T_Impact");
  EXPECT_GE(impacts, 2);
  // A finished ball still makes impacts, but no second decision.
  ball()->game_object().set_position({0, 2, 0});
  // Gravity is still on, so the ball falls 1.75 units in about 0.6 s and lands before its 3 s run
  // out and it is destroyed.
  body()->set_velocity({});
  run(1);
  EXPECT_GT(trace.count("spawn T_Impact"), impacts);
  EXPECT_EQ(std::count(w.log().begin(), w.log().end(), "drawball"), 1);
}

TEST_F(FlickBallTest, GoalThenGroundOnlyMakesAnImpact) {
  start_match();
  // Reaches the goal trigger in about 0.48 s. The goal is decided first, so the later ground
  // contact must not log a miss.
  body()->set_velocity({0, 0, 60});
  run(0.6);
  EXPECT_EQ(Game::goal_int, 1);
  drop_ball();
  run(1.5);
  EXPECT_FALSE(w.logged("drawball"));
  EXPECT_GE(trace.count("spawn T_Impact"), 1);
  EXPECT_EQ(trace.count("spawn T_NoGoal"), 0);
}

TEST_F(FlickBallTest, TheLastBallEndsTheMatchWithoutAskingForAnother) {
  start_match(1);
  Ref<GameObject> only = &ball()->game_object();
  drop_ball();
  run(3.6);
  EXPECT_EQ(Game::game_state, 8);
  EXPECT_TRUE(w.logged("Gameover"));
  EXPECT_FALSE(only) << "destroyed";
  EXPECT_EQ(trace.count("spawn T_Ball"), 1);
  for (const std::string& l : w.log()) {
    EXPECT_EQ(l.find("MakeBall"), std::string::npos) << l;
  }
}

TEST_F(FlickBallTest, NoInputBeforeTheBallIsReady) {
  w.load("Match");
  // start_match would wait until the ball is ready. The swipe takes five frames, about 0.08 s, and
  // so ends before readiness at 3.5 s.
  run(3.2);  // the ball exists but is not ready
  ASSERT_NE(ball(), nullptr);
  EXPECT_FALSE(ball()->ready());
  swipe({300, 200}, {400, 500});
  EXPECT_EQ(Game::remain_hit, 2);
  run(0.4);
  EXPECT_TRUE(ball()->ready());
  // No flick was spent, so this one effect does not come from a shot.
  EXPECT_EQ(trace.count("spawn T_Flick"), 1);
}

}  // namespace
}  // namespace flick::testing
