#include "platform/ui/ui_back_key.h"

#include "platform/runtime/engine.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

void UIBackKey::update() {
  auto* events = engine().service<UIEventSystem>();
  // Only a control the player could tap takes the key; a hidden one leaves it to others.
  if (!events || !UIEventSystem::hittable_control(&game_object())) return;
  if (!engine().input().take_back_key()) return;
  events->click(game_object());
}

FLICK_COMPONENT(UIBackKey)

}  // namespace flick
