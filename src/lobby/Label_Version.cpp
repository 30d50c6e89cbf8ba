/*
 * Fills the label once at start-up from the VERSION preference, so a later change to that
 * preference is not shown.
 */
#include "lobby/Label_Version.h"

#include "platform/ui/ui_label.h"

namespace flick {

void Label_Version::start() {
  if (!Label_This_Version) return report_error("Label_This_Version is not set");
  Label_This_Version->set_text("V " + engine().prefs().get_string("VERSION", ""));
}

void Label_Version::describe(Describe<Label_Version>& d) {
  d.field("Label_This_Version", &Label_Version::Label_This_Version);
}

FLICK_COMPONENT(Label_Version)

}  // namespace flick
