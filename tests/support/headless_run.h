// headless_run.h — runs build/flickgame headless as a process for scenario tests and reads what
// the run left behind: the debug log (standard output), the trace's events with their frames and
// times, the scenes in the order they opened, and the snapshot's objects, fields and stored keys.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"

namespace flick::testing {

using Lines = std::vector<std::string>;

Lines split_lines(const std::string& text);

// One trace line: "FRAME TIME EVENT ARGS".
struct TraceEvent {
  long frame = 0;
  double time = 0;
  std::string text;  // "EVENT ARGS"
  bool operator==(const TraceEvent&) const = default;
};

struct SceneVisit {
  std::string name;
  double time = 0;  // the start of the scene's first frame
  bool operator==(const SceneVisit&) const = default;
};

struct HeadlessRun {
  ProcessResult process;
  Lines log;  // standard output and standard error, one line each
  std::vector<TraceEvent> trace;
  std::string trace_text;   // the trace file as written
  nlohmann::json snapshot;  // null when none was written

  // The trace events that begin with `prefix`, as "EVENT ARGS".
  Lines events(const std::string& prefix) const;
  // The times of the trace events that are exactly `event`; the first of them, or -1.
  std::vector<double> times(const std::string& event) const;
  double time_of(const std::string& event) const;
  std::vector<SceneVisit> scene_visits() const;
  Lines scenes() const;  // names only

  int count(const std::string& line) const;  // log lines equal to `line`
  bool logged_containing(const std::string& text) const;
  Lines errors() const;  // log lines beginning with "error: "

  // The snapshot: an object by path, whether it is active, a component's field, a stored key.
  const nlohmann::json* object(const std::string& path) const;
  bool shown(const std::string& path) const;
  nlohmann::json field(const std::string& path, const std::string& type, const std::string& name) const;
  nlohmann::json pref(const std::string& key) const;
};

struct HeadlessOptions {
  std::string input;  // an input script's text, written to a file and passed with --input
  std::string env;    // variables put before the command (NAME=VALUE ...)
  std::string assets = FLICK_ASSETS_DIR;
  bool snapshot = true;  // pass --snapshot
};

// Runs `flickgame --headless --assets ... --trace ... [--snapshot ...] [--input ...] ARGS` in a fresh
// temporary folder. The locale variables are cleared (so no run depends on the machine's) unless
// `env` sets them again.
HeadlessRun run_headless(const std::string& args, const HeadlessOptions& options = {});

// An input script's events with their times moved on by `offset` seconds (to the microsecond);
// comments, blank lines and the lines that hold `drop` (when it is not empty) are left out.
std::string shifted_script(const std::string& text, double offset, const std::string& drop = {});

// The save record of the store at `prefs`, as `flickgame save show` prints it (null if unreadable).
nlohmann::json stored_record(const std::string& prefs, const std::string& assets = FLICK_ASSETS_DIR);

}  // namespace flick::testing
