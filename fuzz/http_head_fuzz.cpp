// The service's request-head reader on arbitrary bytes (libFuzzer). See http_head_check.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "http_head_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = flick::fuzz::check_http_head(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "http head: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
