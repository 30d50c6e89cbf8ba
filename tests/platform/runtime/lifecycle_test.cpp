/*
 * Drives scenes of Recorder components through a TestWorld and compares the order of the calls
 * they receive. Each Recorder writes its calls into the shared journal, and the engine's error
 * lines are read from the world's log. A test usually loads a scene, clears the journal, does one
 * thing, runs some frames and compares all the lines, so a clear left out would mix in calls from
 * an earlier step. Most scenes set log_updates to false to keep the per-frame lines out of the
 * comparison.
 */
#include <gtest/gtest.h>

#include "platform/runtime/journal.h"
#include "support/test_world.h"

namespace flick::testing {

// Stays outside the unnamed namespace so that it is the function journal.h declares. The vector is
// built on first use and handed out by reference, so recorders and tests work on the same lines.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Scene files below name these components by their registered type names, so both must be
// registered before any scene uses them.
FLICK_COMPONENT(Recorder)
FLICK_COMPONENT(EarlyRecorder)
namespace {

using Lines = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
 protected:
  // The journal outlives each test, while the world is made anew, so lines from the previous test
  // have to be dropped here.
  void SetUp() override { journal().clear(); }
  TestWorld w;
};

TEST_F(Lifecycle, SceneLoadWakesInPhaseOrderAndStartsBeforeFirstUpdate) {
  w.add_scene("S", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder"}]},
    {"name": "B", "components": [{"type": "EarlyRecorder"}],
     "children": [{"name": "C", "components": [{"type": "Recorder"}]}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Recorder"}]},
    {"name": "Off", "components": [{"type": "Recorder", "enabled": false}]}
  ]})");
  w.load("S");
  // The early type wakes first; the rest in file order; the hidden object does not wake; the
  // switched-off component wakes but does not become active.
  EXPECT_EQ(journal(), (Lines{"B.wake", "B.active", "A.wake", "A.active", "C.wake", "C.active", "Off.wake"}));
  journal().clear();
  w.run_frames(1);
  // Each phase finishes for all components before the next begins. One frame lasts 1/60 s, less
  // than the 0.02 s fixed step, so no fixed line is due yet. Off and Hidden are not active and get
  // no start.
  EXPECT_EQ(journal(),
            (Lines{"B.start", "A.start", "C.start", "B.update", "A.update", "C.update", "B.late", "A.late", "C.late"}));
}

TEST_F(Lifecycle, ActivationCallsOnlyOnRealChangesAndWakesLateObjectsOnce) {
  w.add_scene("S", R"({"objects": [
    {"name": "Panel", "active": false, "components": [{"type": "Recorder", "log_updates": false}],
     "children": [{"name": "Button", "components": [{"type": "Recorder", "log_updates": false}]},
                  {"name": "Closed", "active": false, "components": [{"type": "Recorder", "log_updates": false}]}]}
  ]})");
  w.load("S");
  EXPECT_TRUE(journal().empty());
  GameObject* panel = w.engine().find("Panel");
  EXPECT_EQ(panel, nullptr) << "find reaches active objects only";
  // The list of roots includes hidden objects, so it is the way to reach Panel.
  panel = w.engine().roots().front();
  panel->set_active(true);
  // Closed is switched off by itself, so showing its parent does not wake it.
  EXPECT_EQ(journal(), (Lines{"Panel.wake", "Panel.active", "Button.wake", "Button.active"}));
  journal().clear();
  panel->set_active(true);  // already shown: nothing
  EXPECT_TRUE(journal().empty());
  panel->set_active(false);
  EXPECT_EQ(journal(), (Lines{"Panel.inactive", "Button.inactive"}));
  journal().clear();
  panel->set_active(true);  // woken already: only became_active
  EXPECT_EQ(journal(), (Lines{"Panel.active", "Button.active"}));
  journal().clear();
  w.run_frames(1);
  EXPECT_EQ(journal(), (Lines{"Panel.start", "Button.start"}));
  // A component switched off and on again is told each time, and starts only once.
  journal().clear();
  auto* rec = panel->get_component<Recorder>();
  rec->set_enabled(false);
  // Repeating the same state is no change, so only one inactive line may appear below.
  rec->set_enabled(false);
  rec->set_enabled(true);
  w.run_frames(1);
  EXPECT_EQ(journal(), (Lines{"Panel.inactive", "Panel.active"}));
}

