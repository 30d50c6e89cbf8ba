#include "backends/bullet/bullet_world.h"

#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "support/test_world.h"

namespace flick {
namespace {

// Writes what the physics world tells its object.
class ContactProbe : public Component {
 public:
  std::vector<std::string> heard;
  Contact last;
  void on_contact(const Contact& c) override {
    heard.push_back("contact " + (c.other ? c.other->tag() : std::string("?")));
    last = c;
  }
  void on_trigger(GameObject& other) override { heard.push_back("trigger " + other.tag()); }
  static void describe(Describe<ContactProbe>&) {}
};
FLICK_COMPONENT(ContactProbe)

// A ground slab with its top at y = 0, a trigger box above it, and a ball template.
constexpr const char* kPitch = R"({"objects": [
  {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [40, 1, 40]}, {"type": "ContactProbe"}]},
  {"name": "Gate", "tag": "Goal", "position": [0, 2, 10],
   "components": [{"type": "BoxCollider", "size": [4, 2, 2], "is_trigger": true}, {"type": "ContactProbe"}]}
]})";
constexpr const char* kBall = R"({"object": {"name": "Ball", "tag": "Ball", "components": [
  {"type": "Rigidbody", "mass": 2, "use_gravity": false},
  {"type": "SphereCollider", "radius": 0.25},
  {"type": "ContactProbe"}]}})";

class Physics : public ::testing::Test {
 protected:
  void SetUp() override {
    world = &w.use_physics(make_bullet_world());
    w.add_scene("Pitch", kPitch);
    w.add_template("Ball", kBall);
    w.load("Pitch");
  }
  GameObject& ball_at(Vec3 p) { return *w.engine().instantiate(w.template_ref("Ball"), p, {}); }
  // Runs exactly n fixed steps: frames of one step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i) w.engine().run_frame(Engine::kFixedStepMicros);
  }
  static std::vector<std::string> heard(GameObject& o) { return o.get_component<ContactProbe>()->heard; }

  testing::TestWorld w;
  PhysicsWorld* world = nullptr;
};

TEST_F(Physics, ForceActsForOneStepAsForceTimesStepOverMass) {
  GameObject& ball = ball_at({0, 5, 0});
  auto* rb = ball.get_component<Rigidbody>();
  rb->add_force({100, 0, -50});
  steps(1);
  Vec3 v = rb->velocity();
  EXPECT_NEAR(v.x, 100 * 0.02 / 2, 1e-5);
  EXPECT_NEAR(v.z, -50 * 0.02 / 2, 1e-5);
  EXPECT_NEAR(v.y, 0, 1e-6) << "gravity is off";
  steps(10);
  EXPECT_NEAR(rb->velocity().x, 1.0, 1e-5) << "the force was cleared after its step";
  EXPECT_NEAR(ball.position().x, 11 * 0.02 * 1.0, 1e-4);
  EXPECT_NEAR(ball.position().y, 5, 1e-6);
}

TEST_F(Physics, GravitySwitchAndVelocityReset) {
  GameObject& ball = ball_at({0, 5, 0});
  auto* rb = ball.get_component<Rigidbody>();
  steps(5);
  EXPECT_EQ(ball.position().y, 5) << "a body with gravity off floats";
  rb->set_use_gravity(true);
  steps(1);
  EXPECT_NEAR(rb->velocity().y, -9.81 * 0.02, 1e-4);
  rb->set_velocity({});
  EXPECT_EQ(rb->velocity(), (Vec3{}));
  // Not finite: refused with an error line, the body goes on.
  rb->add_force({0, 0, std::numeric_limits<float>::infinity()});
  steps(1);
  EXPECT_TRUE(std::isfinite(ball.position().z));
  EXPECT_EQ(ball.position().z, 0);
  EXPECT_TRUE(w.logged("error: \"Ball\" (Rigidbody): refused a force that is not finite: (0, 0, inf)"));
}

TEST_F(Physics, ContactIsReportedOnceToBothSidesWithTheOtherTag) {
  GameObject& ball = ball_at({0, 1, 0});
  ball.get_component<Rigidbody>()->set_use_gravity(true);
  steps(150);  // falls, bounces, comes to rest and rolls on
  EXPECT_EQ(heard(ball), (std::vector<std::string>{"contact Ground"}));
  EXPECT_EQ(heard(*w.engine().find("Ground")), (std::vector<std::string>{"contact Ball"}));
  const Contact& c = ball.get_component<ContactProbe>()->last;
  EXPECT_NEAR(c.normal.y, 1, 1e-3) << "from the ground towards the ball";
  EXPECT_NEAR(c.point.y, 0, 0.05);
  EXPECT_LT(c.relative_velocity.y, -1) << "the ball was falling onto the ground";
  EXPECT_NEAR(ball.position().y, 0.25, 0.02) << "resting on the slab";
}

