/*
 * Drives a button that sends a number to a named operation and checks, from lines in the debug
 * log, when it sends and to whom. Each test builds a small scene from JSON, runs past the press
 * guard, then feeds pointer events, visibility changes or selection calls and counts the lines
 * that come out. The fixture holds the world and its event system for the tests on triggers; the
 * tests on targets build their own worlds, because their scenes need several buttons or receivers.
 * Since the log is the only record of a send, tests with two phases clear it between them.
 */
#include "ui/UIButtonMessageInt.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/debug_log_message.h"
#include "platform/ui/ui_event_system.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

constexpr Vec2 kOver{360, 640};  // the centre of "Button"
// Outside the button, which at 200 by 100 around (360, 640) covers x 260 to 460 and y 590 to 690.
constexpr Vec2 kAway{10, 10};

// A scene with a receiver that logs "got N" and one button at the centre of the screen whose
// UIButtonMessageInt has the given fields.
std::string scene_with_button(const std::string& fields, bool active = true) {
  // `fields` lands after a comma inside the component, so it must hold at least one JSON member
  // and no trailing comma; otherwise the text does not parse and add_scene throws. Button has to
  // stay the second object, because tests reach it as roots()[1].
  return R"({"objects": [
    {"name": "Receiver", "components": [{"type": "DebugLogMessage", "text": "got"}]},
    {"name": "Button", "active": )" +
         std::string(active ? "true" : "false") + R"(, "components": [
      {"type": "UISprite", "size": [200, 100]}, {"type": "UIControl"},
      {"type": "UIButtonMessageInt", "num": 7, "target": "Receiver", "functionName": "LogNumber", )" +
         fields + R"(}]}
  ]})";
}

class IntButton : public ::testing::Test {
 protected:
  void load(const std::string& fields, bool active = true) {
    w.add_scene("S", scene_with_button(fields, active));
    w.load("S");
    // Presses during a new screen's guard time would not count, so the wait comes before any
    // gesture.
    w.wait_for_controls();
  }
  // Matches whole lines: the receiver's text "got" and the button's num 7 make "got 7", so a send
  // with another number is not counted.
  long sends(const char* line = "got 7") { return std::count(w.log().begin(), w.log().end(), line); }
  void pointer(void (Input::*what)(Vec2), Vec2 p) {
    (w.engine().input().*what)(p);
    // One frame per event, so that a press and its release are handled in separate frames and not
    // merged into one.
    w.run_frames(1);
  }
  void click(Vec2 p) {
    pointer(&Input::pointer_down, p);
    pointer(&Input::pointer_up, p);
  }
  GameObject& button() { return *w.engine().find("Button"); }
  void hide_and_show() {
    button().set_active(false);
    // Reached by its place among the roots, not by name, because the object is inactive at this
    // point.
    w.engine().roots()[1]->set_active(true);
  }

  TestWorld w;
  // Declared after `w`, which must exist first: the world owns the service and this is only a
  // reference to it.
  UIEventSystem& events = w.add_service(std::make_unique<UIEventSystem>(w.engine()));
};

struct TriggerCase {
  const char* trigger;
  // Expected lines from one whole gesture, not from one click.
  long sends;
};
// Test listings show the case, not its bytes.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.trigger; }

class IntButtonTrigger : public IntButton, public ::testing::WithParamInterface<TriggerCase> {};

// Hover on, two quick clicks (a double-click), hover off: each trigger answers its own event.
TEST_P(IntButtonTrigger, SendsOnItsEventOnlyAndNothingWhenSwitchedOff) {
  load(std::string(R"("trigger": ")") + GetParam().trigger + "\"");
  w.run_frames(1);
  auto gesture = [&] {
    pointer(&Input::pointer_move, kOver);
    click(kOver);
    click(kOver);
    pointer(&Input::pointer_move, kAway);
  };
  gesture();
  EXPECT_EQ(sends(), GetParam().sends);
  w.log().clear();
  button().get_component<UIButtonMessageInt>()->set_enabled(false);
  // Puts a second of virtual time between the two gestures, so the clicks of the second stand
  // apart from those of the first.
  w.run_seconds(1);
  gesture();
  EXPECT_EQ(sends(), 0);
}

