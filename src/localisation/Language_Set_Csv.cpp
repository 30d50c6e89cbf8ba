/*
 * Shows one table row in its label, or an empty label in English when HIDE_EN is set.
 */
#include "localisation/Language_Set_Csv.h"

#include "localisation/BindingSupport.h"
#include "localisation/DataTableManager.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Language_Set_Csv::start() {
  auto row = binding::prepare_row_binding(*this);
  if (!row) return;
  auto text = row->tables->GetLanguageData(CSVNUM);
  if (!text) return;
  row->label->set_text(*text);
  // Comes after the lookup, so a missing key keeps the authored text even with HIDE_EN.
  if (row->language == 0 && HIDE_EN) row->label->set_text(std::string());
}

void Language_Set_Csv::describe(Describe<Language_Set_Csv>& d) {
  d.field("CSVNUM", &Language_Set_Csv::CSVNUM).field("HIDE_EN", &Language_Set_Csv::HIDE_EN);
}

FLICK_COMPONENT(Language_Set_Csv)

}  // namespace flick
