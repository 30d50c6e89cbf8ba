// FontManager.h — the scene's label fonts, one per language index.
//
// `Font_UI` holds ten entries: entry k is the font of language index k for the row bindings;
// `Language_Set` uses entries 0 to 4 only (entry 1 also draws Japanese and simplified Chinese,
// entry 4 the Latin and Cyrillic languages), so those two must carry those scripts too.
// When it wakes the manager publishes itself. It looks no font up: a label's font is found when
// its text is first drawn (a run that draws nothing never asks), and a font that cannot be found
// then is one error line of the text renderer, which draws that text in the default font.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/assets.h"
#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class UILabel;

class FontManager : public Component {
 public:
  static inline Ref<FontManager> Instance;

  std::vector<FontRef> Font_UI;

  // Whether `Font_UI` has an entry at `index`.
  bool has_entry(int index) const { return index >= 0 && static_cast<std::size_t>(index) < Font_UI.size(); }
  // Gives the label the font of entry `index` (which must exist); an empty entry leaves the
  // label's font alone.
  void apply(UILabel& label, int index) const;

  static void describe(Describe<FontManager>& d);

 protected:
  void wake() override;
};

}  // namespace flick
