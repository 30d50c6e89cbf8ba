#include <gtest/gtest.h>

#include <cmath>

#include "match/Follow_Go.h"
#include "match/SmoothFollow.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// A holder turned to `yaw` at (0, 0, 0), and a camera with the default follow values whose
// heading is 0 at 5 units up.
class Camera : public ::testing::Test {
 protected:
  void load(float holder_yaw, float camera_yaw = 0) {
    std::string scene = R"({"objects": [
      {"name": "Ball", "position": [3, 1, 4], "euler": [30, 70, 10]},
      {"name": "Holder", "euler": [0, )" +
                        std::to_string(holder_yaw) + R"(, 0],
       "components": [{"type": "Follow_Go", "OB_FOLLOW": "Ball"}]},
      {"name": "Cam", "position": [0, 5, -10], "euler": [0, )" +
                        std::to_string(camera_yaw) + R"(, 0],
       "components": [{"type": "SmoothFollow", "target": "Holder"}]}]})";
    w.add_scene("S", scene);
    w.load("S");
    cam = w.engine().find("Cam");
    holder = w.engine().find("Holder");
  }
  // One frame of `seconds` of scaled time (frames are capped at 1/3 s, so longer ones scale time up).
  void frame(double seconds) {
    double scale = seconds > 0.3 ? seconds / 0.3 : 1;
    w.engine().set_time_scale(static_cast<float>(scale));
    w.engine().run_frame(std::llround(seconds / scale * 1e6));
    w.engine().set_time_scale(1);
  }
  float heading() { return cam->rotation().yaw(); }

  TestWorld w;
  GameObject* cam = nullptr;
  GameObject* holder = nullptr;
};

TEST_F(Camera, TurnsThroughTheSmallerAngle) {
  load(350);
  holder->get_component<Follow_Go>()->OB_FOLLOW = nullptr;  // keep the holder at the origin
  frame(1.0 / 60);
  // The heading eases 3 × dt of the way from 0 to -10, not to +350.
  EXPECT_NEAR(delta_angle(0, heading()), -10 * 3.0f / 60, 1e-3);
  float rad = heading() * 3.14159265f / 180;
  EXPECT_NEAR(cam->position().x, -10 * std::sin(rad), 1e-3);
  EXPECT_NEAR(cam->position().z, -10 * std::cos(rad), 1e-3);
}

TEST_F(Camera, LongFramesSnapHeadingThenHeight) {
  struct Case {
    double dt;
    bool heading_snaps, height_snaps;
  };
  const Case cases[] = {{0.1, false, false}, {1.0 / 3, true, false}, {0.5, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    load(90);
    holder->get_component<Follow_Go>()->OB_FOLLOW = nullptr;
    holder->set_position({0, 2, 0});  // the height to reach is 2 + 5
    frame(c.dt);
    EXPECT_EQ(std::fabs(delta_angle(heading(), 90)) < 1e-3, c.heading_snaps) << heading();
    EXPECT_EQ(std::fabs(cam->position().y - 7) < 1e-4, c.height_snaps) << cam->position().y;
  }
}

TEST_F(Camera, PausedCameraKeepsHeadingAndHeightButStaysBehindTheTarget) {
  load(90, 20);
  holder->get_component<Follow_Go>()->OB_FOLLOW = nullptr;
  w.engine().set_time_scale(0);
  holder->set_position({4, 2, 6});
  w.engine().run_frame(16'667);
  EXPECT_NEAR(heading(), 20, 1e-3);
  EXPECT_NEAR(cam->position().y, 5, 1e-5);
  float rad = 20 * 3.14159265f / 180;
  EXPECT_NEAR(cam->position().x, 4 - 10 * std::sin(rad), 1e-3);
  EXPECT_NEAR(cam->position().z, 6 - 10 * std::cos(rad), 1e-3);
}

TEST_F(Camera, EndsEveryFrameLookingAtTheTarget) {
  load(0);
  for (int i = 0; i < 30; ++i) {
    w.run_frames(1);
    Vec3 to_target = (holder->position() - cam->position()).normalized();
    Vec3 f = cam->forward();
    EXPECT_NEAR(f.dot(to_target), 1, 1e-5);
  }
  EXPECT_LT(cam->forward().y, 0) << "above the target it is pitched down";
  // The same holder again changes nothing.
  Vec3 before = cam->position();
  cam->send_message("targetchanage", Ref<GameObject>(holder));
  EXPECT_EQ(cam->get_component<SmoothFollow>()->target.get(), holder);
  EXPECT_EQ(cam->position(), before);
}

TEST_F(Camera, HolderTakesTheBallsPositionAtPhysicsStepsAndKeepsItsRotation) {
  load(45);
  Quat turned = holder->rotation();
  w.engine().run_frame(10'000);  // no physics step yet
  EXPECT_EQ(holder->position(), (Vec3{}));
  w.engine().run_frame(10'000);
  EXPECT_EQ(holder->position(), (Vec3{3, 1, 4}));
  EXPECT_EQ(holder->rotation(), turned);
  // After the ball is gone the holder stays where it last was.
  GameObject* ball = w.engine().find("Ball");
  ball->set_position({7, 7, 7});
  w.engine().destroy(ball);
  w.run_frames(10);
  EXPECT_EQ(holder->position(), (Vec3{3, 1, 4}));
  // A new ball is taken over by "SetOB".
  GameObject& next = w.engine().create_object("Next");
  next.set_position({-1, 0, 2});
  holder->send_message("SetOB", Ref<GameObject>(&next), Receiver::kRequired);
  w.run_frames(3);
  EXPECT_EQ(holder->position(), (Vec3{-1, 0, 2}));
}

}  // namespace
}  // namespace flick::testing
