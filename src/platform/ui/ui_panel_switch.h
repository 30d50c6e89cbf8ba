// ui_panel_switch.h — shows one of several panels and hides the others: "ShowPanel" with the
// panel's index (a button's integer), "HidePanels" to hide them all. Put it on an object that
// stays shown, since hidden objects receive no messages. An index outside the list is an error
// line and nothing changes.
#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class UIPanelSwitch : public Component {
 public:
  std::vector<Ref<GameObject>> panels;

  void show_panel(int index);
  void hide_panels();

  static void describe(Describe<UIPanelSwitch>& d) {
    d.field("panels", &UIPanelSwitch::panels);
    d.message("ShowPanel", &UIPanelSwitch::show_panel).message("HidePanels", &UIPanelSwitch::hide_panels);
  }
};

}  // namespace flick
