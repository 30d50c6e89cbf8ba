// bundled_font_lookup.h — finds font assets' faces among font files shipped with the game, for a
// platform with no font configuration to ask (the WebAssembly build).
//
// An asset names its file ("file_hint") and the face inside it ("index"); the file is looked for
// in each folder in turn. It is the asset's face only when the face's own family name is the
// asset's family (compared without regard to case), as the desktop's lookup never substitutes
// another family either. An asset that names no file (the text renderer's default and fallback
// faces: a family alone) is the first face of that family and style among the folders' font
// files, in folder order, then by file name. Faces found are read with FreeType and kept open for
// `covers`.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/fonts.h"

namespace flick {

class BundledFontLookup : public FontLookup {
 public:
  explicit BundledFontLookup(std::vector<std::string> folders);
  ~BundledFontLookup() override;
  BundledFontLookup(const BundledFontLookup&) = delete;
  BundledFontLookup& operator=(const BundledFontLookup&) = delete;

  std::optional<FontFace> find(const FontAsset& font) override;
  bool covers(const FontFace& face, char32_t character) override;

 private:
  struct Library;
  // What a face calls itself, and how many faces its file holds (0: not a font file).
  struct Names {
    int faces = 0;
    std::string family, style;
  };
  bool library_ready();
  // The face of (file, index), opened once; nullptr when it cannot be read.
  void* face(const std::string& file, int index);
  const Names& names(const std::string& file, int index);
  std::optional<FontFace> find_family(const FontAsset& font);

  std::vector<std::string> folders_;
  std::unique_ptr<Library> library_;
  std::map<std::pair<std::string, int>, void*> faces_;
  std::map<std::pair<std::string, int>, Names> names_;
};

}  // namespace flick
