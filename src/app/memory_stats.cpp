/*
 * Samples the process's memory and writes it with the engine's object counts, one flushed line per
 * call. MemoryStats owns its file from open until destruction, whereas the sampling function keeps
 * no state.
 */
#include "app/memory_stats.h"

#include <malloc.h>

#include <cinttypes>

#include "platform/runtime/engine.h"

namespace flick {

ProcessMemory read_process_memory() {
  ProcessMemory m;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      std::uint64_t kib = 0;
      // sscanf returns 1 only when the label matches and a number follows, so other lines leave
      // the fields alone and a missing one stays 0.
      if (std::sscanf(line, "VmRSS: %" SCNu64, &kib) == 1) m.rss_kib = kib;
      if (std::sscanf(line, "VmHWM: %" SCNu64, &kib) == 1) m.peak_kib = kib;
    }
    std::fclose(status);
  }
#if defined(__GLIBC__)
  struct mallinfo2 heap = mallinfo2();
  m.heap_bytes = heap.uordblks + heap.hblkhd;  // in use from the arenas, and blocks mapped on their own
#endif
  return m;
}

std::unique_ptr<MemoryStats> MemoryStats::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  // make_unique could not reach the private constructor, hence the plain new.
  return std::unique_ptr<MemoryStats>(new MemoryStats(file));
}

MemoryStats::~MemoryStats() { std::fclose(file_); }

void MemoryStats::record(int match, const Engine& engine) {
  ProcessMemory m = read_process_memory();
  std::fprintf(file_,
               "match %d frame %" PRIu64 " objects %zu components %zu routines %zu rss_kib %" PRIu64
               " peak_kib %" PRIu64 " heap_bytes %" PRIu64 "\n",
               match, static_cast<std::uint64_t>(engine.frame_count()), engine.object_count(), engine.component_count(),
               engine.routine_count(), m.rss_kib, m.peak_kib, m.heap_bytes);
  std::fflush(file_);
}

}  // namespace flick
