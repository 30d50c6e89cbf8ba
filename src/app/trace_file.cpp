/*
 * Trace events and debug-log lines all pass through event(), which stamps them from the engine
 * given to record() and drops them until then.
 */
#include "app/trace_file.h"

#include <cinttypes>

#include "platform/runtime/engine.h"

namespace flick {

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  // Only an open file gets this far, so the destructor closes file_ without a null check.
  return std::unique_ptr<TraceFile>(new TraceFile(file));
}

TraceFile::~TraceFile() { std::fclose(file_); }

void TraceFile::record(Engine& engine) {
  engine_ = &engine;
  engine.set_trace(this);
}

void TraceFile::event(std::string_view name, std::string_view args) {
  if (!engine_) return;
  std::int64_t us = engine_->frame_start_micros();
  // Zero padding keeps the fraction right: 2000042 us prints as 2.000042, not 2.42.
  std::fprintf(file_, "%" PRIu64 " %" PRId64 ".%06" PRId64 " ", static_cast<std::uint64_t>(engine_->frame_count()),
               us / 1'000'000, us % 1'000'000);
  std::fwrite(name.data(), 1, name.size(), file_);
  if (!args.empty()) {
    std::fputc(' ', file_);
    // Escaping keeps a multi-line log message on one trace line.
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
