/*
 * Plays the back key and the loss of window focus against a three-object scene and checks the
 * lines that reach the log. Both routes end at the object "Log": a back press clicks a control,
 * whose message writes "from" and the sender's name, while a focus loss writes a bare "from".
 * Input is set first and a frame is run after it, because the components act on it during the
 * frame.
 */
#include "platform/ui/ui_back_key.h"

#include <gtest/gtest.h>

#include "platform/ui/focus_lost_message.h"
#include "platform/ui/ui_event_system.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

using Lines = std::vector<std::string>;

// Two buttons that both stand for the back key: "Open" shows "Close" (as pause shows resume),
// "Close" hides itself again.
class BackKey : public ::testing::Test {
 protected:
  void SetUp() override {
    w.add_scene("S", R"({"objects": [
      {"name": "Log", "components": [{"type": "DebugLogMessage", "text": "from"}]},
      {"name": "Open", "components": [{"type": "UISprite"}, {"type": "UIControl"}, {"type": "UIBackKey"},
        {"type": "UIButtonMessage", "target": "Log", "functionName": "LogSender"},
        {"type": "FocusLostMessage", "target": "Log", "functionName": "Log"}]},
      {"name": "Close", "active": false, "components": [{"type": "UISprite"}, {"type": "UIControl"},
        {"type": "UIBackKey"}, {"type": "UIButtonMessage", "target": "Log", "functionName": "LogSender"}]}
    ]})");
    w.load("S");
    // One frame is enough: these tests expect the back key to click well before the 0.3 s for
    // which a newly shown control refuses a pointer press.
    w.run_frames(1);
  }
  Lines press_back() {
    w.log().clear();
    w.engine().input().press_back_key();
    w.run_frames(1);
    return w.log();
  }
  // By place: find() sees active objects only.
  GameObject& object(const char* name) { return *w.engine().roots()[std::string(name) == "Open" ? 1 : 2]; }

  TestWorld w;
  UIEventSystem& events = w.add_service(std::make_unique<UIEventSystem>(w.engine()));
};

TEST_F(BackKey, OnePressClicksTheFirstHittableControlOnly) {
  object("Close").set_active(true);
  EXPECT_EQ(press_back(), (Lines{"from Open"})) << "the first reader consumes the key";
  object("Open").set_active(false);
  EXPECT_EQ(press_back(), (Lines{"from Close"})) << "a hidden control leaves the key to the next";
  object("Close").get_component<UIBackKey>()->set_enabled(false);
  EXPECT_EQ(press_back(), (Lines{}));
}

TEST_F(BackKey, FocusLossSendsOnceAndOnlyWhileActive) {
  Input& input = w.engine().input();
  w.log().clear();
  input.set_focus(false);
  // Three frames without the focus still give one line, so the message goes out on the loss and
  // not per frame. The log is not cleared after this point, so the later lists are running totals.
  w.run_frames(3);
  EXPECT_EQ(w.log(), (Lines{"from"}));
  input.set_focus(true);
  object("Open").set_active(false);
  input.set_focus(false);
  w.run_frames(1);
  EXPECT_EQ(w.log(), (Lines{"from"})) << "an inactive object sends nothing";
  // Shown while the window is still away: it sends once.
  object("Open").set_active(true);
  w.run_frames(3);
  EXPECT_EQ(w.log(), (Lines{"from", "from"}));
  // Shown with the focus back: nothing.
  input.set_focus(true);
  object("Open").set_active(false);
  object("Open").set_active(true);
  w.run_frames(2);
  EXPECT_EQ(w.log(), (Lines{"from", "from"}));
}

}  // namespace
}  // namespace flick::testing
