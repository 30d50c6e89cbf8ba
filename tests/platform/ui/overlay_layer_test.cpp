// Modal overlays over a running match: while one is up, neither the ball nor the controls under
// it see the pointer or the back key; the overlay's own controls are clicked by path.
#include "platform/ui/overlay_layer.h"

#include <gtest/gtest.h>

#include "app/input_script.h"
#include "backends/headless/headless_debug_gui.h"
#include "match/match_fixture.h"
#include "platform/ui/ui_event_system.h"

namespace flick::testing {

// Notes what its object hears: control events, and with `reads` "engine" the pointer and back
// key as the engine's Input gives them to a component that reads them itself, with "incoming"
// the back key as it came in (what an overlay's owner reads).
class OverlayProbe : public Component {
 public:
  std::string reads;
  static std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
  }
  void OnPress(int pressed) { note("press " + std::to_string(pressed)); }
  void OnClick() { note("click"); }
  void update() override {
    const Input& in = engine().input();
    if (reads == "engine") {
      if (in.pointer_went_down()) note("down");
      if (in.pointer_came_up()) note("up");
      if (in.back_key_went_down()) note("back");
    }
    if (reads == "incoming" && input_above_overlays(engine()).back_key_went_down()) note("back as it came in");
  }
  static void describe(Describe<OverlayProbe>& d) {
    d.field("reads", &OverlayProbe::reads);
    d.message("OnPress", &OverlayProbe::OnPress).message("OnClick", &OverlayProbe::OnClick);
  }

 private:
  void note(const std::string& what) { journal().push_back(game_object().name() + "." + what); }
};
FLICK_COMPONENT(OverlayProbe)

namespace {

using Lines = std::vector<std::string>;

// The match with a control that covers the whole screen (as the game's panels do) and an
// overlay, "Ad", with its close button.
std::string overlay_match_scene() {
  std::string scene = kMatchScene;
  scene.insert(scene.rfind("\n]}"), R"(,
  {"name": "Under", "components": [{"type": "UISprite", "size": [720, 1280]}, {"type": "UIControl"},
                                   {"type": "OverlayProbe", "reads": "engine"}]},
  {"name": "Ad", "components": [{"type": "OverlayProbe", "reads": "incoming"}], "children": [
    {"name": "Close", "components": [{"type": "UISprite", "size": [100, 100], "offset": [250, 500], "depth": 5},
                                     {"type": "UIControl"}, {"type": "OverlayProbe"}]}]})");
  return scene;
}

class Overlays : public MatchTest {
 protected:
  Overlays() {
    w.add_scene("OverlayMatch", overlay_match_scene());
    // The UI services of a headless run, in the run's order (app/service_list.h).
    layer = &w.add_service(std::make_unique<OverlayLayer>(engine()));
    w.add_service(std::make_unique<UIEventSystem>(engine()));
    w.add_service<DebugGui, HeadlessDebugGui>(std::make_unique<HeadlessDebugGui>(engine()));
  }
  void SetUp() override {
    ASSERT_NE(layer, nullptr);
    w.load("OverlayMatch");
    run(3.55);
    ASSERT_NE(ball(), nullptr);
    ASSERT_TRUE(ball()->ready());
    OverlayProbe::journal().clear();
  }
  Component& owner() { return *object("Ad")->get_component<OverlayProbe>(); }
  void open() { layer->push(owner(), *object("Ad")); }
  // Runs `seconds` of 60 Hz frames with an input script whose times count from now.
  void play(const std::string& script_text, double seconds) {
    double from = engine().unscaled_time();
    std::string shifted;
    std::istringstream lines(script_text);
    for (std::string line; std::getline(lines, line);) {
      std::size_t space = line.find(' ');
      shifted += std::to_string(from + std::stod(line.substr(0, space))) + line.substr(space) + "\n";
    }
    std::string error;
    script.clear();
    ASSERT_TRUE(parse_input_script("overlay.input", shifted, script, &error)) << error;
    ScriptPlayer player(engine(), script);
    while (engine().unscaled_time() + 1e-9 < from + seconds) {
      player.begin_frame(engine().frame_start_micros());
      engine().run_frame(kFrame);
    }
  }
  // What was noted since the last call.
  Lines heard() {
    Lines lines = OverlayProbe::journal();
    OverlayProbe::journal().clear();
    return lines;
  }

  OverlayLayer* layer = nullptr;
  std::vector<ScriptEvent> script;
};

TEST_F(Overlays, NothingUnderAnOverlaySeesASwipeOrTheBackKeyAndItsOwnControlIsClickable) {
  open();
  EXPECT_TRUE(layer->up());
  EXPECT_TRUE(layer->is_up(owner()));
  std::size_t log_size = w.log().size();
  play("0 down 300 200\n0.05 move 350 350\n0.1 up 400 500\n0.2 key back\n", 0.3);
  // No flick spent, no dy logged; neither the covered control nor a component reading the
  // input itself heard anything. The overlay's owner still reads the back key as it came in.
  EXPECT_EQ(Game::remain_hit, 2);
  EXPECT_EQ(w.log().size(), log_size) << w.log().back();
  EXPECT_EQ(heard(), (Lines{"Ad.back as it came in"}));

  play("0 click Ad/Close\n", 0.1);
  EXPECT_EQ(heard(), (Lines{"Close.press 1", "Close.press 0", "Close.click"}));
  EXPECT_EQ(trace.count("ui_click Ad/Close"), 1);

  // Closed: the same swipe flicks the ball, and the control under it hears the pointer again.
  layer->pop(owner());
  EXPECT_FALSE(layer->up());
  play("0 down 300 200\n0.1 up 400 500\n", 0.2);
  EXPECT_EQ(Game::remain_hit, 1);
  EXPECT_TRUE(w.logged("300"));
  EXPECT_EQ(heard(), (Lines{"Under.press 1", "Under.down", "Under.press 0", "Under.click", "Under.up"}));
}

TEST_F(Overlays, APressTheOverlayTookStaysTakenAfterItClosesAndAGoneOwnerTakesItsOverlayDown) {
  // A press made on the overlay and released after it closed is no swipe under it.
  open();
  play("0 down 300 200\n", 0.05);
  layer->pop(owner());
  play("0 up 400 500\n", 0.05);
  EXPECT_EQ(Game::remain_hit, 2);
  EXPECT_EQ(heard(), Lines{});

  // A control that the pointer is down on when an overlay comes up is let go, and clicks nothing.
  play("0 down 360 640\n", 0.05);
  EXPECT_EQ(heard(), (Lines{"Under.press 1", "Under.down"}));
  open();
  play("0 up 360 640\n", 0.05);
  EXPECT_EQ(heard(), (Lines{"Under.press 0"}));

  // The owner is destroyed without closing its overlay: the overlay goes with it.
  engine().destroy(&owner());
  play("", 0.05);
  EXPECT_FALSE(layer->up());
  play("0 key back\n", 0.05);
  EXPECT_EQ(heard(), (Lines{"Under.back"}));
}

}  // namespace
}  // namespace flick::testing
