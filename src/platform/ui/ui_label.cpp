/*
 * Registers the label component and describes its text and drawing fields by name, after the
 * layout fields it shares with other widgets.
 */
#include "platform/ui/ui_label.h"

namespace flick {

void UILabel::describe(Describe<UILabel>& d) {
  describe_layout(d);
  d.field("text", &UILabel::text_)
      .field("font", &UILabel::font_)
      .field("color", &UILabel::color_)
      .field("font_size", &UILabel::font_size_)
      .field("alignment", &UILabel::alignment_)
      .field("overflow", &UILabel::overflow_);
}

FLICK_COMPONENT(UILabel)

}  // namespace flick
