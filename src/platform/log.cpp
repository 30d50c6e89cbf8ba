#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace flick {

namespace {
constexpr std::size_t kRecentCap = 100'000;
}

void Log::info(std::string_view text) { write(text); }

void Log::error(std::string_view text) { write("error: " + std::string(text)); }

void Log::remove_sink(LogSink* sink) { std::erase(sinks_, sink); }

void Log::write(std::string_view line) {
  if (recent_.size() >= kRecentCap) recent_.erase(recent_.begin(), recent_.begin() + kRecentCap / 2);
  recent_.emplace_back(line);
  for (LogSink* s : sinks_) s->write_line(line);
}

void StdoutLogSink::write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace flick
