// trace_file.h — writes trace events to a file as "FRAME TIME EVENT ARGS": FRAME counted from 0,
// TIME the frame's start in seconds with 6 decimals, ARGS verbatim (line feeds as \n).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace flick {

class Engine;

class TraceFile : public Trace, public LogSink {
 public:
  // Creates (or empties) the file; nullptr when it cannot be written. The file is closed when
  // this is destroyed.
  static std::unique_ptr<TraceFile> open(const std::string& path);
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Becomes the engine's trace; events are stamped with its frame and time.
  void record(Engine& engine);
  void event(std::string_view name, std::string_view args) override;
  // Every debug-log line becomes "log TEXT".
  void write_line(std::string_view line) override { event("log", line); }
  // Hands what was written so far to the file, so that another program can follow a played
  // window's trace as it goes (the player calls it after each frame on the real clock).
  void flush() { std::fflush(file_); }

 private:
  explicit TraceFile(std::FILE* file) : file_(file) {}
  const Engine* engine_ = nullptr;
  std::FILE* file_;
};

}  // namespace flick
