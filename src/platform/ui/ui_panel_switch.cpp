#include "platform/ui/ui_panel_switch.h"

#include <string>

namespace flick {

void UIPanelSwitch::show_panel(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= panels.size()) {
    report_error("no panel " + std::to_string(index) + " (it has " + std::to_string(panels.size()) + ")");
    return;
  }
  // Hide first, so that a control the new panel puts under the pointer is the one hovered.
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (panels[i] && i != static_cast<std::size_t>(index)) panels[i]->set_active(false);
  if (panels[index]) panels[index]->set_active(true);
}

void UIPanelSwitch::hide_panels() {
  for (auto& p : panels)
    if (p) p->set_active(false);
}

FLICK_COMPONENT(UIPanelSwitch)

}  // namespace flick
