/*
 * Drives the UI event system with pointer input and checks which control is hit and which events
 * it hears, in what order. The fixture's helpers set one pointer action, run a frame and return
 * the journal that the logging component filled in that frame. Hover, press, selection and click
 * are tracked apart, so one action can send events to two controls. The last two tests skip the
 * events and ask the system directly which control is at a point or highlighted.
 */
#include "platform/ui/ui_event_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ui_control.h"
#include "support/test_world.h"

namespace flick::testing {

// Writes every control event its object receives to a journal.
class UIEventLog : public Component {
 public:
  static std::vector<std::string>& journal() {
    // One list for all objects, so the order of events between two controls can be checked. It
    // outlives a test, which is why SetUp clears it.
    static std::vector<std::string> lines;
    return lines;
  }
  void OnHover(int over) { note("hover " + std::to_string(over)); }
  void OnPress(int pressed) { note("press " + std::to_string(pressed)); }
  void OnSelect(int selected) { note("select " + std::to_string(selected)); }
  void OnClick() { note("click"); }
  void OnDoubleClick() { note("double"); }
  static void describe(Describe<UIEventLog>& d) {
    // The names must match the messages the event system sends; the int handlers get 1 when the
    // state begins and 0 when it ends.
    d.message("OnHover", &UIEventLog::OnHover)
        .message("OnPress", &UIEventLog::OnPress)
        .message("OnSelect", &UIEventLog::OnSelect)
        .message("OnClick", &UIEventLog::OnClick)
        .message("OnDoubleClick", &UIEventLog::OnDoubleClick);
  }

 private:
  void note(const std::string& what) { journal().push_back(game_object().name() + "." + what); }
};
FLICK_COMPONENT(UIEventLog)

namespace {

using Lines = std::vector<std::string>;

constexpr Vec2 kA{360, 640};  // centre of A
constexpr Vec2 kB{360, 940};  // centre of B
constexpr Vec2 kEmpty{10, 10};

class UIEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    UIEventLog::journal().clear();
    w.add_scene("S", R"({"objects": [
      {"name": "A", "components": [{"type": "UISprite", "size": [200, 100]}, {"type": "UIControl"},
                                   {"type": "UIEventLog"}]},
      {"name": "B", "components": [{"type": "UISprite", "size": [200, 100], "offset": [0, 300]},
                                   {"type": "UIControl"}, {"type": "UIEventLog"}]}
    ]})");
    w.load("S");
    w.wait_for_controls();
  }
  // Runs one frame with the pointer doing `what` at `p`, and returns the events it caused.
  Lines frame(void (Input::*what)(Vec2), Vec2 p) {
    UIEventLog::journal().clear();
    (w.engine().input().*what)(p);
    w.run_frames(1);
    return UIEventLog::journal();
  }
  Lines move(Vec2 p) { return frame(&Input::pointer_move, p); }
  Lines down(Vec2 p) { return frame(&Input::pointer_down, p); }
  Lines up(Vec2 p) { return frame(&Input::pointer_up, p); }
  Lines click(Vec2 p) {
    // The two initialisers run from left to right, so the press has had its own frame before the
    // release is made.
    Lines all = down(p), second = up(p);
    all.insert(all.end(), second.begin(), second.end());
    return all;
  }
  // Works for active objects, as find() does not see hidden ones. A test that hides a control
  // keeps a reference or goes through roots().
  GameObject& object(const char* name) { return *w.engine().find(name); }

  TestWorld w;
  // Initialised before SetUp runs, so the service is there when the scene loads. It uses w, which
  // must stay declared above it.
  UIEventSystem& events = w.add_service(std::make_unique<UIEventSystem>(w.engine()));
};

