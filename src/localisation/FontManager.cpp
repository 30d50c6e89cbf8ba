/*
 * Publishes the scene's font list through a static reference and hands its entries to labels.
 * Registering with DataTableManager's early order makes wake set Instance before components of the
 * default order wake.
 */
#include "localisation/FontManager.h"

#include "localisation/DataTableManager.h"
#include "platform/media/fonts.h"
#include "platform/runtime/engine.h"
#include "platform/ui/ui_label.h"

namespace flick {

void FontManager::wake() { Instance = this; }

void FontManager::apply(UILabel& label, int index) const {
  // The index is not checked here, so callers test has_entry first.
  const FontRef& font = Font_UI[static_cast<std::size_t>(index)];
  if (!font) return;  // an empty entry leaves the label's font alone
  label.set_font(font);
}

void FontManager::describe(Describe<FontManager>& d) {
  d.order(DataTableManager::kExecutionOrder)
      .static_field("Instance", &Instance)
      .field("Font_UI", &FontManager::Font_UI);
}

FLICK_COMPONENT(FontManager)

}  // namespace flick