TEST_F(Lifecycle, DestructionTimingAndAbsentReferences) {
  w.add_scene("S", R"({"objects": [
    {"name": "Parent", "components": [{"type": "Recorder", "log_updates": false}],
     "children": [{"name": "Child", "components": [{"type": "Recorder", "log_updates": false}]}]},
    {"name": "Later", "components": [{"type": "Recorder", "log_updates": false}]}
  ]})");
  w.load("S");
  w.run_frames(1);
  journal().clear();
  Engine& e = w.engine();
  // A Ref turns false once its object is destroyed, so it can be tested afterwards where a plain
  // pointer would dangle.
  Ref<GameObject> parent = e.find("Parent");
  Ref<GameObject> child = e.find("Parent/Child");
  Ref<Recorder> child_rec = child->get_component<Recorder>();
  e.destroy(parent.get());
  EXPECT_TRUE(parent) << "end-of-frame destruction keeps the object until the frame ends";
  w.run_frames(1);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child) << "children go with their parent";
  EXPECT_FALSE(child_rec) << "component references test as absent too";
  // The two calls run in opposite directions: the parent is told first that it is inactive, but
  // the children are destroyed before it.
  EXPECT_EQ(journal(), (Lines{"Parent.inactive", "Child.inactive", "Child.destroy", "Parent.destroy"}));

  journal().clear();
  Ref<GameObject> later = e.find("Later");
  e.destroy(later.get(), 0.5);
  w.run_seconds(0.45);
  EXPECT_TRUE(later);
  // 0.45 s of the 0.5 s delay have passed. The next 2 s add nothing at scale 0, and 0.1 s more at
  // scale 1 makes 0.55 s, past the delay.
  e.set_time_scale(0);
  w.run_seconds(2);
  EXPECT_TRUE(later) << "a delayed destruction counts scaled time";
  e.set_time_scale(1);
  w.run_seconds(0.1);
  EXPECT_FALSE(later);

  GameObject& made = e.create_object("Made");
  Ref<GameObject> made_ref = &made;
  // Takes effect within the call, so no frame is run before the checks.
  e.destroy_immediate(&made);
  EXPECT_FALSE(made_ref);
  EXPECT_EQ(e.find("Made"), nullptr);
}

TEST_F(Lifecycle, RoutinesFollowScaledTimeAndDieWithTheirObject) {
  w.add_scene("S", R"({"objects": [{"name": "R", "components": [{"type": "Recorder", "log_updates": false}]}]})");
  w.load("S");
  auto* rec = w.engine().find("R")->get_component<Recorder>();
  rec->start_routine(rec->wait_then(1.0));
  EXPECT_EQ(journal(), (Lines{"R.wake", "R.active", "R.routine begins"})) << "a routine runs at once to its first wait";
  journal().clear();
  w.run_seconds(0.5);
  w.engine().set_time_scale(0);
  w.run_seconds(5);
  // The start line comes from the first of these frames; the routine began before it, right after
  // the load.
  EXPECT_TRUE(journal() == (Lines{"R.start"})) << "time scale 0 holds a seconds wait";
  w.engine().set_time_scale(1);
  // With the 0.5 s from before this makes 1.01 s, just past the 1 s wait. The expected line ends
  // in 1.000000 because std::to_string prints six decimals.
  w.run_seconds(0.51);
  EXPECT_EQ(journal().back(), "R.routine after 1.000000");

  // One-frame waits resume in the next frame's routine phase, in start order.
  journal().clear();
  rec->start_routine(rec->frames(3));
  // The label changes between the two steps of the routine, so the prefix shows when each line was
  // written: frame 0 as R within start_routine, frame 1 as S in the next frame.
  rec->label = "S";
  w.run_frames(1);
  rec->label = "";
  EXPECT_EQ(journal(), (Lines{"R.frame 0", "S.frame 1"}));
  // Hiding the object ends its routines.
  journal().clear();
  // The routine still has frame 2 to write. Hiding the object drops it, and showing the object
  // again does not bring it back, although three frames follow.
  rec->game_object().set_active(false);
  rec->game_object().set_active(true);
  w.run_frames(3);
  EXPECT_EQ(journal(), (Lines{"R.inactive", "R.active"}));
  // A routine on an inactive object cannot start: one error line.
  rec->game_object().set_active(false);
  // The component itself still exists and can be called; only the routine is refused, before it
  // could write its first line.
  rec->start_routine(rec->wait_then(1));
  EXPECT_EQ(w.log().back(), "error: cannot start a routine on \"R\" (Recorder): the object is inactive or destroyed");
}

