// desktop_window.cpp — the desktop's window platform (window_presenter.h): the debug overlay drawn
// with Dear ImGui over the recorder; nothing else differs from a plain SDL window.
#include "app/service_list.h"
#include "app/window/window_presenter.h"
#include "backends/imgui/imgui_debug_gui.h"
#include "platform/runtime/engine.h"

namespace flick {

namespace {

class DesktopWindow final : public WindowPlatform {
 public:
  bool add_overlay(Engine& engine, ServiceList& list, bool gles) override {
    overlay_ = &list.add<DebugGui>(ServicePlace::kDebugOverlay,
                                   std::make_unique<ImGuiDebugGui>(engine, gles, engine.debug_gui()));
    return true;
  }
  void set_overlay_scale(float scale) override {
    if (overlay_) overlay_->set_scale(scale);
  }
  void set_overlay_drawing(bool on) override {
    if (overlay_) overlay_->set_drawing(on);
  }
  void render_overlay() override {
    if (overlay_) overlay_->render_last();
  }

 private:
  ImGuiDebugGui* overlay_ = nullptr;  // owned by the run's service list
};

}  // namespace

std::unique_ptr<WindowPlatform> make_window_platform() { return std::make_unique<DesktopWindow>(); }

}  // namespace flick
