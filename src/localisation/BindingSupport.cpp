/*
 * Runs the set-up checks of a label binding in a fixed order and stops at the first piece that is
 * missing. A row binding goes through prepare_row_binding, which finds the label, the fonts and
 * the tables before it reads the language and sets the font. The label is touched last, so a
 * missing manager leaves its font as it was.
 */
#include "localisation/BindingSupport.h"

#include "localisation/DataTableManager.h"
#include "localisation/FontManager.h"
#include "platform/runtime/engine.h"
#include "platform/ui/ui_label.h"

namespace flick::binding {

UILabel* label_of(const Component& binding) {
  UILabel* label = binding.game_object().get_component<UILabel>();
  if (!label) binding.report_error("there is no UILabel on this object to localise");
  return label;
}

FontManager* font_manager(const Component& binding) {
  FontManager* fonts = FontManager::Instance.get();
  if (!fonts) binding.report_error("there is no FontManager in the scene; the label is left as it is");
  return fonts;
}

DataTableManager* table_manager(const Component& binding) {
  DataTableManager* tables = DataTableManager::Instance.get();
  if (!tables) binding.report_error("there is no DataTableManager in the scene; the label is left as it is");
  return tables;
}

int language_index(const Component& binding) {
  return binding.engine().prefs().get_int(DataTableManager::kLanguageKey);
}

bool set_font(const Component& binding, FontManager& fonts, UILabel& label, int entry, int language) {
  if (!fonts.has_entry(entry)) {
    binding.report_error("FontManager.Font_UI has no entry " + std::to_string(entry) + " for language index " +
                         std::to_string(language) + " (it holds " + std::to_string(fonts.Font_UI.size()) +
                         "); the label is left as it is");
    return false;
  }
  // True means that the entry exists: apply may still keep the label's own font, and the binding
  // then goes on to its text.
  fonts.apply(label, entry);
  return true;
}

std::optional<RowBinding> prepare_row_binding(const Component& binding) {
  UILabel* label = label_of(binding);
  // A null label makes fonts null, and null fonts make tables null, so the one test below covers
  // all three and a single error line is written.
  FontManager* fonts = label ? font_manager(binding) : nullptr;
  DataTableManager* tables = fonts ? table_manager(binding) : nullptr;
  if (!tables) return std::nullopt;
  int language = language_index(binding);
  if (!set_font(binding, *fonts, *label, language, language)) return std::nullopt;
  return RowBinding{label, tables, language};
}

}  // namespace flick::binding
