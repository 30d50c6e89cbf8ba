// UIButtonMessageInt.h — a control's binding that calls an operation by name with a fixed
// integer, so several buttons can share one operation ("select skin" with 0, 1, 2 ...) instead
// of needing an operation each. Which UI event sends it is chosen per control (`trigger`).
//
// The message needs no receiver: a target without the operation is skipped silently. With no
// target set, the control's own object becomes the target at the first send and stays so.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/registry.h"
#include "platform/ui/ui_trigger.h"

namespace flick {

class UIButtonMessageInt : public Component {
 public:
  using Trigger = UITrigger;

  int num = 0;               // the argument of every message sent
  Ref<GameObject> target;    // receiver; absent: this object, from the first send on
  std::string functionName;  // the operation called; empty: nothing is sent
  Trigger trigger = Trigger::OnClick;
  bool includeChildren = false;  // also every active object below the target

  // The UI toolkit's events on this control.
  void OnHover(int isOver);
  void OnPress(int isPressed);
  void OnSelect(int isSelected);
  void OnClick();
  void OnDoubleClick();

  static void describe(Describe<UIButtonMessageInt>& d);

 protected:
  void start() override { mStarted = true; }
  void became_active() override;

 private:
  void Send();

  bool mStarted = false;
};

}  // namespace flick
