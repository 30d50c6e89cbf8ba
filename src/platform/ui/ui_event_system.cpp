#include "platform/ui/ui_event_system.h"

#include <algorithm>

#include "platform/runtime/engine.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_control.h"

namespace flick {

namespace {

// The object's place in the walk of the scene tree that drawing follows (each object before its
// children; siblings, and top-level objects, in their order): the positions of it and of each
// ancestor among their siblings, from the top level down.
void tree_place(const GameObject& object, const std::vector<GameObject*>& roots, std::vector<std::size_t>& out) {
  out.clear();
  for (const GameObject* o = &object; o; o = o->parent()) {
    const std::vector<GameObject*>& siblings = o->parent() ? o->parent()->children() : roots;
    out.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin()));
  }
  std::reverse(out.begin(), out.end());
}

}  // namespace

const char* input_scheme_name(InputScheme scheme) {
  switch (scheme) {
    case InputScheme::kMouse:
      return "mouse";
    case InputScheme::kTouch:
      return "touch";
    case InputScheme::kController:
      return "controller";
  }
  return "?";
}

UIEventSystem::UIEventSystem(Engine& engine) : engine_(engine) {
  // The controls that woke before this system was made.
  std::vector<const GameObject*> pending(engine_.roots().begin(), engine_.roots().end());
  while (!pending.empty()) {
    const GameObject* o = pending.back();
    pending.pop_back();
    for (UIControl* c : o->get_components<UIControl>()) add_control(*c);
    pending.insert(pending.end(), o->children().begin(), o->children().end());
  }
}

UIEventSystem::~UIEventSystem() = default;

void UIEventSystem::add_control(UIControl& control) {
  for (const Ref<UIControl>& c : controls_)
    if (c.get() == &control) return;
  controls_.emplace_back(&control);
  under_known_ = false;
}

UIControl* UIEventSystem::control_at(Vec2 point) const {
  // Only the topmost overlay's controls can be hit while it holds the pointer.
  const OverlayLayer* layer = engine_.service<OverlayLayer>();
  const GameObject* within = nullptr;
  if (layer && layer->taking()) {
    within = layer->top_root();
    if (!within) return nullptr;
  }
  std::erase_if(controls_, [](const Ref<UIControl>& c) { return !c; });
  // The highest depth wins; among equal depths the one later in the scene tree, drawn on top.
  UIControl* best = nullptr;
  std::vector<std::size_t> place, best_place;
  for (const Ref<UIControl>& ref : controls_) {
    UIControl* control = ref.get();
    if (!control->hittable() || !control->hit_rect().contains(point)) continue;
    const GameObject& object = control->game_object();
    if (object.get_component<UIControl>() != control) continue;  // an object is one control: its first
    if (within && &object != within && !object.is_descendant_of(*within)) continue;
    if (best && control->depth() < best->depth()) continue;
    if (best && control->depth() == best->depth()) {
      if (best_place.empty()) tree_place(best->game_object(), engine_.roots(), best_place);
      tree_place(object, engine_.roots(), place);
      if (place < best_place) continue;
      best_place.swap(place);
    } else {
      best_place.clear();
    }
    best = control;
  }
  return best;
}

const Input& UIEventSystem::input() const { return input_above_overlays(engine_); }

UIControl* UIEventSystem::hittable_control(GameObject* object) {
  if (!object || !object->alive()) return nullptr;
  auto* control = object->get_component<UIControl>();
  return control && control->hittable() ? control : nullptr;
}

GameObject* UIEventSystem::object_under_pointer() const {
  if (!under_known_) {
    UIControl* c = control_at(input().pointer_position());
    under_ = c ? &c->game_object() : nullptr;
    under_known_ = true;
  }
  return under_.get();
}

GameObject* UIEventSystem::highlighted_object() const {
  switch (scheme_) {
    case InputScheme::kMouse:
      return object_under_pointer();
    case InputScheme::kTouch:
      return input().pointer_held() ? object_under_pointer() : nullptr;
    case InputScheme::kController: {
      GameObject* s = selected_.get();
      return s && s->active() ? s : nullptr;
    }
  }
  return nullptr;
}

bool UIEventSystem::is_highlighted(const GameObject& object) const { return highlighted_object() == &object; }

