/*
 * Builds one label text from two table rows, three fixed texts and four separators. The separators
 * are filled first, then the shared set-up gives the label its font, and both rows are fetched
 * before the text is written in a single call.
 */
#include "localisation/Language_Set_Csv_mix.h"

#include "localisation/BindingSupport.h"
#include "localisation/DataTableManager.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Language_Set_Csv_mix::start() {
  if (Bool_0_Enter) string_0 = "\n";
  if (Bool_1_Enter) string_1 = "\n";
  if (Bool_2_Enter) string_2 = "\n";
  if (Bool_3_Enter) string_3 = "\n";
  auto row = binding::prepare_row_binding(*this);
  if (!row) return;
  auto front = row->tables->GetLanguageData(F_CSV);
  if (!front) return;
  // Fetched before anything is written, so a missing second row does not leave half a text; a
  // missing first row ends the step before this key is tried.
  auto back = row->tables->GetLanguageData(B_CSV);
  if (!back) return;
  // With fixed texts A, C and E, rows B and D, and only Bool_1_Enter set, the label shows AB, a
  // line break, then CDE.
  row->label->set_text(F_STRING + string_0 + *front + string_1 + M_STRING + string_2 + *back + string_3 + B_STRING);
}

void Language_Set_Csv_mix::describe(Describe<Language_Set_Csv_mix>& d) {
  d.field("F_STRING", &Language_Set_Csv_mix::F_STRING)
      .field("Bool_0_Enter", &Language_Set_Csv_mix::Bool_0_Enter)
      .field("F_CSV", &Language_Set_Csv_mix::F_CSV)
      .field("Bool_1_Enter", &Language_Set_Csv_mix::Bool_1_Enter)
      .field("M_STRING", &Language_Set_Csv_mix::M_STRING)
      .field("Bool_2_Enter", &Language_Set_Csv_mix::Bool_2_Enter)
      .field("B_CSV", &Language_Set_Csv_mix::B_CSV)
      .field("Bool_3_Enter", &Language_Set_Csv_mix::Bool_3_Enter)
      .field("B_STRING", &Language_Set_Csv_mix::B_STRING)
      .internal("string_0", &Language_Set_Csv_mix::string_0)
      .internal("string_1", &Language_Set_Csv_mix::string_1)
      .internal("string_2", &Language_Set_Csv_mix::string_2)
      .internal("string_3", &Language_Set_Csv_mix::string_3);
}

FLICK_COMPONENT(Language_Set_Csv_mix)

}  // namespace flick
