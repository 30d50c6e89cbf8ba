// ui_label.h — a text widget: text, font, colour, size and alignment.
//
// The text is kept exactly as written, colour mark-up included ("[6699FF]blue[-]"); the renderer
// splits it with parse_markup (ui_markup.h) when it draws, and mark-up that is not a colour code
// is drawn as literal text.
//
// Text wider than the label wraps onto more lines at word boundaries, or, for a label that must
// stay one line (a caption, a button, a title), is drawn smaller until it fits.
#pragma once

#include <string>

#include "platform/runtime/assets.h"
#include "platform/ui/ui_widget.h"

namespace flick {

enum class UITextAlignment { kLeft, kCenter, kRight };
enum class UITextOverflow { kWrap, kShrink };

class UILabel : public UIWidget {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  const FontRef& font() const { return font_; }
  void set_font(FontRef font) { font_ = std::move(font); }
  Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  int font_size() const { return font_size_; }
  void set_font_size(int size) { font_size_ = size; }
  UITextAlignment alignment() const { return alignment_; }
  void set_alignment(UITextAlignment alignment) { alignment_ = alignment; }
  UITextOverflow overflow() const { return overflow_; }
  void set_overflow(UITextOverflow overflow) { overflow_ = overflow; }

  static void describe(Describe<UILabel>& d);

 private:
  std::string text_;
  FontRef font_;
  Color color_{1, 1, 1, 1};
  int font_size_ = 24;
  UITextAlignment alignment_ = UITextAlignment::kCenter;
  UITextOverflow overflow_ = UITextOverflow::kWrap;
};

}  // namespace flick

FLICK_ENUM_NAMES(flick::UITextAlignment, {"Left", 0}, {"Center", 1}, {"Right", 2})
FLICK_ENUM_NAMES(flick::UITextOverflow, {"Wrap", 0}, {"Shrink", 1})
