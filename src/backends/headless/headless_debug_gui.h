// headless_debug_gui.h — the debug overlay of headless runs: nothing is drawn, but every button
// and label drawn in the last frame is recorded (the snapshot's "gui" section), and a button can
// be pressed by its label, as the `gui LABEL` input verb does.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/debug_gui.h"
#include "platform/runtime/frame_service.h"

namespace flick {

class Engine;

class HeadlessDebugGui : public DebugGui, public FrameService {
 public:
  struct Item {
    bool is_button = false;
    GuiRect rect;
    std::string text;
    bool pressed = false;  // a button that reported a press this frame
  };

  // Adds the "gui" snapshot section to `engine`. The run's composition provides it as the engine's
  // DebugGui and as HeadlessDebugGui (app/service_list.h).
  explicit HeadlessDebugGui(Engine& engine);
  ~HeadlessDebugGui() override;
  HeadlessDebugGui(const HeadlessDebugGui&) = delete;
  HeadlessDebugGui& operator=(const HeadlessDebugGui&) = delete;

  bool button(GuiRect rect, std::string_view label) override;
  void label(GuiRect rect, std::string_view text) override;
  void begin_overlay() override;
  void end_overlay() override;

  // Presses, in the next frame it is drawn, the first button drawn with exactly this label.
  // Each call presses one button once.
  void press(std::string label);
  // What was drawn in the last finished frame, in drawing order.
  const std::vector<Item>& last_frame() const;
  // Presses asked for and not yet delivered.
  const std::vector<std::string>& pending_presses() const;

 private:
  struct State;
  Engine& engine_;
  std::shared_ptr<State> state_;  // shared with the snapshot section, which may outlive this
};

}  // namespace flick