TEST_F(Lifecycle, FixedStepsCountScaledTimeAndStopAtTimeScaleZero) {
  w.add_scene("S", R"({"objects": [{"name": "F", "components": [{"type": "Recorder"}]}]})");
  w.load("S");
  // 1 s divided by the 0.02 s step gives 50 steps. At scale 0.5 the same second counts as 0.5 s,
  // which gives 25.
  w.run_seconds(1.0);
  // Counts over the whole journal, so it has to be cleared before each new measurement.
  auto count = [] { return std::count(journal().begin(), journal().end(), "F.fixed"); };
  EXPECT_EQ(count(), 50) << "0.02 s steps over one second";
  journal().clear();
  w.engine().set_time_scale(0);
  w.run_seconds(1.0);
  EXPECT_EQ(count(), 0);
  journal().clear();
  w.engine().set_time_scale(0.5f);
  w.run_seconds(1.0);
  EXPECT_EQ(count(), 25);
}

TEST_F(Lifecycle, MessagesReachEveryAnsweringComponentWithTheirArgument) {
  w.add_scene("S", R"({"objects": [
    {"name": "T", "components": [{"type": "Recorder", "log_updates": false}, {"type": "EarlyRecorder", "label": "T2", "log_updates": false}],
     "children": [{"name": "Kid", "components": [{"type": "Recorder", "log_updates": false}]},
                  {"name": "Asleep", "active": false, "components": [{"type": "Recorder", "log_updates": false}]}]},
    {"name": "Mute"}
  ]})");
  w.load("S");
  journal().clear();
  Engine& e = w.engine();
  // T carries two components, and the label T2 tells their lines apart. The EarlyRecorder comes
  // second although its order is -100: messages follow the order of the components on the object,
  // not the phase order.
  GameObject* t = e.find("T");
  EXPECT_TRUE(t->send_message("ping", 7));  // an operation without a parameter ignores the argument
  EXPECT_TRUE(t->send_message("hit", 3));
  EXPECT_TRUE(t->send_message("named", std::string("x")));
  // The reference is sent as a Ref, and the component's operation receives it as a GameObject
  // pointer.
  EXPECT_TRUE(t->send_message("sender", Ref<GameObject>(e.find("Mute"))));
  EXPECT_EQ(journal(), (Lines{"T.ping", "T2.ping", "T.hit 3", "T2.hit 3", "T.named x", "T2.named x", "T.sender Mute",
                              "T2.sender Mute"}));
  journal().clear();
  // Starts with the object's own components and then goes down to its children.
  t->broadcast_message("ping");
  EXPECT_EQ(journal(), (Lines{"T.ping", "T2.ping", "Kid.ping"})) << "inactive descendants are skipped";

  w.log().clear();
  EXPECT_FALSE(e.find("Mute")->send_message("ping"));
  EXPECT_TRUE(w.log().empty()) << "no receiver needed: silent";
  EXPECT_FALSE(e.find("Mute")->send_message("ping", {}, Receiver::kRequired));
  EXPECT_EQ(w.log(), (Lines{"error: message \"ping\" to \"Mute\" has no receiver"}));
  w.log().clear();
  // The result is true even though the argument does not fit, because the object has components
  // that answer this message. The mistake shows only in the log, whose first line is about T, the
  // first component asked.
  EXPECT_TRUE(t->send_message("hit", std::string("three")));
  EXPECT_EQ(w.log().front(), "error: message \"hit\" to \"T\" (Recorder) needs an int, got a text");
}

TEST_F(Lifecycle, SceneLoadKeepsSurvivorsAndHappensAtTheEndOfTheFrame) {
  w.add_scene("One", R"({"objects": [
    {"name": "Keep", "components": [{"type": "Recorder", "log_updates": false}]},
    {"name": "Go", "components": [{"type": "Recorder", "log_updates": false}],
     "children": [{"name": "KeptChild", "components": [{"type": "Recorder", "log_updates": false}]}]}]})");
  w.add_scene("Two", R"({"objects": [{"name": "New", "components": [{"type": "Recorder", "log_updates": false}]}]})");
  w.load("One");
  Engine& e = w.engine();
  e.find("Keep")->mark_survive_scene_loads();
  // Its parent Go is not marked, so the child has to leave Go before Go is destroyed.
  e.find("Go/KeptChild")->mark_survive_scene_loads();
  w.run_frames(1);
  journal().clear();
  e.load_scene("Two");
  EXPECT_EQ(e.scene_name(), "One") << "the load waits for the end of the frame";
  w.run_frames(1);
  EXPECT_EQ(e.scene_name(), "Two");
  // The old scene is taken down before the new one wakes. Keep and KeptChild write nothing, since
  // surviving is no change of state for them, and New gets its start only in a later frame.
  EXPECT_EQ(journal(), (Lines{"Go.inactive", "Go.destroy", "New.wake", "New.active"}));
  EXPECT_NE(e.find("Keep"), nullptr);
  EXPECT_NE(e.find("KeptChild"), nullptr) << "a marked child is lifted to the top level and lives on";
  EXPECT_EQ(e.find("Go"), nullptr);

  w.log().clear();
  // A failed load must leave the current scene running and write a single error line.
  e.load_scene("Nowhere");
  w.run_frames(1);
  EXPECT_EQ(e.scene_name(), "Two");
  EXPECT_EQ(w.log(), (Lines{"error: scene \"Nowhere\" does not exist"}));
}

