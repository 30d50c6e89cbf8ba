/*
 * Turns runs of coloured text into one RGBA picture with SDL_ttf. resolve() maps a font name to a
 * face file, open() turns a face and pixel size into a font handle, and render() uses both to
 * split the text into pieces, wrap them into lines, cut these to the requested limits and
 * composite the glyphs. State keeps the results of lookups, failed ones included, so a missing
 * font is not searched for and logged on every draw. If the constructor cannot start SDL_ttf,
 * render() returns false.
 */
#include "backends/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <tuple>

#include "platform/core/log.h"
#include "platform/media/fonts.h"

namespace flick {

struct SdlTextRasterizer::State {
  bool ttf_ok = false;
  std::map<std::string, std::optional<Face>> resolved;  // nothing: the font fell back to the default
  std::optional<Face> default_face;
  bool default_tried = false;
  std::optional<Face> cjk_face;
  bool cjk_tried = false;
  // Keyed by file, face index and pixel size. The handles are owned here and closed by the
  // destructor; null marks a face that would not open.
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
  std::set<std::string> failed_files;
};

namespace {

// Where Debian puts the faces the game falls back to when no lookup finds one.
const char* const kDefaultFiles[] = {
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
const char* const kCjkFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr int kCjkKoreanIndex = 1;

// Decodes one UTF-8 sequence at `i`; invalid bytes read as U+FFFD, one byte each.
char32_t next_code_point(const std::string& s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // Number of bytes that follow the lead byte, read from its top bits: 0xC3 >> 5 is 6, so one
  // follows. -1 marks a byte that cannot lead.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return c;
  }
  // A sequence cut off by the end of the string counts as invalid, which keeps s[i + k] in range.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xfffd;
  }
  // Keeps the payload bits of the lead byte. For C3 A9 the mask is 0x1f, leaving 3, and the loop
  // appends six bits: (3 << 6) | 0x29 = 0xE9.
  char32_t cp = c & (0x3f >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    cp = (cp << 6) | (n & 0x3f);
  }
  i += extra + 1;
  return cp;
}

struct Piece {
  std::string text;
  Color color;
  TTF_Font* font = nullptr;
  bool space = false;
  bool newline = false;
};

struct Placed {
  std::string text;
  Color color;
  TTF_Font* font = nullptr;
  int x = 0;
};

struct Line {
  std::vector<Placed> pieces;
  int width = 0;  // without trailing spaces
};

int text_width(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Draws white glyph coverage in `color` over the picture, straight alpha.
void composite(Image& dst, SDL_Surface* glyphs, int at_x, int at_y, const Color& color) {
  // This format has the bytes in the order R, G, B, A on any machine, so byte 3 is the coverage.
  SDL_Surface* src = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
  if (!src) return;
  SDL_LockSurface(src);
  for (int y = 0; y < src->h; ++y) {
    int dy = at_y + y;
    if (dy < 0 || dy >= dst.height) continue;
    const std::uint8_t* row = static_cast<const std::uint8_t*>(src->pixels) + static_cast<std::size_t>(y) * src->pitch;
    for (int x = 0; x < src->w; ++x) {
      int dx = at_x + x;
      if (dx < 0 || dx >= dst.width) continue;
      float a = row[x * 4 + 3] / 255.0f * std::clamp(color.a, 0.0f, 1.0f);
      // Skipping empty pixels also keeps oa above zero for the division below.
      if (a <= 0) continue;
      std::uint8_t* d = dst.rgba.data() + (static_cast<std::size_t>(dy) * dst.width + dx) * 4;
      float da = d[3] / 255.0f;
      float oa = a + da * (1 - a);
      float c[3] = {color.r, color.g, color.b};
      for (int k = 0; k < 3; ++k) {
        // Colours are weighted by alpha, then divided by the result's alpha. White at a = 0.5 over
        // black at da = 0.5 gives oa = 0.75 and v = 0.5 / 0.75, stored as 170.
        float v = (std::clamp(c[k], 0.0f, 1.0f) * a + d[k] / 255.0f * da * (1 - a)) / oa;
        d[k] = static_cast<std::uint8_t>(std::lround(v * 255));
      }
      d[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
    }
  }
  SDL_UnlockSurface(src);
  SDL_FreeSurface(src);
}

}  // namespace

SdlTextRasterizer::SdlTextRasterizer(AssetLibrary& assets, FontLookup* lookup, Log& log)
    : assets_(assets), lookup_(lookup), log_(log), state_(std::make_unique<State>()) {
  state_->ttf_ok = TTF_Init() == 0;
  if (!state_->ttf_ok) log_.error(std::string("text: cannot start the font renderer: ") + TTF_GetError());
}

SdlTextRasterizer::~SdlTextRasterizer() {
  // Fonts must be closed while SDL_ttf is still running.
  for (auto& [key, font] : state_->fonts)
    if (font) TTF_CloseFont(font);
  if (state_->ttf_ok) TTF_Quit();
}

// Returns null only when there is no default face. The pointer stays valid while the rasterizer
// lives, as map entries do not move and are not erased.
const SdlTextRasterizer::Face* SdlTextRasterizer::resolve(const std::string& font) {
  State& s = *state_;
  if (font.empty()) {
    if (!s.default_tried) {
      s.default_tried = true;
      if (lookup_) {
        FontAsset def;
        def.family = "Noto Sans";
        def.style = "Regular";
        def.file_hint = "NotoSans-Regular.ttf";  // where the font files are the game's own (the browser)
        if (auto face = lookup_->find(def)) s.default_face = Face{face->file, face->index};
      }
      std::error_code ec;
      for (const char* file : kDefaultFiles)
        if (!s.default_face && std::filesystem::is_regular_file(file, ec)) s.default_face = Face{file, 0};
      if (!s.default_face) log_.error("text: no default font is installed (fonts-noto-core or fonts-dejavu-core)");
    }
    return s.default_face ? &*s.default_face : nullptr;
  }
  auto it = s.resolved.find(font);
  if (it == s.resolved.end()) {
    std::optional<Face> face;
    FontAsset asset;
    std::string error;
    if (!load_font_asset(assets_, font, asset, &error)) {
      log_.error("text: " + error + "; drawing in the default font");
    } else if (auto found = lookup_ ? lookup_->find(asset) : std::nullopt) {
      face = Face{found->file, found->index};
    } else {
      log_.error("text: font \"" + font + "\": no installed font of the family \"" + asset.family +
                 "\"; drawing in the default font");
    }
    it = s.resolved.emplace(font, face).first;
  }
  return it->second ? &*it->second : resolve("");
}

std::string SdlTextRasterizer::face_file_of(const std::string& font) {
  const Face* f = resolve(font);
  return f ? f->file : "";
}

void* SdlTextRasterizer::open(const Face& face, int pixel_size) {
  State& s = *state_;
  auto key = std::make_tuple(face.file, face.index, pixel_size);
  auto it = s.fonts.find(key);
  if (it != s.fonts.end()) return it->second;
  // A failed open is cached as null for this size, while failed_files limits the log to one line
  // per file across sizes.
  TTF_Font* f = s.ttf_ok ? TTF_OpenFontIndex(face.file.c_str(), pixel_size, face.index) : nullptr;
  if (f) {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(f, 1);
  } else if (s.failed_files.insert(face.file).second) {
    log_.error("text: cannot open the font file " + face.file + ": " + TTF_GetError());
  }
  s.fonts[key] = f;
  return f;
}

bool SdlTextRasterizer::render(const TextRequest& request, TextBitmap& out) {
  State& s = *state_;
  if (!s.ttf_ok) return false;
  int size = std::clamp(request.pixel_size, 4, 512);
  TTF_Font* primary = nullptr;
  if (const Face* f = resolve(request.font)) primary = static_cast<TTF_Font*>(open(*f, size));
  // resolve() already covers names without a face; this covers a face that was found but whose
  // file does not open.
  if (!primary && !request.font.empty())
    if (const Face* f = resolve("")) primary = static_cast<TTF_Font*>(open(*f, size));
  if (!primary) return false;
  TTF_Font* cjk = nullptr;
  // Picks the font for a character the primary one lacks. The CJK face is searched for once per
  // rasterizer and opened at this size when first needed. If it lacks the glyph too, the primary
  // font draws its missing-glyph mark.
  auto fallback_for = [&](char32_t cp) -> TTF_Font* {
    if (!s.cjk_tried) {
      s.cjk_tried = true;
      if (lookup_) {
        FontAsset a;
        a.family = "Noto Sans CJK KR";
        a.lang = "ko";
        if (auto face = lookup_->find(a)) s.cjk_face = Face{face->file, face->index};
      }
      std::error_code ec;
      if (!s.cjk_face && std::filesystem::is_regular_file(kCjkFile, ec)) s.cjk_face = Face{kCjkFile, kCjkKoreanIndex};
    }
    if (!cjk && s.cjk_face) cjk = static_cast<TTF_Font*>(open(*s.cjk_face, size));
    return cjk && TTF_GlyphIsProvided32(cjk, static_cast<Uint32>(cp)) ? cjk : primary;
  };

  // Words, spaces and line breaks, each in one font and colour.
  std::vector<Piece> pieces;
  for (const TextRun& run : request.runs) {
    std::size_t i = 0;
    while (i < run.text.size()) {
      std::size_t at = i;
      char32_t cp = next_code_point(run.text, i);
      std::string ch = run.text.substr(at, i - at);
      if (cp == '\r') continue;
      if (cp == '\n') {
        pieces.push_back({"", run.color, primary, false, true});
        continue;
      }
      bool space = cp == ' ' || cp == '\t';
      TTF_Font* font = space || TTF_GlyphIsProvided32(primary, static_cast<Uint32>(cp)) ? primary : fallback_for(cp);
      if (space) ch = " ";
      Piece* last = pieces.empty() ? nullptr : &pieces.back();
      // Word characters join the last piece while font and colour match. Spaces stay separate, one
      // piece each, so that a line can break after them and drop them at its start.
      if (last && !last->newline && last->space == space && last->font == font && last->color == run.color && !space)
        last->text += ch;
      else
        pieces.push_back({ch, run.color, font, space, false});
    }
  }

  // Lines: explicit breaks, then words that would pass the wrap width start a new line.
  std::vector<Line> lines(1);
  int x = 0;
  for (const Piece& p : pieces) {
    if (p.newline) {
      lines.emplace_back();
      x = 0;
      continue;
    }
    int w = text_width(p.font, p.text);
    // With a wrap width of 100, a word of 40 at x = 65 would end at 105 and moves to the next
    // line. The x > 0 test lets a word wider than the limit stay on a fresh line.
    if (request.wrap_width > 0 && !p.space && x > 0 && x + w > request.wrap_width) {
      lines.emplace_back();
      x = 0;
    }
    if (p.space && x == 0 && lines.size() > 1 && lines.back().pieces.empty())
      continue;  // no leading space after a wrap
    Line& line = lines.back();
    if (!line.pieces.empty() && line.pieces.back().font == p.font && line.pieces.back().color == p.color)
      line.pieces.back().text += p.text;
    else
      line.pieces.push_back({p.text, p.color, p.font, x});
    x += w;
    if (!p.space) line.width = x;
  }
  // Merged pieces are measured again so that kerning across a space is counted.
  for (Line& line : lines) {
    int px = 0;
    for (Placed& p : line.pieces) {
      p.x = px;
      px += text_width(p.font, p.text);
    }
    if (!line.pieces.empty()) {
      const Placed& last = line.pieces.back();
      // Trailing spaces are left out so that they do not push centred or right-aligned text to the
      // left.
      std::string trimmed = last.text;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      line.width = last.x + text_width(last.font, trimmed);
    } else {
      line.width = 0;
    }
  }

  int skip = TTF_FontLineSkip(primary), ascent = TTF_FontAscent(primary);
  // Once the CJK font has been opened, the larger metrics of the two set the line height for the
  // whole picture.
  if (cjk) {
    skip = std::max(skip, TTF_FontLineSkip(cjk));
    ascent = std::max(ascent, TTF_FontAscent(cjk));
  }
  bool cut = false;
  if (request.max_height > 0) {
    // Whole lines only, and at least one: a height of 50 with a skip of 20 keeps 2 lines, a height
    // of 10 keeps 1.
    std::size_t fit = static_cast<std::size_t>(std::max(1, request.max_height / std::max(skip, 1)));
    if (lines.size() > fit) {
      lines.resize(fit);
      cut = true;
    }
  }
  // Starts at 1 so that empty text still gives a picture with a pixel column.
  int width = 1;
  for (const Line& line : lines) width = std::max(width, line.width);
  int natural_width = width;
  if (request.max_width > 0 && width > request.max_width) {
    cut = true;
    width = request.max_width;
    // What lies past the right edge is never drawn: pieces that start there are dropped, and the
    // one that crosses it keeps the characters that reach it.
    for (Line& line : lines) {
      float align = request.alignment == UITextAlignment::kLeft    ? 0
                    : request.alignment == UITextAlignment::kRight ? 1
                                                                   : 0.5f;
      // The share of spare width that goes on the left: a line of 60 in 100, centred, starts at
      // 20. A line that is too wide starts at 0.
      int offset = static_cast<int>(std::lround((width - std::min(line.width, width)) * align));
      if (line.width <= width) continue;
      line.width = width;
      std::erase_if(line.pieces, [&](const Placed& p) { return offset + p.x >= width; });
      for (Placed& p : line.pieces) {
        int extent = 0, count = 0;
        if (offset + p.x + text_width(p.font, p.text) <= width) continue;
        if (TTF_MeasureUTF8(p.font, p.text.c_str(), width - offset - p.x, &extent, &count) != 0) continue;
        std::size_t at = 0;
        // k runs up to count inclusive, so one character more than fits is kept and composite()
        // clips it at the edge. Stepping by code point avoids a cut inside a UTF-8 sequence.
        for (int k = 0; k <= count && at < p.text.size(); ++k) next_code_point(p.text, at);
        p.text.resize(at);
      }
    }
  }
  Image image;
  image.width = width;
  image.height = std::max(1, skip * static_cast<int>(lines.size()));
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  SDL_Color white{255, 255, 255, 255};
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float align = request.alignment == UITextAlignment::kLeft    ? 0
                  : request.alignment == UITextAlignment::kRight ? 1
                                                                 : 0.5f;
    int offset = static_cast<int>(std::lround((width - std::min(line.width, width)) * align));
    for (const Placed& p : line.pieces) {
      std::string trimmed = p.text;
      if (trimmed.find_first_not_of(' ') == std::string::npos) continue;
      // Rendered in white, as composite() reads only the alpha and applies the piece's colour
      // itself.
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(p.font, p.text.c_str(), white);
      if (!glyphs) continue;
      // Aligns the baselines: with a line ascent of 20, a font whose own ascent is 16 moves down
      // by 4.
      int top = static_cast<int>(li) * skip + (ascent - TTF_FontAscent(p.font));
      composite(image, glyphs, offset + p.x, top, p.color);
      SDL_FreeSurface(glyphs);
    }
  }
  // out is written only from here on, so a false return leaves it unchanged.
  out.image = std::move(image);
  out.line_count = static_cast<int>(lines.size());
  out.cut = cut;
  out.natural_width = natural_width;
  return true;
}

}  // namespace flick
