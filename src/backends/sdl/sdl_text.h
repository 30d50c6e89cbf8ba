// sdl_text.h — the platform's text rasteriser on SDL2_ttf (FreeType with HarfBuzz shaping).
//
// A label's font is a font asset (platform/media/fonts.h) found on the system through the font
// lookup; a font that cannot be read or found is one error line and the label is drawn in the
// default font (Noto Sans, else DejaVu Sans). Characters the chosen face has no glyph for (a
// Korean name in a Latin font) are drawn from a CJK face when one is installed.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/render/text_raster.h"

namespace flick {

class AssetLibrary;
class FontLookup;
class Log;

class SdlTextRasterizer : public TextRasterizer {
 public:
  // `lookup` may be nullptr (only the default font's known files are tried then).
  SdlTextRasterizer(AssetLibrary& assets, FontLookup* lookup, Log& log);
  ~SdlTextRasterizer() override;
  SdlTextRasterizer(const SdlTextRasterizer&) = delete;
  SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

  bool render(const TextRequest& request, TextBitmap& out) override;
  // The file and face index a font name resolves to ("" when only the default is left).
  std::string face_file_of(const std::string& font);

 private:
  struct Face {
    std::string file;
    int index = 0;
  };
  struct State;
  const Face* resolve(const std::string& font);
  void* open(const Face& face, int pixel_size);  // TTF_Font*

  AssetLibrary& assets_;
  FontLookup* lookup_;
  Log& log_;
  std::unique_ptr<State> state_;
};

}  // namespace flick
