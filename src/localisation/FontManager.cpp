#include "localisation/FontManager.h"

#include <algorithm>

#include "localisation/DataTableManager.h"
#include "platform/media/fonts.h"
#include "platform/runtime/engine.h"
#include "platform/ui/ui_label.h"

namespace flick {

void FontManager::wake() {
  Instance = this;
  unavailable_.clear();
  FontLookup* lookup = engine().service<FontLookup>();
  if (!lookup) return;  // headless: fonts are kept by name and never drawn
  std::vector<std::string> checked;
  for (std::size_t i = 0; i < Font_UI.size(); ++i) {
    const std::string& name = Font_UI[i].name;
    if (name.empty() || std::find(checked.begin(), checked.end(), name) != checked.end()) continue;
    checked.push_back(name);
    std::string entries;
    for (std::size_t k = i; k < Font_UI.size(); ++k)
      if (Font_UI[k].name == name) entries += (entries.empty() ? "" : ", ") + std::to_string(k);
    FontAsset asset;
    std::string error;
    if (!load_font_asset(engine().assets(), name, asset, &error)) {
      unavailable_.push_back(name);
      report_error("Font_UI " + entries + ": " + error + "; those labels keep their default font");
    } else if (!lookup->find(asset)) {
      unavailable_.push_back(name);
      report_error("Font_UI " + entries + ": font \"" + name + "\" cannot be found (no installed family \"" +
                   asset.family + "\"); those labels keep their default font");
    }
  }
}

void FontManager::apply(UILabel& label, int index) const {
  const FontRef& font = Font_UI[static_cast<std::size_t>(index)];
  if (!font) return;  // an empty entry leaves the label's font alone
  if (std::find(unavailable_.begin(), unavailable_.end(), font.name) != unavailable_.end()) return;
  label.set_font(font);
}

void FontManager::describe(Describe<FontManager>& d) {
  d.order(DataTableManager::kExecutionOrder)
      .static_field("Instance", &Instance)
      .field("Font_UI", &FontManager::Font_UI)
      .internal("unavailable_fonts", &FontManager::unavailable_);
}

FLICK_COMPONENT(FontManager)

}  // namespace flick
