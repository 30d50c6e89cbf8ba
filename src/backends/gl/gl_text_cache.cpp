// gl_text_cache.cpp — a label's text as a picture, laid out by the text backend and kept while
// the label draws it; a picture unused for a while is dropped.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "backends/gl/gl_renderer_impl.h"
#include "platform/render/text_raster.h"
#include "platform/ui/ui_markup.h"

namespace flick {

// The label's text as a picture `width_px` wide at most: wrapped onto more lines, or for a
// label that shrinks, drawn at the largest size up to its own that fits on its lines.
const GlTexture* GlRenderer::Impl::label_picture(UILabel& label, int width_px) {
  if (!options.text || label.text().empty()) return nullptr;
  int px = std::max(1, static_cast<int>(std::lround(label.font_size() * scale())));
  bool shrink = label.overflow() == UITextOverflow::kShrink;
  TextRequest req;
  req.font = label.font().name;
  req.pixel_size = px;
  req.wrap_width = shrink ? 0 : width_px;
  req.alignment = label.alignment();
  Color base = label.color();
  std::ostringstream key;
  key << req.font << '|' << px << '|' << width_px << '|' << shrink << '|' << static_cast<int>(req.alignment) << '|'
      << base.r << ',' << base.g << ',' << base.b << ',' << base.a << '|' << label.text();
  auto it = texts.find(key.str());
  if (it != texts.end()) {
    it->second.used = frame;
    return &it->second.texture;
  }
  for (const MarkupRun& run : parse_markup(label.text())) {
    Color c = run.color ? Color{run.color->r, run.color->g, run.color->b, base.a} : base;
    req.runs.push_back({run.text, c});
  }
  TextBitmap bitmap;
  if (!options.text->render(req, bitmap) || bitmap.image.width <= 0) return nullptr;
  // Glyph widths do not scale exactly with the size: step down until the text fits.
  for (int tries = 0; shrink && width_px > 0 && bitmap.image.width > width_px && req.pixel_size > 1 && tries < 4;
       ++tries) {
    req.pixel_size = std::max(
        1, static_cast<int>(req.pixel_size * static_cast<float>(width_px) / static_cast<float>(bitmap.image.width)));
    if (!options.text->render(req, bitmap) || bitmap.image.width <= 0) return nullptr;
  }
  TextPicture pic;
  make_texture(pic.texture, bitmap.image, false, false);
  pic.used = frame;
  return &texts.emplace(key.str(), pic).first->second.texture;
}

void GlRenderer::Impl::drop_stale_text() {
  for (auto it = texts.begin(); it != texts.end();) {
    if (frame - it->second.used > kTextCacheFrames) {
      glDeleteTextures(1, &it->second.texture.id);
      it = texts.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace flick
