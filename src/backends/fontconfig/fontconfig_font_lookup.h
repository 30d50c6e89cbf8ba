// fontconfig_font_lookup.h — finds installed faces for font assets through fontconfig (the
// desktop's font lookup).
//
// A font asset matches only an installed font of its own family (compared without regard to
// case); fontconfig's substitution of a fallback family counts as not found. The asset's "lang"
// is passed on so that a collection such as Noto Sans CJK picks the regional face.
#pragma once

#include <memory>

#include "platform/media/fonts.h"

namespace flick {

class FontconfigFontLookup : public FontLookup {
 public:
  // Reads the system's font configuration once, at the first lookup.
  FontconfigFontLookup();
  ~FontconfigFontLookup() override;
  FontconfigFontLookup(const FontconfigFontLookup&) = delete;
  FontconfigFontLookup& operator=(const FontconfigFontLookup&) = delete;

  std::optional<FontFace> find(const FontAsset& font) override;
  bool covers(const FontFace& face, char32_t character) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace flick
