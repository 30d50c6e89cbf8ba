// fonts.h — font assets and how a platform finds the installed face that draws them.
//
// A font asset is a small JSON file, assets/fonts/NAME.font, that a label's font names by NAME:
//   {"family": "Noto Sans CJK KR", "style": "Regular", "lang": "ko",
//    "file_hint": "NotoSansCJK-Regular.ttc", "index": 1}
// "family" is required. "style" defaults to "Regular". "lang" (an RFC 3066 tag) helps a lookup
// prefer the right regional glyphs. "file_hint" and "index" name the file and the face inside a
// collection, for platforms that ship font files with the game instead of asking the system.
// The desktop finds the family through fontconfig; the headless player rasterises nothing and
// keeps only the font's name on the label.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flick {

class AssetLibrary;

struct FontAsset {
  std::string name;  // NAME of assets/fonts/NAME.font
  std::string family;
  std::string style = "Regular";
  std::string lang;
  std::string file_hint;
  int index = 0;
};

// An installed face: a font file and the face's index inside it.
struct FontFace {
  std::string file;
  int index = 0;
  std::string family;  // the family the file reports
};

// Reads assets/fonts/NAME.font; false with an error text when it is missing or malformed.
bool load_font_asset(AssetLibrary& assets, const std::string& name, FontAsset& out, std::string* error);

// Finds installed faces for font assets. The run's composition provides it (app/services.cpp, at its
// place in app/service_list.h); only a window's text rasteriser asks it, so a headless run never
// looks a font up.
class FontLookup {
 public:
  virtual ~FontLookup() = default;
  // The installed face of the asset's family and style; nothing when no installed font has that
  // family (a lookup never substitutes another family).
  virtual std::optional<FontFace> find(const FontAsset& font) = 0;
  // Whether a face this lookup found has a glyph for the character (a Unicode code point).
  virtual bool covers(const FontFace& face, char32_t character) = 0;
};

}  // namespace flick
