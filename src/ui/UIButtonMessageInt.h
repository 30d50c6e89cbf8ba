// UIButtonMessageInt.h — a control's binding that calls an operation by name with a fixed
// integer, so several buttons can share one operation ("select skin" with 0, 1, 2 ...) instead
// of needing an operation each. Which UI event sends it is chosen per control (`trigger`); the
// events and the sending are the toolkit's bindings' own (platform/ui/ui_button_binding.h).
//
// The message needs no receiver: a target without the operation is skipped silently. With no
// target set, the control's own object becomes the target at the first send and stays so.
#pragma once

#include "platform/ui/ui_button_binding.h"

namespace flick {

class UIButtonMessageInt : public UIButtonBinding {
 public:
  UIButtonMessageInt() : UIButtonBinding(Receiver::kNotRequired) {}

  int num = 0;  // the argument of every message sent

  static void describe(Describe<UIButtonMessageInt>& d);

 protected:
  MessageArg argument() override { return num; }
};

}  // namespace flick
