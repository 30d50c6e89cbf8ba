#include "backends/bundled_fonts/bundled_font_lookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cctype>

namespace flick {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

struct BundledFontLookup::Library {
  FT_Library ft = nullptr;
  ~Library() {
    if (ft) FT_Done_FreeType(ft);
  }
};

BundledFontLookup::BundledFontLookup(std::vector<std::string> folders)
    : folders_(std::move(folders)), library_(std::make_unique<Library>()) {}

BundledFontLookup::~BundledFontLookup() {
  for (auto& [key, f] : faces_)
    if (f) FT_Done_Face(static_cast<FT_Face>(f));
}

void* BundledFontLookup::face(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  FT_Face opened = nullptr;
  if (!library_->ft && FT_Init_FreeType(&library_->ft) != 0) library_->ft = nullptr;
  if (library_->ft && FT_New_Face(library_->ft, file.c_str(), index, &opened) != 0) opened = nullptr;
  faces_[key] = opened;
  return opened;
}

std::optional<FontFace> BundledFontLookup::find(const FontAsset& font) {
  if (font.file_hint.empty() || font.file_hint.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& folder : folders_) {
    const std::string file = folder + "/" + font.file_hint;
    if (::access(file.c_str(), R_OK) != 0) continue;
    auto* f = static_cast<FT_Face>(face(file, font.index));
    if (!f || !f->family_name || !same_name(f->family_name, font.family)) continue;
    if (f->style_name && !same_name(f->style_name, font.style)) continue;
    return FontFace{file, font.index, f->family_name};
  }
  return std::nullopt;
}

bool BundledFontLookup::covers(const FontFace& face_found, char32_t character) {
  auto* f = static_cast<FT_Face>(face(face_found.file, face_found.index));
  return f && FT_Get_Char_Index(f, static_cast<FT_ULong>(character)) != 0;
}

}  // namespace flick