TEST_F(UIEvents, MouseHoverFollowsThePointerAndAClickNeedsDownAndUpOnOneControl) {
  EXPECT_EQ(move(kA), (Lines{"A.hover 1"}));
  EXPECT_TRUE(events.is_highlighted(object("A")));
  EXPECT_EQ(move(kB), (Lines{"A.hover 0", "B.hover 1"}));
  EXPECT_EQ(click(kB), (Lines{"B.press 1", "B.select 1", "B.press 0", "B.click"}));
  // Down on B, up on A: B hears its release but nobody is clicked.
  EXPECT_EQ(down(kB), (Lines{"B.press 1"}));
  // Hover follows the pointer even while the button is held, but the release belongs to the
  // control that took the press. The press above sends no "select 1" because B was still selected
  // from the click before.
  EXPECT_EQ(up(kA), (Lines{"B.hover 0", "A.hover 1", "B.press 0"}));
  EXPECT_EQ(move(kEmpty), (Lines{"A.hover 0"}));
  EXPECT_EQ(events.highlighted_object(), nullptr);
}

TEST_F(UIEvents, TouchHoversOnlyWhileTheFingerIsDownAndControllerHighlightsTheSelection) {
  events.set_scheme(InputScheme::kTouch);
  EXPECT_EQ(move(kA), Lines{});
  EXPECT_FALSE(events.is_highlighted(object("A")));
  EXPECT_EQ(down(kA), (Lines{"A.hover 1", "A.press 1", "A.select 1"}));
  EXPECT_TRUE(events.is_highlighted(object("A")));
  // Hover ends last, after the click, so a handler of the click still finds the control hovered.
  EXPECT_EQ(up(kA), (Lines{"A.press 0", "A.click", "A.hover 0"}));
  // Down and up within one frame is still a whole tap.
  UIEventLog::journal().clear();
  // Both actions are set before the frame runs; the frame must play them in order instead of
  // seeing just the final, released state.
  w.engine().input().pointer_down(kB);
  w.engine().input().pointer_up(kB);
  w.run_frames(1);
  EXPECT_EQ(UIEventLog::journal(),
            (Lines{"B.hover 1", "B.press 1", "A.select 0", "B.select 1", "B.press 0", "B.click", "B.hover 0"}));

  events.set_scheme(InputScheme::kController);
  EXPECT_EQ(move(kA), Lines{}) << "the pointer does not hover under the controller";
  EXPECT_TRUE(events.is_highlighted(object("B"))) << "the selection is the highlight";
  events.select(&object("A"));
  EXPECT_TRUE(events.is_highlighted(object("A")));
}

TEST_F(UIEvents, DoubleClickIsASecondClickOnTheSameControlWithinHalfASecondEvenWhilePaused) {
  w.engine().set_time_scale(0);
  EXPECT_EQ(click(kA), (Lines{"A.hover 1", "A.press 1", "A.select 1", "A.press 0", "A.click"}));
  EXPECT_EQ(click(kA), (Lines{"A.press 1", "A.press 0", "A.click", "A.double"}));
  EXPECT_EQ(click(kA), (Lines{"A.press 1", "A.press 0", "A.click"})) << "a third click starts afresh";
  w.run_seconds(0.6);
  EXPECT_EQ(click(kA), (Lines{"A.press 1", "A.press 0", "A.click"})) << "too late for a double-click";
  // The late click on A counts as a first click, and the next one on A comes only four frames
  // later, well within half a second. The click on B between them is what prevents the
  // double-click.
  click(kB);
  Lines back = click(kA);
  EXPECT_EQ(std::count(back.begin(), back.end(), "A.double"), 0) << "a click elsewhere in between";
}

TEST_F(UIEvents, PressSelectsAndSelectionCanBeSetAndCleared) {
  click(kA);
  EXPECT_EQ(events.selected_object(), &object("A"));
  EXPECT_EQ(down(kB), (Lines{"A.hover 0", "B.hover 1", "B.press 1", "A.select 0", "B.select 1"}));
  up(kB);
  EXPECT_EQ(down(kEmpty), (Lines{"B.hover 0", "B.select 0"})) << "pressing empty space deselects";
  UIEventLog::journal().clear();
  events.select(&object("A"));
  events.deselect(object("B"));  // not the selected one: nothing
  events.deselect(object("A"));
  EXPECT_EQ(UIEventLog::journal(), (Lines{"A.select 1", "A.select 0"}));
}

