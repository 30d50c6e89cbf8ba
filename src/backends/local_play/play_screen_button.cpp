/*
 * A click climbs from the button's own object through its parents and hands `action` to the first
 * PlayScreens it meets; with none above, nothing happens.
 */
#include "backends/local_play/play_screen_button.h"

#include "backends/local_play/play_screens.h"
#include "platform/runtime/engine.h"

namespace flick {

void PlayScreenButton::on_click() {
  for (GameObject* o = &game_object(); o; o = o->parent())
    if (auto* screens = o->get_component<PlayScreens>()) return screens->pressed(action);
}

void PlayScreenButton::describe(Describe<PlayScreenButton>& d) {
  d.internal("action", &PlayScreenButton::action).message("OnClick", &PlayScreenButton::on_click);
}

FLICK_COMPONENT(PlayScreenButton)

}  // namespace flick