// The gesture has two presses and two releases, hence 2 for OnClick, OnPress and OnRelease; the
// pointer enters and leaves once, and the two clicks make a single double-click, hence 1 for the
// others.
INSTANTIATE_TEST_SUITE_P(Table, IntButtonTrigger,
                         ::testing::Values(TriggerCase{"OnClick", 2}, TriggerCase{"OnMouseOver", 1},
                                           TriggerCase{"OnMouseOut", 1}, TriggerCase{"OnPress", 2},
                                           TriggerCase{"OnRelease", 2}, TriggerCase{"OnDoubleClick", 1}),
                         [](const auto& info) { return std::string(info.param.trigger); });

struct ShowCase {
  const char* trigger;
  // Where the pointer rests before the button is hidden and shown.
  bool pointer_over;
  long sends;
};
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.trigger << (c.pointer_over ? " over" : " away"); }

class IntButtonShownAgain : public IntButton, public ::testing::WithParamInterface<ShowCase> {};

// Showing a started control again counts as one hover whose flag is whether it is highlighted.
TEST_P(IntButtonShownAgain, CountsAsAHoverWithTheHighlight) {
  load(std::string(R"("trigger": ")") + GetParam().trigger + "\"");
  w.run_frames(1);
  pointer(&Input::pointer_move, GetParam().pointer_over ? kOver : kAway);
  w.run_frames(2);
  // Moving the pointer onto the button already sends for OnMouseOver; dropping that line leaves
  // only what the showing itself causes.
  w.log().clear();
  hide_and_show();
  w.run_frames(3);
  EXPECT_EQ(sends(), GetParam().sends);
}

// A button shown under the pointer counts as hover on, and one shown with the pointer elsewhere as
// hover off, so each trigger sends in just one of its two rows.
INSTANTIATE_TEST_SUITE_P(Table, IntButtonShownAgain,
                         ::testing::Values(ShowCase{"OnMouseOut", false, 1}, ShowCase{"OnMouseOut", true, 0},
                                           ShowCase{"OnMouseOver", true, 1}, ShowCase{"OnMouseOver", false, 0}),
                         [](const auto& info) {
                           return std::string(info.param.trigger) + (info.param.pointer_over ? "_Over" : "_Away");
                         });

TEST_F(IntButton, TheFirstActivationBeforeStartSendsNothing) {
  load(R"("trigger": "OnMouseOut")", /*active=*/false);
  w.add_template("Extra", R"({"object": {"name": "Extra", "components": [
    {"type": "UISprite"}, {"type": "UIControl"},
    {"type": "UIButtonMessageInt", "num": 7, "functionName": "LogNumber", "trigger": "OnMouseOut"}]}})");
  // The button shown for the first time, and a clone made at run time: both come before their
  // first frame. The clone has no target, so it sends to itself.
  w.engine().roots()[1]->set_active(true);
  GameObject* extra = w.engine().instantiate(w.template_ref("Extra"));
  // Uses the receiver's text, so a send from the clone would also read "got 7" and the single
  // count below covers both objects.
  extra->add_component<DebugLogMessage>().text = "got";
  w.run_frames(3);
  EXPECT_EQ(sends(), 0);
  // Once started, the same showing counts.
  hide_and_show();
  // No frame runs in between, so the send has to happen within set_active itself. The pointer was
  // never moved onto the button, so the showing counts as hover off, which is this trigger.
  EXPECT_EQ(sends(), 1);
}

struct SelectCase {
  InputScheme scheme;
  const char* trigger;
  // Lines expected from the select call alone and from the deselect call alone.
  long on_select, on_deselect;
};
void PrintTo(const SelectCase& c, std::ostream* os) { *os << static_cast<int>(c.scheme) << " " << c.trigger; }

class IntButtonSelect : public IntButton, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(IntButtonSelect, DeselectEndsTheHoverInEverySchemeSelectStartsItOnlyUnderTheController) {
  load(std::string(R"("trigger": ")") + GetParam().trigger + "\"");
  w.run_frames(1);
  // Set before selecting, since the scheme in force decides whether the selection counts as a
  // hover. Both counts are read without running a frame, so the sends must be immediate.
  events.set_scheme(GetParam().scheme);
  events.select(&button());
  EXPECT_EQ(sends(), GetParam().on_select);
  w.log().clear();
  events.deselect(button());
  EXPECT_EQ(sends(), GetParam().on_deselect);
}

