// gl_text_cache.cpp — a label's text as a picture, laid out by the text backend and kept while
// the label draws it; a picture unused for a while is dropped.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "backends/gl/gl_renderer_impl.h"
#include "platform/render/text_raster.h"
#include "platform/ui/ui_markup.h"

namespace flick {

namespace {

// The first `count` characters of a UTF-8 text (all of it when it is shorter).
std::string_view first_characters(std::string_view text, std::size_t count) {
  for (std::size_t i = 0, seen = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && seen++ == count) return text.substr(0, i);
  return text;
}

}  // namespace

// The label's text as a picture `width_px` wide at most: wrapped onto more lines, or for a
// label that shrinks, drawn at the largest size up to its own that fits on its lines. The
// picture is no larger than the label's box (`width_px` × `height_px`, 0: no limit; one
// character of overhang is allowed across) nor the largest texture GL takes; text beyond it is
// cut, with one error line per label.
const GlTexture* GlRenderer::Impl::label_picture(UILabel& label, int width_px, int height_px) {
  if (!options.text || label.text().empty()) return nullptr;
  int px = std::max(1, static_cast<int>(std::lround(label.font_size() * scale())));
  bool shrink = label.overflow() == UITextOverflow::kShrink;
  TextRequest req;
  req.font = label.font().name;
  req.pixel_size = px;
  req.wrap_width = shrink ? 0 : width_px;
  req.alignment = label.alignment();
  // A line may overhang the box by up to one character, as wrapped lines measured with their
  // kerning always could.
  req.max_width = std::min(width_px > 0 ? width_px + px : max_texture_size, max_texture_size);
  req.max_height = std::min(height_px > 0 ? height_px : max_texture_size, max_texture_size);
  // No line is lower than the font's size and no character narrower than an eighth of it (a
  // shrinking label goes down to 4 pixels), so no more characters than this can show in the
  // box; twice as many are read, for mark-up. Whatever the text, a label costs no more.
  int smallest = shrink ? std::min(px, 4) : px;
  std::size_t shown = (static_cast<std::size_t>(req.max_height / smallest) + 1) *
                      (static_cast<std::size_t>(req.max_width) * 8 / smallest + 1);
  std::string_view text = first_characters(label.text(), 2 * shown);
  bool text_cut = text.size() < label.text().size();
  Color base = label.color();
  std::ostringstream key;
  key << req.font << '|' << px << '|' << width_px << 'x' << height_px << '|' << shrink << '|'
      << static_cast<int>(req.alignment) << '|' << base.r << ',' << base.g << ',' << base.b << ',' << base.a << '|'
      << text_cut << '|' << text;
  auto report_cut = [&](const TextPicture& pic) {
    if (!pic.cut) return;
    std::string path = label.game_object().path();
    report("label:" + path, "label \"" + path + "\": its text does not fit its box and is cut (" +
                                std::to_string(label.text().size()) + " bytes)");
  };
  auto it = texts.find(key.str());
  if (it != texts.end()) {
    it->second.used = frame;
    report_cut(it->second);
    return &it->second.texture;
  }
  std::size_t left = shown;
  for (const MarkupRun& run : parse_markup(text)) {
    if (left == 0) break;
    std::string_view part = first_characters(run.text, left);
    left -= std::min(left, static_cast<std::size_t>(std::count_if(part.begin(), part.end(), [](char c) {
                       return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
                     })));
    if (part.size() < run.text.size()) text_cut = true;
    Color c = run.color ? Color{run.color->r, run.color->g, run.color->b, base.a} : base;
    req.runs.push_back({std::string(part), c});
  }
  TextBitmap bitmap;
  if (!options.text->render(req, bitmap) || bitmap.image.width <= 0) return nullptr;
  // Glyph widths do not scale exactly with the size: step down until the text fits.
  for (int tries = 0; shrink && width_px > 0 && bitmap.natural_width > width_px && req.pixel_size > 1 && tries < 4;
       ++tries) {
    req.pixel_size = std::max(
        1, static_cast<int>(req.pixel_size * static_cast<float>(width_px) / static_cast<float>(bitmap.natural_width)));
    if (!options.text->render(req, bitmap) || bitmap.image.width <= 0) return nullptr;
  }
  TextPicture pic;
  make_texture(pic.texture, bitmap.image, false, false);
  pic.used = frame;
  pic.cut = text_cut || bitmap.cut;
  report_cut(pic);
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
