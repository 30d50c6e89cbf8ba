// png_module.cpp — the image decoder on libpng and libjpeg-turbo, built as the module
// libflick_png.so (platform/system/module.h) that backends/png/png_image_decoder.h opens on the first
// picture a run decodes. It needs no symbol of the game: everything it uses of the platform is
// defined in platform/media/image_decode.h.
#include "backends/png/png_module.h"

#include <png.h>

#include "platform/media/image_decode.h"
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace flick {

namespace {

// Lets a failing path store its text and return false in one step. The text is dropped when the
// caller passed a null error pointer.
struct Failure {
  std::string* error;
  bool operator()(const std::string& what) const {
    if (error) *error = what;
    return false;
  }
};

std::string over_size(int w, int h, const ImageLimits& limits) {
  return "image of " + std::to_string(w) + "x" + std::to_string(h) + " is over the limit of " +
         std::to_string(limits.max_width) + "x" + std::to_string(limits.max_height);
}

bool decode_png(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out, Failure fail) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return fail(std::string("damaged image header: ") + image.message);
  int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  // The unsigned fields are tested as well, since a width of 0x80000000 cast to int turns negative
  // and would pass w > limits.max_width. The message clamps both for the same reason.
  if (image.width > 0x7fffffffU || image.height > 0x7fffffffU || w > limits.max_width || h > limits.max_height) {
    png_image_free(&image);
    return fail(over_size(static_cast<int>(std::min<png_uint_32>(image.width, 0x7fffffffU)),
                          static_cast<int>(std::min<png_uint_32>(image.height, 0x7fffffffU)), limits));
  }
  // Set before PNG_IMAGE_SIZE is used, as the format decides the bytes per pixel: a 2x3 picture
  // needs 2 * 3 * 4 = 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, img.rgba.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    return fail("cannot decode image: " + why);
  }
  png_image_free(&image);
  out = std::move(img);
  return true;
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back here. A
// warning (data the library had to patch up, such as a missing end) counts as an error too.
struct JpegErrors {
  // Must stay the first member: libjpeg hands back only a pointer to mgr, and the callbacks cast
  // it to the whole JpegErrors.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool warned = false;
  char message[JMSG_LENGTH_MAX] = {};
};

void jpeg_error_exit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void jpeg_emit_message(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  // Levels below zero are warnings; the others are trace output and are ignored. The first
  // warning's text is kept, and decoding goes on until decode_jpeg tests warned.
  if (level < 0 && !errors->warned) {
    errors->warned = true;
    info->err->format_message(info, errors->message);
  }
}

bool decode_jpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out, Failure fail) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jpeg_error_exit;
  errors.mgr.emit_message = jpeg_emit_message;
  // Everything the jump may cross is declared before it.
  Image img;
  // Volatile because it changes between setjmp and a possible longjmp; a plain local could hold a
  // stale value when the error text is chosen.
  volatile bool in_header = true;
  // Set before jpeg_create_decompress, since that call can already report an error. info starts
  // zeroed, so it can be destroyed here even if creation did not finish.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return fail(std::string(in_header ? "damaged image header: " : "cannot decode image: ") + errors.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  in_header = false;
  int w = static_cast<int>(info.image_width), h = static_cast<int>(info.image_height);
  if (w <= 0 || h <= 0) {
    jpeg_destroy_decompress(&info);
    return fail("image has no pixels");
  }
  if (w > limits.max_width || h > limits.max_height) {
    jpeg_destroy_decompress(&info);
    return fail(over_size(w, h, limits));
  }
  // Belongs after the header read, which fills in the defaults, and before the start, which uses
  // them. This libjpeg-turbo extension gives the four bytes per pixel that the buffer is sized
  // for.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  // output_scanline advances with each row read and so gives the row's place: row 3 of a picture
  // 10 wide starts at byte 3 * 10 * 4 = 120.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = img.rgba.data() + static_cast<std::size_t>(info.output_scanline) * w * 4;
    jpeg_read_scanlines(&info, &row, 1);
    if (errors.warned) break;
  }
  // Finishing reads on to the end marker and can itself raise a warning, so warned is tested once
  // more after it.
  if (!errors.warned) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (errors.warned) return fail(std::string("truncated JPEG image: ") + errors.message);
  out = std::move(img);
  return true;
}

class LibpngDecoder final : public ImageDecoder {
 public:
  bool decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out, std::string* error) override;
};

}  // namespace

bool LibpngDecoder::decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out,
                           std::string* error) {
  Failure fail{error};
  if (bytes.size() > limits.max_bytes)
    return fail("image of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                std::to_string(limits.max_bytes));
  switch (sniff_image_format(bytes)) {
    case ImageFormat::kPng:
      return decode_png(bytes, limits, out, fail);
    case ImageFormat::kJpeg:
      return decode_jpeg(bytes, limits, out, fail);
    case ImageFormat::kUnknown:
      break;
  }
  return fail("not a PNG or JPEG image");
}

}  // namespace flick

// Found by name at run time, so the unmangled symbol must equal kPngModuleEntry. The caller owns
// the new decoder.
extern "C" __attribute__((visibility("default"))) flick::ImageDecoder* flick_make_image_decoder(int abi) {
  return abi == flick::kPngModuleAbi ? new flick::LibpngDecoder() : nullptr;
}
