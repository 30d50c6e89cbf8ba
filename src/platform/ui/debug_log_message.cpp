/*
 * Logs the text with the sender's path, or "(none)" without a sender.
 */
#include "platform/ui/debug_log_message.h"

namespace flick {

void DebugLogMessage::log_sender(GameObject* sender) {
  debug_log(text + " " + (sender ? sender->path() : std::string("(none)")));
}

FLICK_COMPONENT(DebugLogMessage)

}  // namespace flick
