// focus_lost_message.h — calls an operation by name on a target object when the window loses
// the focus (another window takes it, or it is minimised; on a phone, the app goes to the
// background). A match uses it to pause while the player is away.
//
// It acts only while its object is active: placed on a control that is shown in one state of a
// screen (the pause button, shown while the match is in play), it sends only in that state. An
// object that becomes active while the window is already without focus sends once as well, so a
// screen that reaches that state while the player is away is told so. The operation must exist:
// a target without it is one error line and the game goes on; with no target set, the
// component's own object is the target.
#pragma once

#include <string>

#include "platform/core/ref.h"
#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class FocusLostMessage : public Component {
 public:
  Ref<GameObject> target;    // receiver; absent: this object
  std::string functionName;  // the operation called; empty: nothing is sent

  static void describe(Describe<FocusLostMessage>& d);

 protected:
  void became_active() override;
  void update() override;

 private:
  void send();

  bool pending_ = false;  // became active while the window had no focus
};

}  // namespace flick
