// BindingSupport.h — what the four label bindings share: finding their label and the two
// managers, reading the language index, and giving the label a font.
//
// Every failure here is one error line naming the binding's object, and the label is left as it
// stands.
#pragma once

#include <optional>

#include "platform/runtime/component.h"

namespace flick {

class DataTableManager;
class FontManager;
class UILabel;

namespace binding {

// The label on the binding's own object.
UILabel* label_of(const Component& binding);
// The scene's managers; nullptr (after an error line) when the scene has none.
FontManager* font_manager(const Component& binding);
DataTableManager* table_manager(const Component& binding);
// The current language index, read from the preference store.
int language_index(const Component& binding);
// Gives the label entry `entry` of Font_UI, the font chosen for language index `language`. An
// entry that does not exist is an error line and false: the binding stops before it changes the
// label.
bool set_font(const Component& binding, FontManager& fonts, UILabel& label, int entry, int language);

// What a row binding has once its set-up went through: its label, already given the font of the
// current language (the row bindings use the entry equal to the language index), the table
// manager, and that language index.
struct RowBinding {
  UILabel* label = nullptr;
  DataTableManager* tables = nullptr;
  int language = 0;
};
// The set-up every row binding starts with; nothing (after an error line) when a piece is missing.
std::optional<RowBinding> prepare_row_binding(const Component& binding);

}  // namespace binding
}  // namespace flick
