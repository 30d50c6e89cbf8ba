/*
 * Turns a time scope into fixed text; a value outside the enum also reads as "all-time".
 */
#include "platform/net/play_services.h"

namespace flick {

const char* play_time_scope_name(PlayTimeScope scope) {
  switch (scope) {
    case PlayTimeScope::kDaily:
      return "daily";
    case PlayTimeScope::kWeekly:
      return "weekly";
    case PlayTimeScope::kAllTime:
      return "all-time";
  }
  return "all-time";
}

}  // namespace flick
