// The settings reader on arbitrary bytes (libFuzzer). See settings_check.h for what is checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "settings_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = flick::fuzz::check_settings_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "settings: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
