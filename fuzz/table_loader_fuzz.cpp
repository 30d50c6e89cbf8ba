// The table loader on arbitrary bytes (libFuzzer). See table_loader_check.h for what is checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "table_loader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = flick::fuzz::check_table_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "table loader: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