TEST_F(Physics, TriggerReportsEntryOnceAndPushesNothing) {
  GameObject& ball = ball_at({0, 2, 5});
  auto* rb = ball.get_component<Rigidbody>();
  rb->set_velocity({0, 0, 10});
  steps(60);  // through the gate and beyond
  EXPECT_EQ(heard(ball), (std::vector<std::string>{"trigger Goal"}));
  EXPECT_EQ(heard(*w.engine().find("Gate")), (std::vector<std::string>{"trigger Ball"}));
  EXPECT_NEAR(rb->velocity().z, 10, 1e-4) << "a trigger does not slow the ball";
  EXPECT_GT(ball.position().z, 12);
}

TEST_F(Physics, TimeScaleZeroFreezesTheWorld) {
  GameObject& ball = ball_at({0, 5, 0});
  auto* rb = ball.get_component<Rigidbody>();
  rb->set_use_gravity(true);
  steps(5);
  Vec3 before = ball.position();
  Vec3 v = rb->velocity();
  w.engine().set_time_scale(0);
  w.run_frames(120);
  EXPECT_EQ(ball.position(), before);
  EXPECT_EQ(rb->velocity(), v);
  w.engine().set_time_scale(1);
  steps(1);
  EXPECT_LT(ball.position().y, before.y);
}

TEST_F(Physics, BodiesFollowTheirObjectsAndLeaveWithThem) {
  std::size_t statics = world->body_count();
  EXPECT_EQ(statics, 2u);
  GameObject& ball = ball_at({0, 5, 0});
  EXPECT_EQ(world->body_count(), 3u) << "the ball's rigid body owns its sphere: one body";
  // Moved by game code: the body goes there and the gate is entered at its new place.
  ball.set_position({0, 2, 10});
  steps(2);
  EXPECT_EQ(heard(ball), (std::vector<std::string>{"trigger Goal"}));
  // A switched-off collider leaves the world; a destroyed object takes its body along.
  w.engine().find("Gate")->get_component<BoxCollider>()->set_enabled(false);
  EXPECT_EQ(world->body_count(), 2u);
  w.engine().destroy(&ball);
  steps(1);
  EXPECT_EQ(world->body_count(), 1u);
  // Without a rigid body, a collider is a body of its own that stays put.
  GameObject& loose = w.engine().create_object("Loose");
  loose.add_component<SphereCollider>();
  EXPECT_EQ(world->body_count(), 2u);
}

TEST_F(Physics, AColliderGoesWhereAMovedAncestorTakesIt) {
  // A gate one level below a holder: moving the holder, not the gate, moves the gate's body.
  w.add_template("MovedGate", R"({"object": {"name": "MovedGate", "tag": "Moved", "components": [
    {"type": "BoxCollider", "size": [1, 1, 1], "is_trigger": true}]}})");
  GameObject& holder = w.engine().create_object("Holder");
  GameObject& gate = *w.engine().instantiate(w.template_ref("MovedGate"), {}, {});
  gate.set_parent(&holder, false);
  gate.set_local_position({0, 0, 1});
  GameObject& ball = ball_at({30, 5, 31});
  steps(1);
  EXPECT_EQ(heard(ball), std::vector<std::string>{});
  holder.set_position({30, 5, 30});
  steps(1);
  EXPECT_EQ(heard(ball), (std::vector<std::string>{"trigger Moved"}));
}

TEST_F(Physics, MorePairsThanThePoolsHoldAreAllReported) {
  // The world keeps small pools of contacts; past them it takes memory as it needs it.
  std::vector<GameObject*> balls;
  for (int i = 0; i < 150; ++i) balls.push_back(&ball_at({-15.0f + (i % 15) * 2.0f, 0.2f, -15.0f + (i / 15) * 3.0f}));
  steps(2);
  for (GameObject* b : balls) EXPECT_EQ(heard(*b), (std::vector<std::string>{"contact Ground"})) << b->position().x;
}

TEST_F(Physics, RemovingTheRigidBodyLeavesAStaticCollider) {
  GameObject& ball = ball_at({0, 5, 0});
  ball.get_component<Rigidbody>()->set_use_gravity(true);
  w.engine().destroy(ball.get_component<Rigidbody>());
  steps(1);  // falls for this step; the component goes at the end of the frame
  float y = ball.position().y;
  EXPECT_LT(y, 5);
  steps(30);
  EXPECT_EQ(ball.position().y, y) << "the sphere stays where it is";
  EXPECT_EQ(world->body_count(), 3u);
}

}  // namespace
}  // namespace flick
