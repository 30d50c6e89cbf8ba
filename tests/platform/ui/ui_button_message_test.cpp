/*
 * Clicks a button with the pointer and checks which operation its message calls, on which object,
 * and what is logged when the call cannot be made. The tests change the button's public fields
 * between clicks, and the next event uses the new values. Operations on the target write to the
 * world's log, so one list shows both successful calls and errors.
 */
#include "platform/ui/ui_button_message.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_event_system.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

using Lines = std::vector<std::string>;

class ToolkitButton : public ::testing::Test {
 protected:
  void SetUp() override {
    w.add_scene("S", R"({"objects": [
      {"name": "Log", "components": [{"type": "DebugLogMessage", "text": "from"}]},
      {"name": "Group", "children": [{"name": "Inner", "components": [{"type": "DebugLogMessage", "text": "inner"}]}]},
      {"name": "Panel", "children": [
        {"name": "Play", "components": [{"type": "UISprite"}, {"type": "UIControl"},
          {"type": "UIButtonMessage", "target": "Log", "functionName": "LogSender"}]}]}
    ]})");
    w.load("S");
    // A control refuses presses for its first 0.3 s on the screen, so a click sent right after
    // loading would log nothing.
    w.wait_for_controls();
  }
  UIButtonMessage& button() { return *w.engine().find("Panel/Play")->get_component<UIButtonMessage>(); }
  // Takes two frames, one for the press and one for the release. The single line expected from it
  // also shows that the press itself sends nothing.
  Lines click() {
    w.log().clear();
    w.engine().input().pointer_down({360, 640});
    w.run_frames(1);
    w.engine().input().pointer_up({360, 640});
    w.run_frames(1);
    return w.log();
  }

  TestWorld w;
  UIEventSystem& events = w.add_service(std::make_unique<UIEventSystem>(w.engine()));
};

TEST_F(ToolkitButton, ClickCallsTheOperationWithTheSendingControlOrWithNothing) {
  EXPECT_EQ(click(), (Lines{"from Panel/Play"}));
  button().functionName = "Log";
  EXPECT_EQ(click(), (Lines{"from"})) << "an operation without a parameter ignores the sender";
  button().target = nullptr;
  button().functionName = "Log";
  EXPECT_EQ(click(), (Lines{"error: message \"Log\" to \"Panel/Play\" has no receiver"}))
      << "no target: the button's own object";
}

TEST_F(ToolkitButton, AMissingOperationIsOneErrorLineAndTheButtonGoesOn) {
  button().functionName = "Missing";
  EXPECT_EQ(click(), (Lines{"error: message \"Missing\" to \"Log\" has no receiver"}));
  button().functionName = "LogNumber";
  Lines wrong = click();
  ASSERT_EQ(wrong.size(), 1u);
  // Just the start is compared: the operation exists but does not fit the call, and the wording
  // after the target's name is left free.
  EXPECT_EQ(wrong[0].rfind("error: message \"LogNumber\" to \"Log\"", 0), 0u) << wrong[0];
  button().functionName = "LogSender";
  EXPECT_EQ(click(), (Lines{"from Panel/Play"}));
}

TEST_F(ToolkitButton, IncludeChildrenNeedsOneReceiverBelowAndShowingAgainCountsAsAHover) {
  button().target = w.engine().find("Group");
  button().includeChildren = true;
  button().functionName = "Log";
  EXPECT_EQ(click(), (Lines{"inner"}));
  button().functionName = "Missing";
  EXPECT_EQ(click(), (Lines{"error: message \"Missing\" to \"Group\" has no receiver"}));

  // Shown again away from the pointer: an "OnMouseOut" button fires once.
  button().functionName = "Log";
  button().trigger = UIButtonMessage::Trigger::kOnMouseOut;
  w.engine().input().pointer_move({10, 10});
  w.run_frames(1);
  // Moving the pointer away has already fired the button once; clearing drops that line, so the
  // one expected below comes from hiding and showing. The panel is then reached as the third root,
  // since find() does not see it while it is hidden.
  w.log().clear();
  w.engine().find("Panel")->set_active(false);
  w.engine().roots()[2]->set_active(true);
  w.run_frames(2);
  EXPECT_EQ(w.log(), (Lines{"inner"}));
}

}  // namespace
}  // namespace flick::testing
