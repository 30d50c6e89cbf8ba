// image_decoder_check.h — an image decoder on arbitrary bytes, shared by the fuzz target and the
// test that replays its corpus. The decoder is reached only through the ImageDecoder interface,
// so any decoder the platform provides can be checked. The outcome is checked:
//   - a refusal says why and leaves the output image as it was;
//   - a decoded image is within the limits, has pixels, and holds width × height × 4 bytes;
//   - decoding the same bytes again gives the same pixels.
// Small limits are used too, so that the checks before decoding are reached as well.
#pragma once

#include <string>
#include <string_view>

namespace flick {
class ImageDecoder;
}

namespace flick::fuzz {

// "" when every property holds, otherwise what broke.
std::string check_image_bytes(ImageDecoder& decoder, std::string_view bytes);

}  // namespace flick::fuzz