TEST_F(UIEvents, HiddenControlsAreNotHitAndAControlShownUnderThePointerIsHighlightedAtOnce) {
  move(kA);
  EXPECT_EQ(down(kA), (Lines{"A.press 1", "A.select 1"}));
  object("A").set_active(false);
  // No release and no click reach A, and its selection is dropped without a "select 0".
  EXPECT_EQ(up(kA), Lines{}) << "a control hidden while pressed is sent nothing";
  EXPECT_EQ(events.selected_object(), nullptr);
  EXPECT_EQ(click(kA), Lines{}) << "a hidden control is not hit";

  w.engine().roots().front()->set_active(true);
  EXPECT_TRUE(events.is_highlighted(object("A")));
  EXPECT_EQ(events.hovered_object(), &object("A"));
  // move() clears the journal before its frame, so this says that the frame after the showing
  // repeats no hover, not what the showing itself sent.
  EXPECT_EQ(move(kA), Lines{}) << "no second hover for a control shown under the pointer";
  EXPECT_EQ(move(kEmpty), (Lines{"A.hover 0"}));

  object("B").get_component<UIControl>()->set_enabled(false);
  EXPECT_EQ(click(kB), Lines{}) << "a switched-off control is not hit";
}

TEST_F(UIEvents, AControlTakesNoPressInItsFirstThreeTenthsOfASecondOnTheScreen) {
  // B is put on the screen again: a tap on it lands on nothing until 0.3 s have passed, counted
  // from the first frame it is drawn in, paused or not.
  GameObject& b = object("B");
  b.set_active(false);
  w.run_frames(1);
  b.set_active(true);
  w.engine().set_time_scale(0);
  // The wait holds back the press and the selection but not the hover.
  EXPECT_EQ(click(kB), (Lines{"B.hover 1"})) << "the frame it appears";
  w.run_seconds(0.25);
  // Counted at 60 Hz: two frames of the first click and fifteen of the wait put this press 17
  // frames after the first drawn one, 17/60 = 0.28 s. This click and one more frame bring the next
  // press to 20/60 = 0.33 s.
  EXPECT_EQ(click(kB), Lines{}) << "0.28 s on";
  EXPECT_EQ(events.selected_object(), nullptr);
  w.run_seconds(0.02);
  EXPECT_EQ(click(kB), (Lines{"B.press 1", "B.select 1", "B.press 0", "B.click"})) << "0.33 s on";
  // A, on the screen all along, takes the very next tap.
  EXPECT_EQ(click(kA),
            (Lines{"B.hover 0", "A.hover 1", "A.press 1", "B.select 0", "A.select 1", "A.press 0", "A.click"}));
}

