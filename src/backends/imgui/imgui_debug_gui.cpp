#include "backends/imgui/imgui_debug_gui.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <filesystem>
#include <string>

#include "platform/runtime/engine.h"
#include "platform/ui/overlay_layer.h"

namespace flick {

namespace {

constexpr ImGuiWindowFlags kRectFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

const char* const kOverlayFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

}  // namespace

ImGuiDebugGui::ImGuiDebugGui(Engine& engine, bool gles, DebugGui* recorder)
    : engine_(engine), recorder_(recorder), gles_(gles) {}

// Dear ImGui starts with the first button or label drawn, so a game that draws none pays
// nothing for it at start-up.
bool ImGuiDebugGui::start() {
  // One attempt is made per object: after a failure this keeps returning false without trying
  // again.
  if (started_) return ok_;
  started_ = true;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Null names stop ImGui from writing its settings and log files into the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing. Without the font
  // file, ImGui falls back to its built-in font.
  if (std::filesystem::is_regular_file(kOverlayFont, ec)) io.Fonts->AddFontFromFileTTF(kOverlayFont, 26.0f);
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.FrameRounding = 6;
  // With no padding or border, a button of the rectangle's size fills its window exactly.
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.Colors[ImGuiCol_Button] = ImVec4(0.12f, 0.14f, 0.2f, 0.85f);
  style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.2f, 0.3f, 0.5f, 0.9f);
  style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.3f, 0.45f, 0.75f, 1.0f);
  ok_ = ImGui_ImplOpenGL3_Init(gles_ ? "#version 300 es" : "#version 330 core");
  if (!ok_) {
    // The context is released here because the destructor returns early when ok_ is false.
    ImGui::DestroyContext();
    engine_.log().error("debug overlay: cannot start Dear ImGui's renderer; its buttons are not drawn");
  }
  return ok_;
}

ImGuiDebugGui::~ImGuiDebugGui() {
  if (!ok_) return;
  if (in_frame_) ImGui::EndFrame();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

void ImGuiDebugGui::begin_overlay() {
  in_overlay_ = true;
  next_id_ = 0;
  if (ok_) new_frame();
}

void ImGuiDebugGui::new_frame() {
  ImGuiIO& io = ImGui::GetIO();
  Vec2 screen = engine_.screen_size();
  io.DisplaySize = ImVec2(screen.x, screen.y);
  io.DisplayFramebufferScale = ImVec2(scale_, scale_);
  // ImGui requires a time step above zero, so a paused or zero-length frame counts as 0.1 ms.
  io.DeltaTime = static_cast<float>(std::max(engine_.unscaled_delta_time(), 1e-4));
  // The game's pointer, with the origin moved to the top-left corner as the overlay counts.
  // Drawn above every modal overlay, it reads the pointer as it came in.
  const PointerState& p = input_above_overlays(engine_).pointer();
  // On a screen 1280 high, a pointer at y 1200 from the bottom becomes y 80 from the top.
  io.MousePos = ImVec2(p.position.x, screen.y - p.position.y);
  // The overlay reads the button once per frame: a press and release within one frame is held
  // for that frame and let go in the next, so the click is not lost.
  bool down = p.held;
  if (release_pending_) {
    down = false;
    release_pending_ = false;
  } else if (p.went_down && !p.held) {
    down = true;
    release_pending_ = true;
  }
  io.MouseDown[0] = down;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  in_frame_ = true;
}

bool ImGuiDebugGui::button(GuiRect rect, std::string_view label) {
  // The recorder is asked first, before any early return, so items are recorded and scripted
  // presses work even when ImGui is not running.
  bool recorded = recorder_ && recorder_->button(rect, label);
  if (in_overlay_ && !started_ && start()) new_frame();
  if (!in_frame_) return recorded;
  // The number follows drawing order and restarts each frame. ImGui matches a press to its release
  // by this identity, so a button must keep its place in the order between the two frames.
  std::string id = "##gui" + std::to_string(next_id_++);
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
  ImGui::Begin(id.c_str(), nullptr, kRectFlags);
  std::string text(label);
  ImGui::PushID(next_id_);
  bool pressed = ImGui::Button(text.c_str(), ImVec2(rect.width, rect.height));
  ImGui::PopID();
  ImGui::End();
  return pressed || recorded;
}

void ImGuiDebugGui::label(GuiRect rect, std::string_view text) {
  if (recorder_) recorder_->label(rect, text);
  if (in_overlay_ && !started_ && start()) new_frame();
  if (!in_frame_) return;
  std::string id = "##gui" + std::to_string(next_id_++);
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
  // Without inputs, a label lying over a button does not take the pointer from it.
  ImGui::Begin(id.c_str(), nullptr, kRectFlags | ImGuiWindowFlags_NoInputs);
  ImGui::PushTextWrapPos(rect.width);
  std::string s(text);
  // The text is passed unformatted, so a percent sign in it is printed as it is.
  ImGui::TextUnformatted(s.c_str());
  ImGui::PopTextWrapPos();
  ImGui::End();
}

void ImGuiDebugGui::end_overlay() {
  in_overlay_ = false;
  if (!in_frame_) return;
  // Render also ends the ImGui frame, so in_frame_ is cleared right after it.
  ImGui::Render();
  in_frame_ = false;
  has_frame_ = true;
  if (drawing_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiDebugGui::render_last() {
  // The draw data lasts until the next NewFrame, hence the test that no frame is open.
  if (has_frame_ && !in_frame_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace flick
