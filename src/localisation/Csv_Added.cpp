/*
 * Writes front text, table row and back text to a label in one step at start.
 */
#include "localisation/Csv_Added.h"

#include "localisation/BindingSupport.h"
#include "localisation/DataTableManager.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Csv_Added::start() {
  auto row = binding::prepare_row_binding(*this);
  if (!row) return;
  auto text = row->tables->GetLanguageData(CSVNUM);
  // The font is already changed here; the text is written only when the row was found.
  if (!text) return;
  row->label->set_text(F_STRING + *text + B_STRING);
}

void Csv_Added::describe(Describe<Csv_Added>& d) {
  d.field("F_STRING", &Csv_Added::F_STRING).field("CSVNUM", &Csv_Added::CSVNUM).field("B_STRING", &Csv_Added::B_STRING);
}

FLICK_COMPONENT(Csv_Added)

}  // namespace flick
