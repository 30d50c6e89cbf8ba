#include "localisation/Csv_Added.h"

#include "localisation/BindingSupport.h"
#include "localisation/DataTableManager.h"
#include "localisation/FontManager.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Csv_Added::start() {
  UILabel* label = binding::label_of(*this);
  FontManager* fonts = label ? binding::font_manager(*this) : nullptr;
  DataTableManager* tables = fonts ? binding::table_manager(*this) : nullptr;
  if (!tables) return;
  int language = binding::language_index(*this);
  if (!binding::set_font(*this, *fonts, *label, language, language)) return;
  auto text = tables->GetLanguageData(CSVNUM);
  if (!text) return;
  label->set_text(F_STRING + *text + B_STRING);
}

void Csv_Added::describe(Describe<Csv_Added>& d) {
  d.field("F_STRING", &Csv_Added::F_STRING).field("CSVNUM", &Csv_Added::CSVNUM).field("B_STRING", &Csv_Added::B_STRING);
}

FLICK_COMPONENT(Csv_Added)

}  // namespace flick
