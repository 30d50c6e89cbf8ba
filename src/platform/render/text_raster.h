// text_raster.h — how the renderer gets a label's pixels: the platform's text backend lays out
// coloured runs of text in a font (explicit line breaks, word wrapping to a width, alignment of
// each line) and rasterises them into one picture, no larger than the request allows.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/media/image.h"
#include "platform/ui/ui_label.h"

namespace flick {

struct TextRun {
  std::string text;  // UTF-8; "\n" breaks the line
  Color color;
};

struct TextRequest {
  std::string font;     // NAME of assets/fonts/NAME.font; empty: the default font
  int pixel_size = 24;  // the font's size in output pixels
  std::vector<TextRun> runs;
  int wrap_width = 0;  // output pixels; 0: lines break only at "\n"
  UITextAlignment alignment = UITextAlignment::kCenter;
  // The largest picture wanted, in output pixels (0: no limit). Lines below the last one that
  // fits (the first line always does) and the part of a line beyond the width are cut.
  int max_width = 0, max_height = 0;
};

struct TextBitmap {
  Image image;            // RGBA, straight alpha; lines laid out top to bottom
  int line_count = 0;     // lines drawn
  int natural_width = 0;  // the widest line's width before any cut
  bool cut = false;       // some of the text lay outside the largest picture and was left out
};

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  // Lays out and draws the text. A font that cannot be used falls back to the default font with
  // one error line per font; false only when no font at all can be opened.
  virtual bool render(const TextRequest& request, TextBitmap& out) = 0;
};

}  // namespace flick
