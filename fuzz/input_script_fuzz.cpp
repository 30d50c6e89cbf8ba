// The input script reader on arbitrary bytes (libFuzzer). See input_script_check.h for what is checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "input_script_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem =
      flick::fuzz::check_input_script_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "input script: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
