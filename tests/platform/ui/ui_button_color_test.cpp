/*
 * Checks how a button's look follows its state, then walks the shipped scene files for buttons
 * that have no such look. The fixture tests send one pointer action, run one frame so that the
 * event system can pass it on, and read the sprite's colour back. The state colours are mixed into
 * the sprite's own colour, and alpha is left to whoever fades the sprite. The walk reads the
 * scenes as plain JSON and needs no world.
 */
#include "platform/ui/ui_button_color.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ui/ui_event_system.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// On the 720 by 1280 screen "Play" is centred at (360, 640) and covers x 260 to 460 and y 590 to
// 690, so kOff is clear of it. "Other" is offset by 400 and is therefore touched at (360, 1040).
constexpr Vec2 kOn{360, 640};
constexpr Vec2 kOff{10, 10};

class ButtonColor : public ::testing::Test {
 protected:
  void SetUp() override {
    w.add_scene("S", R"({"objects": [
      {"name": "Play", "components": [{"type": "UISprite", "size": [200, 100], "color": [0.2, 0.6, 0.4, 0.5]},
        {"type": "UIControl"}, {"type": "UIButtonColor"}]},
      {"name": "Other", "components": [{"type": "UISprite", "size": [100, 100], "offset": [0, 400],
        "color": "#808080"}, {"type": "UIControl"},
        {"type": "UIButtonColor", "target": "Tinted", "hover": [1, 0, 0, 1], "pressed": [0, 0, 1, 0.5]}]},
      {"name": "Tinted", "components": [{"type": "UISprite", "size": [10, 10], "offset": [300, 0],
        "color": [0, 1, 0, 1]}]}
    ]})");
    w.load("S");
    w.wait_for_controls();
    play = w.engine().find("Play");
  }
  Color color(const char* path) {
    GameObject* o = std::string(path) == "Play" ? play : w.engine().find(path);
    return o->get_component<UISprite>()->color();
  }
  void step(void (Input::*what)(Vec2), Vec2 p) {
    (w.engine().input().*what)(p);
    w.run_frames(1);
  }

  TestWorld w;
  UIEventSystem& events = w.add_service(std::make_unique<UIEventSystem>(w.engine()));
  GameObject* play = nullptr;  // kept: a hidden object is not found by path
};

// The tolerance takes up float rounding and is still far below one step of an 8-bit channel, about
// 0.004.
void expect_color(Color c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-4);
  EXPECT_NEAR(c.g, g, 1e-4);
  EXPECT_NEAR(c.b, b, 1e-4);
  EXPECT_NEAR(c.a, a, 1e-4);
}

TEST_F(ButtonColor, HoverBrightensPressDarkensAndLeavingPutsTheOwnColourBackWithTheFadersAlpha) {
  step(&Input::pointer_move, kOn);
  // Hover goes 18% of the way from the own colour to white: red 0.2 becomes 0.2 + 0.8 * 0.18 =
  // 0.344. The press below multiplies the own colour by 0.7, so red is 0.14; had it started from
  // the hover colour it would be 0.24.
  expect_color(color("Play"), 0.2f + 0.8f * 0.18f, 0.6f + 0.4f * 0.18f, 0.4f + 0.6f * 0.18f, 0.5f);
  step(&Input::pointer_down, kOn);
  expect_color(color("Play"), 0.14f, 0.42f, 0.28f, 0.5f);
  // A fader changes the alpha while the button is held; the states keep it.
  play->get_component<UISprite>()->set_alpha(0.25f);
  step(&Input::pointer_move, kOff);
  expect_color(color("Play"), 0.2f, 0.6f, 0.4f, 0.25f);
  step(&Input::pointer_move, kOn);
  EXPECT_EQ(play->get_component<UIButtonColor>()->state(), UIButtonColor::State::kPressed)
      << "held down and back over it";
  step(&Input::pointer_up, kOn);
  EXPECT_EQ(play->get_component<UIButtonColor>()->state(), UIButtonColor::State::kHover);

  // Hidden while highlighted, it comes back in its own colour under a pointer that has left.
  play->set_active(false);
  // Read before any frame has run: hiding puts the own colour back at once, so no highlight is
  // kept in the hidden sprite.
  expect_color(color("Play"), 0.2f, 0.6f, 0.4f, 0.25f);
  step(&Input::pointer_move, kOff);
  play->set_active(true);
  w.run_frames(1);
  expect_color(color("Play"), 0.2f, 0.6f, 0.4f, 0.25f);
}

TEST_F(ButtonColor, ATargetSpriteTakesAuthoredColoursAndTouchShowsOnlyThePress) {
  step(&Input::pointer_move, {360, 1040});
  expect_color(color("Tinted"), 1, 0, 0, 1);
  expect_color(color("Other"), 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
  step(&Input::pointer_down, {360, 1040});
  // The fourth number of a state colour is a mixing weight, not an alpha. Half of blue over the
  // sprite's own green gives (0, 0.5, 0.5) and leaves its alpha at 1. The red of the hover has no
  // part in it.
  expect_color(color("Tinted"), 0, 0.5f, 0.5f, 1);
  step(&Input::pointer_up, {360, 1040});

  // Under touch nothing is highlighted once the finger lifts: no hover look is left behind.
  events.set_scheme(InputScheme::kTouch);
  step(&Input::pointer_move, kOff);
  step(&Input::pointer_move, {360, 1040});
  expect_color(color("Tinted"), 0, 1, 0, 1);
  step(&Input::pointer_down, {360, 1040});
  expect_color(color("Tinted"), 0, 0.5f, 0.5f, 1);
  step(&Input::pointer_up, {360, 1040});
  expect_color(color("Tinted"), 0, 1, 0, 1);
}

// Every control with a sprite in the shipped scenes shows its states: a button left without them
// looks dead under the finger.
void collect_buttons(const nlohmann::json& o, const std::string& path, int& buttons, std::vector<std::string>& plain) {
  // The flags belong to this object alone, so a control whose sprite sits on a child is not
  // counted as a button here.
  bool control = false, sprite = false, states = false;
  for (const auto& c : o.value("components", nlohmann::json::array())) {
    std::string type = c.value("type", "");
    control |= type == "UIControl";
    sprite |= type == "UISprite";
    states |= type == "UIButtonColor";
  }
  std::string here = path + o.value("name", "");
  if (control && sprite) ++buttons;
  if (control && sprite && !states) plain.push_back(here);
  for (const auto& child : o.value("children", nlohmann::json::array()))
    collect_buttons(child, here + "/", buttons, plain);
}

TEST(ShippedButtons, EveryControlWithASpriteShowsHoverAndPress) {
  std::vector<std::string> plain;
  int buttons = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FLICK_ASSETS_DIR "/scenes")) {
    std::ifstream in(entry.path());
    nlohmann::json scene = nlohmann::json::parse(in);
    for (const auto& o : scene["objects"]) collect_buttons(o, entry.path().filename().string() + ": ", buttons, plain);
  }
  // Without a minimum, a walk that found no buttons would leave the list below empty and pass.
  EXPECT_GT(buttons, 20) << "the match's, the lobby's and the consent screens' buttons were found";
  EXPECT_EQ(plain, std::vector<std::string>{});
}

}  // namespace
}  // namespace flick::testing
