#include "backends/bundled_fonts/bundled_font_lookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace flick {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A face's file read through stdio, a few kilobytes at a time: FreeType's own file access maps the
// whole file, which under Emscripten means reading all of it into memory (the CJK collections are
// 20 MB each) when only its tables of names and characters are needed.
unsigned long read_file(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  auto* file = static_cast<std::FILE*>(stream->descriptor.pointer);
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return count == 0 ? 1 : 0;  // 0 is the seek's success
  return count == 0 ? 0 : static_cast<unsigned long>(std::fread(buffer, 1, count, file));
}

void close_file(FT_Stream stream) {
  std::fclose(static_cast<std::FILE*>(stream->descriptor.pointer));
  delete stream;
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
  std::FILE* in = library_->ft ? std::fopen(file.c_str(), "rb") : nullptr;
  if (in && std::fseek(in, 0, SEEK_END) == 0) {
    const long size = std::ftell(in);
    auto* stream = new FT_StreamRec{};
    stream->size = size > 0 ? static_cast<unsigned long>(size) : 0;
    stream->descriptor.pointer = in;
    stream->read = read_file;
    stream->close = close_file;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream (close_file) when the face is done, or at once when it fails.
    if (FT_Open_Face(library_->ft, &args, index, &opened) != 0) opened = nullptr;
  } else if (in) {
    std::fclose(in);
  }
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