TEST(UIHitTest, HighestDepthWinsThenTheLaterObjectAndAControlNeedsAWidget) {
  TestWorld w;
  UIEventSystem& events = w.add_service(std::make_unique<UIEventSystem>(w.engine()));
  w.add_scene("S", R"({"objects": [
    {"name": "Top", "components": [{"type": "UIWidget", "offset": [50, 0], "depth": 1}, {"type": "UIControl"}]},
    {"name": "Base", "components": [{"type": "UIWidget"}, {"type": "UIControl"}],
     "children": [{"name": "Inner", "components": [{"type": "UIWidget", "size": [10, 10], "offset": [-5, 0]},
                                                  {"type": "UIControl"}]}]},
    {"name": "Later", "components": [{"type": "UIWidget", "offset": [-50, 0]}, {"type": "UIControl"}]},
    {"name": "Bare", "components": [{"type": "UIControl"}]},
    {"name": "Panel", "components": [{"type": "UIWidget", "offset": [0, 400]}, {"type": "UIControl"}],
     "children": [{"name": "Button", "components": [{"type": "UIWidget", "size": [10, 10]}, {"type": "UIControl"}]}]}
  ]})");
  w.load("S");
  // control_at() answers after one frame, so the 0.3 s wait for presses does not apply to it.
  w.run_frames(1);
  auto name_at = [&](Vec2 p) {
    UIControl* c = events.control_at(p);
    return c ? c->game_object().name() : std::string("-");
  };
  // The points fit a default widget of 100 by 100: "Base" spans x 310 to 410, "Top" 360 to 460 and
  // "Later" 260 to 360. So x 390 lies in both "Base" and "Top", and x 320 in both "Base" and
  // "Later".
  EXPECT_EQ(name_at({390, 640}), "Top") << "depth beats tree order";
  EXPECT_EQ(name_at({320, 640}), "Later") << "equal depths: the later object is drawn on top";
  EXPECT_EQ(name_at({405, 590}), "Top");
  EXPECT_EQ(name_at({300, 689.5f}), "Later");
  EXPECT_EQ(name_at({305, 700}), "-");
  EXPECT_EQ(name_at({355, 640}), "Later") << "a later top-level object is drawn over an earlier one's child";
  // "Button" has no offset of its own and is still found here, so a child's area is placed from
  // its parent's, offset included.
  EXPECT_EQ(name_at({360, 1040}), "Button") << "a child is drawn over its parent";
  EXPECT_EQ(name_at({330, 1040}), "Panel");
  // Made last, but placed before "Later" in the tree: still under it.
  GameObject& made = w.engine().create_object("Made");
  made.add_component<UIWidget>().size = {10, 10};
  made.add_component<UIControl>();
  made.set_parent(w.engine().find("Base"), false);
  // Centres the object on "Base", so its 10 by 10 area covers both points below. At x 360 "Top"
  // begins and wins by depth; at 359 "Top" is out and "Later" beats it by tree order.
  made.set_local_position({});
  w.run_frames(1);
  EXPECT_EQ(name_at({360, 640}), "Top");
  EXPECT_EQ(name_at({359, 640}), "Later");
  EXPECT_TRUE(w.logged("error: \"Bare\" (UIControl): no widget to take its hit area from; it cannot be hit"));
}

TEST(UIHitTest, TheFramesAnswerChangesAtOnceWhenAControlIsShownHiddenOrAdded) {
  // The control under the pointer is found once a frame and shared; a control shown, hidden or
  // added during the frame changes it for the rest of that frame.
  TestWorld w;
  UIEventSystem& events = w.add_service(std::make_unique<UIEventSystem>(w.engine()));
  w.add_scene("S", R"({"objects": [
    {"name": "Base", "components": [{"type": "UIWidget"}, {"type": "UIControl"}]},
    {"name": "Top", "components": [{"type": "UIWidget", "depth": 1}, {"type": "UIControl"}]}
  ]})");
  w.load("S");
  w.engine().input().pointer_move({360, 640});
  w.run_frames(1);
  GameObject& base = *w.engine().find("Base");
  GameObject& top = *w.engine().find("Top");
  EXPECT_TRUE(events.is_highlighted(top));
  // No frame is run from here on, so an answer kept from the last frame would still name the
  // hidden control.
  top.set_active(false);
  EXPECT_TRUE(events.is_highlighted(base));
  top.set_active(true);
  EXPECT_TRUE(events.is_highlighted(top));
  GameObject& added = w.engine().create_object("Added");
  added.add_component<UIWidget>().depth = 2;
  added.add_component<UIControl>();
  EXPECT_EQ(events.highlighted_object(), &added);
  // Removes the object at once instead of at a later point in the frame; the reference must not be
  // used after this.
  w.engine().destroy_immediate(&added);
  EXPECT_EQ(events.highlighted_object(), &top);
}

}  // namespace
}  // namespace flick::testing
