// memory_stats.h — the soak's measuring point: at each game over of an autoplayed run, one line
// with the world's size (live objects, components and routines) and the process's memory as the
// kernel and the allocator see it. The world's counts repeat for a seed; the memory figures do not,
// which is why they go to their own file and never into the trace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace flick {

class Engine;

// The process's memory now. Linux: VmRSS and VmHWM of /proc/self/status (0 when unreadable);
// the heap is what glibc's allocator has handed out and not taken back (0 with another allocator).
struct ProcessMemory {
  std::uint64_t rss_kib = 0;   // resident now
  std::uint64_t peak_kib = 0;  // the most ever resident (the high-water mark)
  std::uint64_t heap_bytes = 0;
};
ProcessMemory read_process_memory();

class MemoryStats {
 public:
  // Creates (or empties) the file; nullptr when it cannot be written.
  static std::unique_ptr<MemoryStats> open(const std::string& path);
  ~MemoryStats();
  MemoryStats(const MemoryStats&) = delete;
  MemoryStats& operator=(const MemoryStats&) = delete;

  // Writes "match N frame F objects O components C routines R rss_kib K peak_kib K heap_bytes B"
  // and flushes it, so that the lines so far survive a run that is stopped.
  void record(int match, const Engine& engine);

 private:
  explicit MemoryStats(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace flick
