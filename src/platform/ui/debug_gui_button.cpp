/*
 * Drawing and press detection are one call to the debug GUI, so the message goes out during
 * overlay drawing; without a GUI nothing is drawn or sent.
 */
#include "platform/ui/debug_gui_button.h"

#include "platform/runtime/debug_gui.h"
#include "platform/runtime/engine.h"

namespace flick {

void DebugGuiButton::draw_overlay() {
  DebugGui* gui = engine().debug_gui();
  if (!gui || !gui->button({position.x, position.y, size.x, size.y}, label)) return;
  if (functionName.empty()) return;
  GameObject* receiver = target ? target.get() : &game_object();
  receiver->send_message(functionName, Ref<GameObject>(&game_object()), Receiver::kRequired);
}

FLICK_COMPONENT(DebugGuiButton)

}  // namespace flick
