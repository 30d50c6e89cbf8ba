// The scene and template reader on arbitrary bytes (libFuzzer). See scene_reader_check.h for what
// is checked. References resolve against the shipped assets folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "scene_reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem =
      flick::fuzz::check_scene_bytes(std::string_view(reinterpret_cast<const char*>(data), size), FLICK_ASSETS_DIR);
  if (!problem.empty()) {
    std::fprintf(stderr, "scene reader: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
