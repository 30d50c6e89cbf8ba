/*
 * Polls the event system each update and recolours the sprite only when the state changes. start()
 * records the sprite's colour, and show() mixes from that record, so one state's tint never builds
 * on another's.
 */
#include "platform/ui/ui_button_color.h"

#include "platform/runtime/engine.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

void UIButtonColor::describe(Describe<UIButtonColor>& d) {
  d.field("target", &UIButtonColor::target)
      .field("hover", &UIButtonColor::hover)
      .field("pressed", &UIButtonColor::pressed)
      .internal("normal", &UIButtonColor::normal_);
}

void UIButtonColor::start() {
  if (!target) target = game_object().get_component<UISprite>();
  if (target) normal_ = target->color();
  started_ = true;
}

void UIButtonColor::update() {
  auto* events = engine().service<UIEventSystem>();
  State now = State::kNormal;
  // The pressed look needs the highlight too: a held control that is not highlighted shows as
  // normal.
  if (events && events->is_highlighted(game_object()))
    now = events->pressed_object() == &game_object() ? State::kPressed : State::kHover;
  if (now != state_) show(now);
}

void UIButtonColor::became_inactive() {
  // A button hidden while held shows its own colour when it comes back.
  if (started_ && state_ != State::kNormal) show(State::kNormal);
}

void UIButtonColor::show(State state) {
  state_ = state;
  UISprite* sprite = target.get();
  if (!sprite) return;
  Color mix = state == State::kHover ? hover : pressed;
  // White at 0.18 over a red of 0.5 gives 0.5 + 0.5 * 0.18 = 0.59; k of 0 gives back normal_
  // exactly.
  float k = state == State::kNormal ? 0 : clamp01(mix.a);
  Color c{normal_.r + (mix.r - normal_.r) * k, normal_.g + (mix.g - normal_.g) * k, normal_.b + (mix.b - normal_.b) * k,
          sprite->alpha()};
  sprite->set_color(c);
}

FLICK_COMPONENT(UIButtonColor)

}  // namespace flick
