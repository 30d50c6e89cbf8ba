// ui_back_key.h — lets the back key (Escape on a desktop, the system back button on a phone)
// stand for a control: in a frame where the key goes down while the control can be hit (its
// object active, its widget shown, no modal overlay holding the input), the control is clicked
// as the pointer would click it, so the buttons' own bindings do the work.
//
// The key is consumed by the first control that takes it: one press clicks at most one control,
// even when the click shows another one that carries this component in the same frame (the pause
// button opens the panel of the resume button). A control that cannot be hit leaves the key to
// later readers.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class UIBackKey : public Component {
 public:
  static void describe(Describe<UIBackKey>&) {}

 protected:
  void update() override;
};

}  // namespace flick
