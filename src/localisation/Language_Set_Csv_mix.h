// Language_Set_Csv_mix.h — localises its label with two rows of the language table and three
// fixed texts, with optional line breaks between the pieces, in the font of the current language.
//
// The text is F_STRING, string_0, row F_CSV, string_1, M_STRING, string_2, row B_CSV, string_3,
// B_STRING, joined with nothing between them; separator k is a line feed when Bool_k_Enter is
// set and empty otherwise. Runs once, before the label's first frame. A row that is not in the
// table keeps the label's text (its font is already set by then).
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class Language_Set_Csv_mix : public Component {
 public:
  std::string F_STRING;
  bool Bool_0_Enter = false;
  int F_CSV = 0;
  bool Bool_1_Enter = false;
  std::string M_STRING;
  bool Bool_2_Enter = false;
  int B_CSV = 0;
  bool Bool_3_Enter = false;
  std::string B_STRING;

  std::string string_0, string_1, string_2, string_3;

  static void describe(Describe<Language_Set_Csv_mix>& d);

 protected:
  void start() override;
};

}  // namespace flick
