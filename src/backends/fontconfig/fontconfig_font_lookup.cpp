#include "backends/fontconfig/fontconfig_font_lookup.h"

#include <cstdio>

#include "backends/fontconfig/fontconfig_module.h"
#include "platform/system/module.h"

namespace flick {

FontconfigFontLookup::FontconfigFontLookup() = default;
FontconfigFontLookup::~FontconfigFontLookup() = default;

FontLookup* FontconfigFontLookup::lookup() {
  if (!tried_) {
    tried_ = true;
    std::string error;
    lookup_ = Module::make<FontLookup>(kFontconfigModule, kFontconfigModuleEntry, kFontconfigModuleAbi, &error);
    // The lookup has no log of its own to write to; the text renderer then reports each font.
    if (!lookup_) std::fprintf(stderr, "error: fonts: no font lookup: %s\n", error.c_str());
  }
  return lookup_.get();
}

std::optional<FontFace> FontconfigFontLookup::find(const FontAsset& font) {
  FontLookup* l = lookup();
  return l ? l->find(font) : std::nullopt;
}

bool FontconfigFontLookup::covers(const FontFace& face, char32_t character) {
  FontLookup* l = lookup();
  return l && l->covers(face, character);
}

}  // namespace flick
