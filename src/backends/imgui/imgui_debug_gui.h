// imgui_debug_gui.h — the debug overlay of windowed runs on Dear ImGui: the buttons and labels
// that components draw in screen rectangles (points from the top-left corner of the game's
// logical screen), drawn over the game with ImGui's OpenGL 3 renderer and pressed with the same
// pointer the game reads.
//
// A recorder (the headless debug GUI) may sit behind it: everything drawn is passed on as well,
// so the snapshot's "gui" section and the `gui LABEL` input verb work in windowed runs too.
#pragma once

#include "platform/core/math.h"
#include "platform/runtime/debug_gui.h"
#include "platform/runtime/frame_service.h"

namespace flick {

class Engine;

class ImGuiDebugGui : public DebugGui, public FrameService {
 public:
  // Needs a current GL context; `recorder` may be nullptr. The window module puts it in the run's
  // service list (app/service_list.h), which provides it as the engine's DebugGui, over the recorder.
  ImGuiDebugGui(Engine& engine, bool gles, DebugGui* recorder);
  ~ImGuiDebugGui() override;
  ImGuiDebugGui(const ImGuiDebugGui&) = delete;
  ImGuiDebugGui& operator=(const ImGuiDebugGui&) = delete;

  // False once Dear ImGui failed to start (it starts with the first button or label drawn).
  bool ok() const { return !started_ || ok_; }
  // The framebuffer holds the logical screen at `scale` pixels per logical pixel.
  void set_scale(float scale) { scale_ = scale; }
  // Whether each frame's overlay is drawn at its end (screenshot runs draw only the last).
  void set_drawing(bool on) { drawing_ = on; }
  // Draws the last finished frame's overlay into the bound framebuffer.
  void render_last();

  bool button(GuiRect rect, std::string_view label) override;
  void label(GuiRect rect, std::string_view text) override;
  void begin_overlay() override;
  void end_overlay() override;

 private:
  bool start();
  void new_frame();

  Engine& engine_;
  DebugGui* recorder_;
  bool gles_;
  bool started_ = false;
  bool ok_ = false;
  bool in_overlay_ = false;
  bool in_frame_ = false;
  bool drawing_ = true;
  bool has_frame_ = false;
  bool release_pending_ = false;
  float scale_ = 1;
  int next_id_ = 0;
};

}  // namespace flick