TEST_F(Lifecycle, ClonesWakeAtOnceAndRunAfterSceneObjects) {
  w.add_scene("S", R"({"objects": [{"name": "Scene", "components": [{"type": "Recorder"}]}]})");
  w.add_template("Ball", R"({"object": {"name": "Ball", "position": [1, 2, 3], "tag": "Player",
    "components": [{"type": "Recorder"}], "children": [{"name": "Trail", "position": [0, 1, 0]}]}})");
  w.load("S");
  w.run_frames(1);
  journal().clear();
  Engine& e = w.engine();
  // The position given here replaces the template's own [1, 2, 3].
  GameObject* ball = e.instantiate(w.template_ref("Ball"), {10, 0, 0}, Quat::euler(0, 90, 0));
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(journal(), (Lines{"Ball.wake", "Ball.active"}));
  EXPECT_EQ(ball->name(), "Ball");
  EXPECT_EQ(ball->tag(), "Player");
  EXPECT_EQ(ball->parent(), nullptr);
  // Trail sits at (0, 1, 0) below the ball. The turn about y leaves that offset as it is, so with
  // the ball at (10, 0, 0) it lands at (10, 1, 0).
  Vec3 trail = ball->children().front()->position();
  EXPECT_NEAR(trail.x, 10, 1e-5);
  EXPECT_NEAR(trail.y, 1, 1e-5);
  journal().clear();
  w.run_frames(1);
  // Two frames of 1/60 s add up to about 0.033 s, past the first 0.02 s fixed step, so fixed lines
  // can turn up here. They do not matter to this order and are removed.
  std::erase_if(journal(), [](const std::string& l) { return l.ends_with(".fixed"); });
  EXPECT_EQ(journal(), (Lines{"Ball.start", "Scene.update", "Ball.update", "Scene.late", "Ball.late"}));
  EXPECT_EQ(e.find_with_tag("Player"), ball);
  // Paths as the snapshot writes them reach objects whose names are shared by siblings.
  GameObject* second = e.instantiate(w.template_ref("Ball"), {20, 0, 0}, Quat{});
  // The index counts siblings of the same name from 0, so the second clone is Ball[1] and Ball[2]
  // does not exist.
  EXPECT_EQ(e.find("Ball[1]"), second);
  EXPECT_EQ(e.find("Ball[0]/Trail"), ball->children().front());
  EXPECT_EQ(e.find("Ball[1]/Trail"), second->children().front());
  EXPECT_EQ(e.find("Ball[2]"), nullptr);
  EXPECT_EQ(second->path(), "Ball[1]");
  e.destroy_immediate(second);
  // The remaining Ball has a Recorder too, but the scene's own object comes first.
  EXPECT_EQ(e.find_object_of_type<Recorder>(), e.find("Scene")->get_component<Recorder>());
  // A component added at run time wakes at once.
  journal().clear();
  GameObject& holder = e.create_object("_Holder");
  holder.add_component<Recorder>();
  EXPECT_EQ(journal(), (Lines{"_Holder.wake", "_Holder.active"}));
}

TEST_F(Lifecycle, PlatformEventsRunOnTheMainThreadInArrivalOrder) {
  w.add_scene("S", R"({"objects": []})");
  w.load("S");
  std::vector<int> seen;
  std::thread t1([&] { w.engine().post([&] { seen.push_back(1); }); });
  // Joining before the second post fixes the arrival order as 1, then 2. Both functions only run
  // during run_frames, on the main thread, so seen needs no lock but must live until then.
  t1.join();
  w.engine().post([&] { seen.push_back(2); });
  EXPECT_TRUE(seen.empty());
  w.run_frames(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(Lifecycle, QuitTellsEveryComponentOnce) {
  w.add_scene("S", R"({"objects": [{"name": "Q", "components": [{"type": "Recorder", "log_updates": false}]}]})");
  w.load("S");
  journal().clear();
  w.engine().quit();
  // quit only records the request; the components hear of it through notify_quit, and the second
  // of those calls must add no line.
  EXPECT_TRUE(w.engine().quit_requested());
  w.engine().notify_quit();
  w.engine().notify_quit();
  EXPECT_EQ(journal(), (Lines{"Q.quit"}));
}

}  // namespace
}  // namespace flick::testing
