// The platform's image decoder on arbitrary bytes (libFuzzer), reached through the ImageDecoder
// interface. See image_decoder_check.h for what is checked. The decoder is made by
// make_fuzzed_image_decoder(), in the one source file the build names for it (FLICK_FUZZ_DECODER_SOURCE).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "image_decoder_check.h"
#include "platform/media/image_decode.h"

namespace flick::fuzz {
std::unique_ptr<ImageDecoder> make_fuzzed_image_decoder();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<flick::ImageDecoder> decoder = flick::fuzz::make_fuzzed_image_decoder();
  std::string problem =
      flick::fuzz::check_image_bytes(*decoder, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "image decoder: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
