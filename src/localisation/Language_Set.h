// Language_Set.h — localises its label from ten texts written into the component itself, one per
// language index, and gives the label the language's font; with JUSTFONT only the font changes.
//
// Runs once, before the label's first frame. Fonts come from FontManager.Font_UI entries 0 to 4:
//   index      0  1  2  3  4  5  6  7  8  9
//   JUSTFONT   0  1  2  3  4  0  0  0  0  0
//   otherwise  0  1  1  1  4  4  4  4  4  4
// Without JUSTFONT an empty text takes the English text (ENG) first. An index outside 0 to 9
// leaves the label as authored.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class Language_Set : public Component {
 public:
  bool JUSTFONT = false;
  std::string ENG, KOR, JAP, CHA, CHA2, FRANCE, SPAIN, GER, POR, RUA;

  static void describe(Describe<Language_Set>& d);

 protected:
  void start() override;

 private:
  std::string& text_of(int language);
};

}  // namespace flick
