#include "backends/bundled_fonts/bundled_font_lookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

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

// Face `index` of the file, read through the stream above; nullptr when it cannot be read.
FT_Face open_face(FT_Library library, const std::string& file, int index) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return nullptr;
  if (std::fseek(in, 0, SEEK_END) != 0) {
    std::fclose(in);
    return nullptr;
  }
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
  FT_Face opened = nullptr;
  if (FT_Open_Face(library, &args, index, &opened) != 0) return nullptr;
  return opened;
}

// Whether a face of these names is the asset's: its family, and its style unless the face has none.
bool is_face_of(const char* family, const char* style, const FontAsset& font) {
  if (!family || !same_name(family, font.family)) return false;
  return !style || !*style || same_name(style, font.style);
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

bool BundledFontLookup::library_ready() {
  if (!library_->ft && FT_Init_FreeType(&library_->ft) != 0) library_->ft = nullptr;
  return library_->ft != nullptr;
}

void* BundledFontLookup::face(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  FT_Face opened = library_ready() ? open_face(library_->ft, file, index) : nullptr;
  faces_[key] = opened;
  return opened;
}

std::optional<FontFace> BundledFontLookup::find(const FontAsset& font) {
  if (font.file_hint.find('/') != std::string::npos) return std::nullopt;
  if (font.file_hint.empty()) return find_family(font);
  for (const std::string& folder : folders_) {
    const std::string file = folder + "/" + font.file_hint;
    if (::access(file.c_str(), R_OK) != 0) continue;
    auto* f = static_cast<FT_Face>(face(file, font.index));
    if (f && is_face_of(f->family_name, f->style_name, font)) return FontFace{file, font.index, f->family_name};
  }
  return std::nullopt;
}

std::optional<FontFace> BundledFontLookup::find_family(const FontAsset& font) {
  for (const std::string& folder : folders_) {
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      for (int index = 0; index < names(file, 0).faces; ++index) {
        const Names& n = names(file, index);
        if (!is_face_of(n.family.c_str(), n.style.c_str(), font)) continue;
        if (!face(file, index)) continue;
        return FontFace{file, index, n.family};
      }
    }
  }
  return std::nullopt;
}

const BundledFontLookup::Names& BundledFontLookup::names(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  if (auto it = names_.find(key); it != names_.end()) return it->second;
  Names n;
  // Read and closed again: a scan of a folder keeps no file open but the face it finds.
  if (FT_Face f = library_ready() ? open_face(library_->ft, file, index) : nullptr) {
    n.faces = static_cast<int>(f->num_faces);
    n.family = f->family_name ? f->family_name : "";
    n.style = f->style_name ? f->style_name : "";
    FT_Done_Face(f);
  }
  return names_[key] = n;
}

bool BundledFontLookup::covers(const FontFace& face_found, char32_t character) {
  auto* f = static_cast<FT_Face>(face(face_found.file, face_found.index));
  return f && FT_Get_Char_Index(f, static_cast<FT_ULong>(character)) != 0;
}

}  // namespace flick
