/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pixels, and writes such pixels back out as a
 * PNG. Decoding goes from cheap checks to costly work: byte count, signature, header dimensions
 * and the JPEG end marker are tested before SDL2_image sees the data. The decoded surface is then
 * converted to one pixel layout, compared with the header and copied out row by row. The caller's
 * image is replaced only after every step has succeeded.
 */
#include "backends/sdl/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace flick {

namespace {

// Reads four bytes, most significant first: 00 00 02 80 gives 640. The caller checks that they
// exist.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Walks the segments from offset 2, just past the start-of-image marker, until a frame header
// gives the size.
bool jpeg_size(std::span<const std::uint8_t> b, int& width, int& height) {
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xff) return false;
    std::uint8_t marker = b[i + 1];
    if (marker == 0xff) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone with no length field, so only their two bytes are skipped.
    if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      i += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker, so less than 2 is damage and the
    // next segment starts at i + 2 + length.
    std::size_t length = (std::size_t{b[i + 2]} << 8) | b[i + 3];
    if (length < 2) return false;
    // C4, C8 and CC lie inside the frame range but are not frame headers, so reading a size from
    // them would give nonsense.
    bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      // Marker, length and precision take five bytes, then come height and width with two each, so
      // nine must be present.
      if (i + 9 > b.size()) return false;
      height = (b[i + 5] << 8) | b[i + 6];
      width = (b[i + 7] << 8) | b[i + 8];
      return true;
    }
    if (marker == 0xda || marker == 0xd9) return false;  // image data before any frame header
    i += 2 + length;
  }
  return false;
}

// A complete JPEG ends with its end-of-image marker (some writers pad a few bytes after it).
bool jpeg_has_end(std::span<const std::uint8_t> b) {
  // Only the last 64 bytes are searched. For 100 bytes `from` is 36, and the pairs run from (98,
  // 99) down to (36, 37), never before the window.
  std::size_t from = b.size() > 64 ? b.size() - 64 : 0;
  for (std::size_t i = b.size(); i-- > from + 1;)
    if (b[i - 1] == 0xff && b[i] == 0xd9) return true;
  return false;
}

}  // namespace

bool read_image_header_size(std::span<const std::uint8_t> b, int& width, int& height) {
  switch (sniff_image_format(b)) {
    case ImageFormat::kPng:
      // The IHDR chunk comes first: length, "IHDR", width, height.
      if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
      // PNG stores unsigned sizes; a larger value would turn negative in the casts below.
      if (be32(b.data() + 16) > 0x7fffffffU || be32(b.data() + 20) > 0x7fffffffU) return false;
      width = static_cast<int>(be32(b.data() + 16));
      height = static_cast<int>(be32(b.data() + 20));
      return true;
    case ImageFormat::kJpeg:
      return jpeg_size(b, width, height);
    case ImageFormat::kUnknown:
      return false;
  }
  return false;
}

SdlImageDecoder::SdlImageDecoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

SdlImageDecoder::~SdlImageDecoder() { IMG_Quit(); }

bool SdlImageDecoder::decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out,
                             std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  // The second bound is the largest int, because SDL takes the byte count as an int.
  if (bytes.size() > limits.max_bytes || bytes.size() > 0x7fffffffu)
    return fail("image of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                std::to_string(limits.max_bytes));
  ImageFormat format = sniff_image_format(bytes);
  if (format == ImageFormat::kUnknown) return fail("not a PNG or JPEG image");
  int w = 0, h = 0;
  if (!read_image_header_size(bytes, w, h)) return fail("damaged image header");
  if (w <= 0 || h <= 0) return fail("image has no pixels");
  if (w > limits.max_width || h > limits.max_height)
    return fail("image of " + std::to_string(w) + "x" + std::to_string(h) + " is over the limit of " +
                std::to_string(limits.max_width) + "x" + std::to_string(limits.max_height));
  if (format == ImageFormat::kJpeg && !jpeg_has_end(bytes)) return fail("truncated JPEG image");
  // The stream reads the caller's bytes in place. The typed loaders leave it open, so it is closed
  // here whether or not decoding worked.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(std::string("cannot read image: ") + SDL_GetError());
  SDL_Surface* decoded = format == ImageFormat::kPng ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  if (!decoded) return fail(std::string("cannot decode image: ") + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) return fail(std::string("cannot convert image: ") + SDL_GetError());
  // The limits were checked against the header, so a picture of another size must not get past
  // them.
  if (rgba->w != w || rgba->h != h) {
    SDL_FreeSurface(rgba);
    return fail("image size does not match its header");
  }
  Image img;
  img.width = rgba->w;
  img.height = rgba->h;
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  SDL_LockSurface(rgba);
  // Rows are copied one at a time because the surface's pitch may be larger than width * 4, while
  // the output has no padding.
  for (int y = 0; y < img.height; ++y)
    std::memcpy(img.rgba.data() + static_cast<std::size_t>(y) * img.width * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(img.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  out = std::move(img);
  return true;
}

bool write_png(const Image& image, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  // The surface borrows the image's pixels without copying them, so the image must outlive it;
  // freeing the surface leaves them alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    if (error) *error = std::string("cannot write ") + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace flick
