/*
 * Maps names to members, including those inherited from UIButtonBinding, adds what
 * describe_events() contributes and registers the type; mStarted alone goes through internal().
 */
#include "ui/UIButtonMessageInt.h"

namespace flick {

void UIButtonMessageInt::describe(Describe<UIButtonMessageInt>& d) {
  d.field("num", &UIButtonMessageInt::num)
      .field("target", &UIButtonMessageInt::target)
      .field("functionName", &UIButtonMessageInt::functionName)
      .field("trigger", &UIButtonMessageInt::trigger)
      .field("includeChildren", &UIButtonMessageInt::includeChildren)
      .internal("mStarted", &UIButtonMessageInt::started_);
  describe_events(d);
}

FLICK_COMPONENT(UIButtonMessageInt)

}  // namespace flick