void UIEventSystem::after_input() {
  OverlayLayer* layer = engine_.service<OverlayLayer>();
  if (layer) layer->take_input();
  // A control that an overlay now covers is no longer pressed.
  if (layer && pressed_ && !layer->reaches(*pressed_)) {
    Ref<GameObject> covered = pressed_;
    pressed_.reset();
    send(covered.get(), "OnPress", 0);
  }
  const PointerState& p = input().pointer();
  under_known_ = false;  // the pointer has moved, the overlay may have taken it
  Ref<GameObject> under = object_under_pointer();
  if (scheme_ != InputScheme::kController) {
    bool pointing = scheme_ == InputScheme::kMouse || p.held || p.went_down || p.came_up;
    set_hover(pointing ? under.get() : nullptr);
  }
  if (p.went_down) press(under.get());
  if (p.came_up) release(under.get());
  // A lifted finger hovers over nothing.
  if (scheme_ == InputScheme::kTouch && !p.held) set_hover(nullptr);
}

void UIEventSystem::set_scheme(InputScheme scheme) {
  if (scheme == scheme_) return;
  scheme_ = scheme;
  engine_.trace("ui_scheme", input_scheme_name(scheme));
  // Under the controller the selection stands for the hover; the pointer's hover ends.
  if (scheme == InputScheme::kController) set_hover(nullptr);
}

void UIEventSystem::set_hover(GameObject* object) {
  if (hovered_.get() == object) return;
  Ref<GameObject> before = hovered_;
  hovered_ = object;
  send(before.get(), "OnHover", 0);
  send(object, "OnHover", 1);
}

void UIEventSystem::press(GameObject* object) {
  // A control just put on the screen takes no press yet (ui_control.h): the tap lands on nothing.
  if (UIControl* control = hittable_control(object); control && !control->takes_press(engine_.frame_start_micros()))
    object = nullptr;
  pressed_ = object;
  send(object, "OnPress", 1);
  select(object);
}

void UIEventSystem::release(GameObject* object) {
  Ref<GameObject> pressed = pressed_;
  Ref<GameObject> under = object;  // handlers may destroy it
  pressed_.reset();
  if (!pressed) return;
  send(pressed.get(), "OnPress", 0);
  // A click needs the pointer to come up on the control it went down on.
  if (!under || pressed.get() != under.get() || !under->active()) return;
  engine_.trace("ui_click", under->path());
  send(under.get(), "OnClick");
  std::int64_t now = engine_.frame_start_micros();  // unscaled: a paused game still double-clicks
  if (under && last_click_.get() == under.get() && now - last_click_us_ <= kDoubleClickMicros) {
    last_click_.reset();
    engine_.trace("ui_double_click", under->path());
    send(under.get(), "OnDoubleClick");
  } else {
    last_click_ = under;
    last_click_us_ = now;
  }
}

void UIEventSystem::select(GameObject* object) {
  if (selected_.get() == object) return;
  Ref<GameObject> before = selected_;
  selected_ = object;
  if (before) {
    engine_.trace("ui_deselect", before->path());
    send(before.get(), "OnSelect", 0);
  }
  if (object) {
    engine_.trace("ui_select", object->path());
    send(object, "OnSelect", 1);
  }
}

void UIEventSystem::deselect(GameObject& object) {
  if (selected_.get() == &object) select(nullptr);
}

void UIEventSystem::click(GameObject& object) {
  if (!object.alive() || !object.active()) return;
  engine_.trace("ui_click", object.path());
  send(&object, "OnClick");
}

void UIEventSystem::control_shown(UIControl& control) {
  under_known_ = false;
  if (scheme_ == InputScheme::kController) return;
  GameObject& object = control.game_object();
  if (highlighted_object() != &object || hovered_.get() == &object) return;
  // The control's own components settle its highlight as they become active; only the control
  // it now covers is told that the hover left.
  Ref<GameObject> before = hovered_;
  hovered_ = &object;
  send(before.get(), "OnHover", 0);
}

void UIEventSystem::control_hidden(UIControl& control) {
  under_known_ = false;
  GameObject* object = &control.game_object();
  // A hidden control is sent nothing; it is simply no longer hovered, pressed or selected.
  if (hovered_.get() == object) hovered_.reset();
  if (pressed_.get() == object) pressed_.reset();
  if (selected_.get() == object) selected_.reset();
}

void UIEventSystem::send(GameObject* object, const char* message, int flag) const {
  if (object && object->alive()) object->send_message(message, flag);
}

void UIEventSystem::send(GameObject* object, const char* message) const {
  if (object && object->alive()) object->send_message(message);
}

}  // namespace flick
