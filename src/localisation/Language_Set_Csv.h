// Language_Set_Csv.h — localises its label with one row of the language table, in the font of
// the current language (FontManager.Font_UI at the language index).
//
// Runs once, before the label's first frame. With HIDE_EN the label shows nothing in English (the
// row is still looked up). A row that is not in the table keeps the label's text (its font is
// already set by then).
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class Language_Set_Csv : public Component {
 public:
  int CSVNUM = 0;
  bool HIDE_EN = false;

  static void describe(Describe<Language_Set_Csv>& d);

 protected:
  void start() override;
};

}  // namespace flick
