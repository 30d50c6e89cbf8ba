// debug_gui.h — the immediate-mode debug overlay: components draw buttons and labels in screen
// rectangles during the overlay phase (their draw_overlay call). A button returns true in the
// frame it is pressed.
#pragma once

#include <string_view>

namespace flick {

// A screen rectangle in points from the top-left corner.
struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class DebugGui {
 public:
  virtual ~DebugGui() = default;
  virtual bool button(GuiRect rect, std::string_view label) = 0;
  virtual void label(GuiRect rect, std::string_view text) = 0;
};

}  // namespace flick
