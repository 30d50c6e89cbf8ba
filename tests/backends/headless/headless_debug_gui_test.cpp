/*
 * A probe component draws a fixed panel through the GUI service and logs a line for a button that
 * reports a press, while the tests queue presses by label from outside. A press waits until a
 * frame draws a button with its label, so the tests step frames and compare the log, the record of
 * the last frame and the snapshot's section.
 */
#include "backends/headless/headless_debug_gui.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_world.h"

namespace flick::testing {

// Draws a label and three buttons (two sharing a label) while `showing`, and logs presses.
class GuiPanelProbe : public Component {
 public:
  bool showing = true;
  void draw_overlay() override {
    if (!showing) return;
    DebugGui& gui = *engine().debug_gui();
    gui.label({10, 10, 300, 40}, "Score 3");
    if (gui.button({10, 60, 200, 50}, "Reset")) debug_log("first Reset");
    if (gui.button({10, 120, 200, 50}, "Reset")) debug_log("second Reset");
    if (gui.button({10, 180, 200, 50}, "Other")) debug_log("Other");
  }
  static void describe(Describe<GuiPanelProbe>& d) { d.field("showing", &GuiPanelProbe::showing); }
};
FLICK_COMPONENT(GuiPanelProbe)

namespace {

using Lines = std::vector<std::string>;

TEST(HeadlessDebugGui, PressesTheFirstButtonWithTheLabelInTheNextFrameItIsDrawn) {
  TestWorld w;
  HeadlessDebugGui& gui = w.add_service<DebugGui, HeadlessDebugGui>(std::make_unique<HeadlessDebugGui>(w.engine()));
  w.add_scene("S", R"({"objects": [{"name": "Panel", "components": [{"type": "GuiPanelProbe", "showing": false}]}]})");
  w.load("S");
  w.run_frames(1);
  // Queued twice to show that a frame uses up one press per label. The third label is not drawn at
  // all and has to stay pending to the end.
  gui.press("Reset");
  gui.press("Reset");
  gui.press("Nothing like it");
  w.run_frames(2);
  EXPECT_TRUE(w.log().empty()) << "nothing is drawn yet, so nothing is pressed";
  EXPECT_EQ(gui.pending_presses(), (Lines{"Reset", "Reset", "Nothing like it"}));

  w.engine().find("Panel")->get_component<GuiPanelProbe>()->showing = true;
  w.run_frames(1);
  EXPECT_EQ(w.log(), (Lines{"first Reset"})) << "one press per label and frame, on the first such button";
  const auto& drawn = gui.last_frame();
  // The record keeps the draw order: the label, the two Resets, then Other. Entries 1 and 2 share
  // a text, and the press belongs to the earlier one.
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_FALSE(drawn[0].is_button);
  EXPECT_EQ(drawn[0].text, "Score 3");
  EXPECT_TRUE(drawn[1].pressed);
  EXPECT_FALSE(drawn[2].pressed);
  w.run_frames(1);
  EXPECT_EQ(w.log(), (Lines{"first Reset", "first Reset"}));
  w.run_frames(1);
  EXPECT_EQ(w.log().size(), 2u) << "a press is reported in one frame only";

  auto snap = nlohmann::json::parse(w.snapshot());
  const auto& section = snap["gui"];
  ASSERT_EQ(section["drawn"].size(), 4u);
  EXPECT_EQ(section["drawn"][1]["kind"], "button");
  EXPECT_EQ(section["drawn"][1]["text"], "Reset");
  EXPECT_EQ(section["drawn"][1]["rect"], nlohmann::json::parse("[10, 60, 200, 50]"));
  EXPECT_EQ(section["drawn"][0]["kind"], "label");
  EXPECT_EQ(section["pending"], nlohmann::json::parse(R"(["Nothing like it"])"));
}

TEST(HeadlessDebugGui, ASnapshotAfterTheGuiIsGoneHasAnEmptySection) {
  TestWorld w;
  { HeadlessDebugGui gui(w.engine()); }
  auto snap = nlohmann::json::parse(w.snapshot());
  // On a non-const value, operator[] adds a null for a missing key, so this holds for an absent
  // section as well as for one written as null.
  EXPECT_TRUE(snap["gui"].is_null());
}

}  // namespace
}  // namespace flick::testing
