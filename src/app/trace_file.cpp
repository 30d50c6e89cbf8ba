#include "app/trace_file.h"

#include <cinttypes>

#include "platform/runtime/engine.h"

namespace flick {

void TraceFile::event(std::string_view name, std::string_view args) {
  std::int64_t us = engine_.frame_start_micros();
  std::fprintf(file_, "%" PRIu64 " %" PRId64 ".%06" PRId64 " ", static_cast<std::uint64_t>(engine_.frame_count()),
               us / 1'000'000, us % 1'000'000);
  std::fwrite(name.data(), 1, name.size(), file_);
  if (!args.empty()) {
    std::fputc(' ', file_);
    for (char c : args) {
      if (c == '\n')
        std::fputs("\\n", file_);
      else
        std::fputc(c, file_);
    }
  }
  std::fputc('\n', file_);
}

}  // namespace flick
