// fontconfig_font_lookup.h — finds installed faces for font assets through fontconfig (the
// desktop's font lookup).
//
// A font asset matches only an installed font of its own family (compared without regard to
// case); fontconfig's substitution of a fallback family counts as not found. The asset's "lang"
// is passed on so that a collection such as Noto Sans CJK picks the regional face. The system's
// configuration is read at the first lookup, and each family, style and language is matched
// once: later lookups of it are answered from memory, found or not.
#pragma once

#include <memory>

#include "platform/fonts.h"

namespace flick {

class FontconfigFontLookup : public FontLookup {
 public:
  // Reads nothing yet: a run that never looks a font up never starts fontconfig.
  FontconfigFontLookup();
  ~FontconfigFontLookup() override;
  FontconfigFontLookup(const FontconfigFontLookup&) = delete;
  FontconfigFontLookup& operator=(const FontconfigFontLookup&) = delete;

  std::optional<FontFace> find(const FontAsset& font) override;
  bool covers(const FontFace& face, char32_t character) override;

 private:
  std::optional<FontFace> match(const FontAsset& font);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace flick
