// Services reach the engine one way (provide<T>) and are found one way (service<T>); a service
// that takes part in the frame joins it through the same call.
#include <gtest/gtest.h>

#include "platform/runtime/debug_gui.h"
#include "platform/runtime/frame_service.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// A debug GUI that also takes part in the frame, like the recording and drawn overlays.
class CountingGui : public DebugGui, public FrameService {
 public:
  int overlays = 0;
  bool button(GuiRect, std::string_view) override { return false; }
  void label(GuiRect, std::string_view) override {}
  void begin_overlay() override { ++overlays; }
};

TEST(Services, AFrameServiceRunsWhileItFillsATypeAndOnlyOnce) {
  TestWorld w;
  Engine& e = w.engine();
  CountingGui recorder, drawn;
  e.provide<DebugGui>(&recorder);
  e.provide<CountingGui>(&recorder);  // the same object under a second type runs once per frame
  EXPECT_EQ(e.debug_gui(), &recorder);
  w.run_frames(1);
  EXPECT_EQ(recorder.overlays, 1);

  e.provide<DebugGui>(&drawn);  // replaced as the debug GUI, still held as CountingGui
  w.run_frames(1);
  EXPECT_EQ(recorder.overlays, 2);
  EXPECT_EQ(drawn.overlays, 1);

  e.provide<CountingGui>(nullptr);  // no type holds the recorder now: it leaves the frame
  e.provide<DebugGui>(nullptr);
  w.run_frames(1);
  EXPECT_EQ(recorder.overlays, 2);
  EXPECT_EQ(drawn.overlays, 1);
  EXPECT_EQ(e.debug_gui(), nullptr);
  EXPECT_EQ(e.service<CountingGui>(), nullptr);
}

TEST(Services, AMissingServiceIsOneErrorLineAndTheRunGoesOn) {
  TestWorld w;
  EXPECT_EQ(w.engine().require<DebugGui>("Panel", "debug GUI"), nullptr);
  EXPECT_EQ(w.engine().require<DebugGui>("Other", "debug GUI"), nullptr);
  EXPECT_EQ(w.log(), std::vector<std::string>{"error: Panel: this run has no debug GUI"});
  CountingGui gui;
  w.engine().provide<DebugGui>(&gui);
  EXPECT_EQ(w.engine().require<DebugGui>("Panel", "debug GUI"), &gui);
  w.run_frames(1);
  EXPECT_EQ(w.log().size(), 1u);
}

}  // namespace
}  // namespace flick::testing
