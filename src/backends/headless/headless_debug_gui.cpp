/*
 * Records a frame's buttons and labels instead of drawing them, and reports a button as pressed
 * when a press for its label is waiting. A frame runs from begin_overlay, which empties the
 * record, through the button and label calls to end_overlay, which publishes it for last_frame and
 * the snapshot. Presses wait in a separate queue that carries over from frame to frame until a
 * button with that label is drawn.
 */
#include "backends/headless/headless_debug_gui.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/runtime/engine.h"

namespace flick {

struct HeadlessDebugGui::State {
  std::vector<Item> drawing;  // the frame being drawn
  std::vector<Item> last;     // the last finished frame
  std::vector<std::string> pending;
  std::vector<std::string> pressed_this_frame;  // one press per label and frame
};

namespace {

Json rect_json(const GuiRect& r) { return Json::array({r.x, r.y, r.width, r.height}); }

}  // namespace

HeadlessDebugGui::HeadlessDebugGui(Engine& engine) : engine_(engine), state_(std::make_shared<State>()) {
  // The section holds only a weak pointer, so it does not keep the state alive; once the state is
  // gone it writes null.
  std::weak_ptr<State> watch = state_;
  engine_.add_snapshot_section("gui", [watch](Json& out) {
    auto state = watch.lock();
    if (!state) {
      out = nullptr;
      return;
    }
    out = Json::object();
    Json& drawn = out["drawn"] = Json::array();
    for (const Item& item : state->last) {
      Json j = Json::object();
      j["kind"] = item.is_button ? "button" : "label";
      j["text"] = item.text;
      j["rect"] = rect_json(item.rect);
      if (item.is_button) j["pressed"] = item.pressed;
      drawn.push_back(std::move(j));
    }
    out["pending"] = state->pending;
  });
}

HeadlessDebugGui::~HeadlessDebugGui() = default;

bool HeadlessDebugGui::button(GuiRect rect, std::string_view label) {
  State& s = *state_;
  bool pressed = false;
  auto it = std::find(s.pending.begin(), s.pending.end(), label);
  // Two presses queued for "OK" take two frames: the first "OK" button drawn consumes one, and
  // another "OK" in the same frame is refused because the label is already in pressed_this_frame.
  if (it != s.pending.end() &&
      std::find(s.pressed_this_frame.begin(), s.pressed_this_frame.end(), label) == s.pressed_this_frame.end()) {
    s.pending.erase(it);
    s.pressed_this_frame.emplace_back(label);
    pressed = true;
    engine_.trace("gui_press", label);
  }
  s.drawing.push_back({true, rect, std::string(label), pressed});
  return pressed;
}

void HeadlessDebugGui::label(GuiRect rect, std::string_view text) {
  state_->drawing.push_back({false, rect, std::string(text), false});
}

void HeadlessDebugGui::begin_overlay() {
  state_->drawing.clear();
  state_->pressed_this_frame.clear();
}

void HeadlessDebugGui::end_overlay() {
  state_->last = std::move(state_->drawing);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  state_->drawing.clear();
}

void HeadlessDebugGui::press(std::string label) { state_->pending.push_back(std::move(label)); }

const std::vector<HeadlessDebugGui::Item>& HeadlessDebugGui::last_frame() const { return state_->last; }

const std::vector<std::string>& HeadlessDebugGui::pending_presses() const { return state_->pending; }

}  // namespace flick
