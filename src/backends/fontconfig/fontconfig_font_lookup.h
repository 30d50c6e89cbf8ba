// fontconfig_font_lookup.h — finds installed faces for font assets through fontconfig (the
// desktop's font lookup).
//
// A font asset matches only an installed font of its own family (compared without regard to
// case); fontconfig's substitution of a fallback family counts as not found. The asset's "lang"
// is passed on so that a collection such as Noto Sans CJK picks the regional face. Each family,
// style and language is matched once; later lookups are answered from memory.
//
// fontconfig (with FreeType, expat and zlib below it) lives in a module (libflick_fontconfig.so,
// fontconfig_module.cpp) opened at the first lookup, so that a run that draws no text maps none
// of them. Without the module every font is "not found", after one error line on standard error
// naming where the module was looked for.
#pragma once

#include <memory>
#include <string>

#include "platform/media/fonts.h"

namespace flick {

class FontconfigFontLookup : public FontLookup {
 public:
  // Opens nothing yet.
  FontconfigFontLookup();
  ~FontconfigFontLookup() override;
  FontconfigFontLookup(const FontconfigFontLookup&) = delete;
  FontconfigFontLookup& operator=(const FontconfigFontLookup&) = delete;

  std::optional<FontFace> find(const FontAsset& font) override;
  bool covers(const FontFace& face, char32_t character) override;

 private:
  FontLookup* lookup();
  std::unique_ptr<FontLookup> lookup_;
  bool tried_ = false;
};

}  // namespace flick
