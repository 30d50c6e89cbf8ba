// The service's dispatcher on arbitrary request scripts (libFuzzer). See services_request_check.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services_request_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem =
      flick::fuzz::check_services_requests(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "services: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
