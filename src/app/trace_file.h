// trace_file.h — writes trace events to a file as "FRAME TIME EVENT ARGS": FRAME counted from 0,
// TIME the frame's start in seconds with 6 decimals, ARGS verbatim (line feeds as \n).
#pragma once

#include <cstdio>
#include <string>

#include "platform/log.h"
#include "platform/trace.h"

namespace flick {

class Engine;

class TraceFile : public Trace, public LogSink {
 public:
  TraceFile(Engine& engine, std::FILE* file) : engine_(engine), file_(file) {}
  void event(std::string_view name, std::string_view args) override;
  // Every debug-log line becomes "log TEXT".
  void write_line(std::string_view line) override { event("log", line); }

 private:
  Engine& engine_;
  std::FILE* file_;
};

}  // namespace flick