INSTANTIATE_TEST_SUITE_P(Table, IntButtonSelect,
                         ::testing::Values(SelectCase{InputScheme::kMouse, "OnMouseOut", 0, 1},
                                           SelectCase{InputScheme::kTouch, "OnMouseOut", 0, 1},
                                           SelectCase{InputScheme::kController, "OnMouseOut", 0, 1},
                                           SelectCase{InputScheme::kMouse, "OnMouseOver", 0, 0},
                                           SelectCase{InputScheme::kTouch, "OnMouseOver", 0, 0},
                                           SelectCase{InputScheme::kController, "OnMouseOver", 1, 0}),
                         [](const auto& info) {
                           return std::string(input_scheme_name(info.param.scheme)) + "_" + info.param.trigger;
                         });

TEST(IntButtonTargets, EmptyNameLeavesTargetAloneAbsentTargetBecomesSelfMissingReceiverIsSilent) {
  TestWorld w;
  w.add_service(std::make_unique<UIEventSystem>(w.engine()));
  w.add_scene("S", R"({"objects": [
    {"name": "Quiet", "components": [{"type": "UISprite", "offset": [-200, 0]}, {"type": "UIControl"},
                                     {"type": "UIButtonMessageInt", "num": 3, "functionName": ""},
                                     {"type": "DebugLogMessage", "text": "quiet"}]},
    {"name": "Self", "components": [{"type": "UISprite", "offset": [200, 0]}, {"type": "UIControl"},
                                    {"type": "UIButtonMessageInt", "num": 4, "functionName": "LogNumber"},
                                    {"type": "DebugLogMessage", "text": "self"}]},
    {"name": "Nobody", "components": [{"type": "UISprite"}, {"type": "UIControl"},
                                      {"type": "UIButtonMessageInt", "num": 5, "functionName": "NoSuchOperation"}]}
  ]})");
  w.load("S");
  w.wait_for_controls();
  auto click = [&](Vec2 p) {
    w.engine().input().pointer_down(p);
    w.run_frames(1);
    w.engine().input().pointer_up(p);
    w.run_frames(1);
  };
  // Offsets are from the screen's centre: Quiet is at 360 - 200 = 160, Self at 360 + 200 = 560,
  // and Nobody in the middle.
  click({160, 640});
  click({560, 640});
  click({360, 640});
  // Comparing the whole log also proves that Quiet and Nobody left no line at all.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"self 4"})) << "and no error for the missing operation";
  Engine& e = w.engine();
  // Read after the clicks: with an empty function name the target is still unset, while Self's has
  // become its own object.
  EXPECT_FALSE(e.find("Quiet")->get_component<UIButtonMessageInt>()->target);
  EXPECT_EQ(e.find("Self")->get_component<UIButtonMessageInt>()->target.get(), e.find("Self"));
}

TEST(IntButtonTargets, IncludeChildrenReachesTheTargetAndItsActiveChildrenAndTwoNumbersShareOneOperation) {
  TestWorld w;
  w.add_service(std::make_unique<UIEventSystem>(w.engine()));
  w.add_scene("S", R"({"objects": [
    {"name": "Group", "components": [{"type": "DebugLogMessage", "text": "Group"}], "children": [
      {"name": "A", "components": [{"type": "DebugLogMessage", "text": "A"}]},
      {"name": "B", "components": [{"type": "DebugLogMessage", "text": "B"}]},
      {"name": "C", "active": false, "components": [{"type": "DebugLogMessage", "text": "C"}]}]},
    {"name": "One", "components": [{"type": "UISprite", "offset": [-200, 0]}, {"type": "UIControl"},
      {"type": "UIButtonMessageInt", "num": 1, "target": "Group", "functionName": "LogNumber",
       "includeChildren": true}]},
    {"name": "Two", "components": [{"type": "UISprite", "offset": [200, 0]}, {"type": "UIControl"},
      {"type": "UIButtonMessageInt", "num": 2, "target": "Group", "functionName": "LogNumber",
       "includeChildren": true}]}
  ]})");
  w.load("S");
  w.wait_for_controls();
  for (Vec2 p : {Vec2{160, 640}, Vec2{560, 640}}) {
    w.engine().input().pointer_down(p);
    w.run_frames(1);
    w.engine().input().pointer_up(p);
    w.run_frames(1);
  }
  // The target comes first, then its children in scene order; C is inactive and gets nothing. The
  // number is all that tells the two senders apart.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"Group 1", "A 1", "B 1", "Group 2", "A 2", "B 2"}));
}

}  // namespace
}  // namespace flick::testing
