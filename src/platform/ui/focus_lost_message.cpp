/*
 * Sends a message when focus goes, on either of two signals: the input's own loss event, or a flag
 * set on activation while the window was already without focus.
 */
#include "platform/ui/focus_lost_message.h"

#include "platform/runtime/engine.h"

namespace flick {

void FocusLostMessage::describe(Describe<FocusLostMessage>& d) {
  d.field("target", &FocusLostMessage::target)
      .field("functionName", &FocusLostMessage::functionName)
      .internal("pending", &FocusLostMessage::pending_);
}

void FocusLostMessage::became_active() { pending_ = !engine().input().has_focus(); }

void FocusLostMessage::update() {
  const Input& input = engine().input();
  // Focus that returned between activation and this update cancels the pending send.
  bool lost = input.focus_lost() || (pending_ && !input.has_focus());
  // Cleared whatever the outcome, so one activation counts for one update.
  pending_ = false;
  if (lost) send();
}

void FocusLostMessage::send() {
  if (functionName.empty()) return;
  GameObject* receiver = target ? target.get() : &game_object();
  receiver->send_message(functionName, {}, Receiver::kRequired);
}

FLICK_COMPONENT(FocusLostMessage)

}  // namespace flick
