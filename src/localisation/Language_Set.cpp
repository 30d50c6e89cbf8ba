/*
 * Picks a font and a text for its label from the language index, without the table manager. In
 * start, the JUSTFONT path ends after the font; the other path fills empty texts, then sets font
 * and text.
 */
#include "localisation/Language_Set.h"

#include "localisation/BindingSupport.h"
#include "localisation/FontManager.h"
#include "platform/ui/ui_label.h"

namespace flick {

namespace {
// Both arrays map a language index to a Font_UI entry: index 6 gives entry 0 with JUSTFONT and
// entry 4 otherwise.
constexpr int kFontJustFont[10] = {0, 1, 2, 3, 4, 0, 0, 0, 0, 0};
constexpr int kFontWithText[10] = {0, 1, 1, 1, 4, 4, 4, 4, 4, 4};
}  // namespace

// The index must lie in 0 to 9; start checks it before using the stored language.
std::string& Language_Set::text_of(int language) {
  std::string* texts[10] = {&ENG, &KOR, &JAP, &CHA, &CHA2, &FRANCE, &SPAIN, &GER, &POR, &RUA};
  return *texts[language];
}

void Language_Set::start() {
  UILabel* label = binding::label_of(*this);
  if (!label) return;
  if (JUSTFONT) {
    int language = binding::language_index(*this);
    if (language < 0 || language > 9) return;
    if (FontManager* fonts = binding::font_manager(*this))
      binding::set_font(*this, *fonts, *label, kFontJustFont[language], language);
    return;
  }
  // The fallback is written into the fields themselves, and happens even when the index turns out
  // to be out of range. An empty ENG leaves the empty texts empty.
  for (int k = 1; k <= 9; ++k)
    if (text_of(k).empty()) text_of(k) = ENG;
  int language = binding::language_index(*this);
  if (language < 0 || language > 9) return;
  FontManager* fonts = binding::font_manager(*this);
  // A failed font ends the step, so text is not shown in a font that may lack its characters.
  if (!fonts || !binding::set_font(*this, *fonts, *label, kFontWithText[language], language)) return;
  label->set_text(text_of(language));
}

void Language_Set::describe(Describe<Language_Set>& d) {
  d.field("JUSTFONT", &Language_Set::JUSTFONT)
      .field("ENG", &Language_Set::ENG)
      .field("KOR", &Language_Set::KOR)
      .field("JAP", &Language_Set::JAP)
      .field("CHA", &Language_Set::CHA)
      .field("CHA2", &Language_Set::CHA2)
      .field("FRANCE", &Language_Set::FRANCE)
      .field("SPAIN", &Language_Set::SPAIN)
      .field("GER", &Language_Set::GER)
      .field("POR", &Language_Set::POR)
      .field("RUA", &Language_Set::RUA);
}

FLICK_COMPONENT(Language_Set)

}  // namespace flick
