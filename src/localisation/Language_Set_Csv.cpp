#include "localisation/Language_Set_Csv.h"

#include "localisation/BindingSupport.h"
#include "localisation/DataTableManager.h"
#include "localisation/FontManager.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Language_Set_Csv::start() {
  UILabel* label = binding::label_of(*this);
  FontManager* fonts = label ? binding::font_manager(*this) : nullptr;
  DataTableManager* tables = fonts ? binding::table_manager(*this) : nullptr;
  if (!tables) return;
  int language = binding::language_index(*this);
  if (!binding::set_font(*this, *fonts, *label, language, language)) return;
  auto text = tables->GetLanguageData(CSVNUM);
  if (!text) return;
  label->set_text(*text);
  if (language == 0 && HIDE_EN) label->set_text(std::string());
}

void Language_Set_Csv::describe(Describe<Language_Set_Csv>& d) {
  d.field("CSVNUM", &Language_Set_Csv::CSVNUM).field("HIDE_EN", &Language_Set_Csv::HIDE_EN);
}

FLICK_COMPONENT(Language_Set_Csv)

}  // namespace flick
