/*
 * Decodes the bytes under two sets of limits, and stops at the first set that shows a problem.
 * check_with does one set: a refusal is compared with a copy of the prefilled output, a success is
 * measured against the limits and then repeated into a fresh image.
 */
#include "image_decoder_check.h"

#include "platform/media/image_decode.h"

namespace flick::fuzz {

namespace {

std::string check_with(ImageDecoder& decoder, std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  Image out;
  // The output starts as a filled 7 by 3 image of 84 bytes, so that a refusal which clears or
  // resizes it shows up.
  out.width = 7;
  out.height = 3;
  out.rgba.assign(7 * 3 * 4, 0x5a);
  const Image before = out;
  std::string error;
  if (!decoder.decode(bytes, limits, out, &error)) {
    if (error.empty()) return "a refusal without a reason";
    if (out.width != before.width || out.height != before.height || out.rgba != before.rgba)
      return "a refusal changed the output image";
    return {};
  }
  if (bytes.size() > limits.max_bytes) return "a file over the byte limit was decoded";
  if (out.width <= 0 || out.height <= 0) return "a decoded image has no pixels";
  if (out.width > limits.max_width || out.height > limits.max_height) return "a decoded image is over the limits";
  if (out.rgba.size() != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4)
    return "a decoded image's pixels do not match its size";
  Image again;
  if (!decoder.decode(bytes, limits, again, &error) || again.width != out.width || again.height != out.height ||
      again.rgba != out.rgba)
    return "the same bytes decode differently";
  return {};
}

}  // namespace

std::string check_image_bytes(ImageDecoder& decoder, std::string_view bytes) {
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::string problem = check_with(decoder, data, ImageLimits{});
  // From 3 bytes up this byte limit is below the input's size (10 bytes give 6), so decoding must
  // then be refused.
  if (problem.empty()) problem = check_with(decoder, data, ImageLimits{bytes.size() / 2 + 1, 16, 8});
  return problem;
}

}  // namespace flick::fuzz
