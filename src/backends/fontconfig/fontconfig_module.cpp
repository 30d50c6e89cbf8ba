// fontconfig_module.cpp — the font lookup on fontconfig, built as the module
// libflick_fontconfig.so (platform/system/module.h) that backends/fontconfig/fontconfig_font_lookup.h
// opens on the first lookup. It needs no symbol of the game: everything it uses of the platform
// is defined in platform/media/fonts.h.
#include "backends/fontconfig/fontconfig_module.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/media/fonts.h"

namespace flick {

namespace {

const FcChar8* u8(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

bool has_family(FcPattern* p, const std::string& family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0) return true;
  return false;
}

// A font asset matches only an installed font of its own family (compared without regard to
// case); fontconfig's substitution of a fallback family counts as not found. The asset's "lang"
// is passed on so that a collection such as Noto Sans CJK picks the regional face. The system's
// configuration is read at the first lookup, and each family, style and language is matched
// once: later lookups of it are answered from memory, found or not.
class FontconfigMatcher final : public FontLookup {
 public:
  FontconfigMatcher();
  ~FontconfigMatcher() override;
  FontconfigMatcher(const FontconfigMatcher&) = delete;
  FontconfigMatcher& operator=(const FontconfigMatcher&) = delete;

  std::optional<FontFace> find(const FontAsset& font) override;
  bool covers(const FontFace& face, char32_t character) override;

 private:
  std::optional<FontFace> match(const FontAsset& font);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace

struct FontconfigMatcher::State {
  bool loaded = false;
  FcConfig* config = nullptr;
  // Every answer so far, by family, style and language: fontconfig matches each font once.
  std::map<std::tuple<std::string, std::string, std::string>, std::optional<FontFace>> found;
  // The character sets of faces found so far, by file and face index.
  std::map<std::pair<std::string, int>, FcCharSet*> charsets;
  ~State() {
    for (auto& [_, set] : charsets) FcCharSetDestroy(set);
    if (config) FcConfigDestroy(config);
  }
};

FontconfigMatcher::FontconfigMatcher() : state_(std::make_unique<State>()) {}

FontconfigMatcher::~FontconfigMatcher() = default;

std::optional<FontFace> FontconfigMatcher::find(const FontAsset& font) {
  auto key = std::make_tuple(font.family, font.style, font.lang);
  if (auto it = state_->found.find(key); it != state_->found.end()) return it->second;
  std::optional<FontFace> face = match(font);
  state_->found.emplace(std::move(key), face);
  return face;
}

std::optional<FontFace> FontconfigMatcher::match(const FontAsset& font) {
  if (!state_->loaded) {  // a run that never asks pays nothing
    state_->config = FcInitLoadConfigAndFonts();
    state_->loaded = true;
  }
  if (!state_->config || font.family.empty()) return std::nullopt;
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, u8(font.family));
  if (!font.style.empty()) FcPatternAddString(pattern.get(), FC_STYLE, u8(font.style));
  if (!font.lang.empty()) FcPatternAddString(pattern.get(), FC_LANG, u8(font.lang));
  FcConfigSubstitute(state_->config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(state_->config, pattern.get(), &result));
  if (!match || result != FcResultMatch || !has_family(match.get(), font.family)) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  FontFace face;
  face.file = reinterpret_cast<const char*>(file);
  face.index = index;
  face.family = font.family;
  auto file_and_index = std::make_pair(face.file, face.index);
  FcCharSet* set = nullptr;
  if (!state_->charsets.count(file_and_index) && FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &set) == FcResultMatch)
    state_->charsets[file_and_index] = FcCharSetCopy(set);
  return face;
}

bool FontconfigMatcher::covers(const FontFace& face, char32_t character) {
  auto it = state_->charsets.find({face.file, face.index});
  if (it == state_->charsets.end()) return false;
  return FcCharSetHasChar(it->second, static_cast<FcChar32>(character)) == FcTrue;
}

}  // namespace flick

extern "C" __attribute__((visibility("default"))) flick::FontLookup* flick_make_font_lookup(int abi) {
  return abi == flick::kFontconfigModuleAbi ? new flick::FontconfigMatcher() : nullptr;
}
