// debug_log_message.h — writes an authored line to the debug log when it receives "Log", so a
// scene can show in the log that a button or an event reached it. "LogNumber" writes the line
// followed by a space and the message's integer; "LogSender" the line, a space and the path of
// the scene object the message names (a button's sending control).
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class DebugLogMessage : public Component {
 public:
  std::string text;

  void log() { debug_log(text); }
  void log_number(int number) { debug_log(text + " " + std::to_string(number)); }
  void log_sender(GameObject* sender);

  static void describe(Describe<DebugLogMessage>& d) {
    d.field("text", &DebugLogMessage::text);
    d.message("Log", &DebugLogMessage::log)
        .message("LogNumber", &DebugLogMessage::log_number)
        .message("LogSender", &DebugLogMessage::log_sender);
  }
};

}  // namespace flick
