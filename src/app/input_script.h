// input_script.h — scripted input for the headless player: one event per line, "T VERB ARGS",
// T in seconds; "#" starts a comment. An event applies in the first frame whose start is at or
// after round(T × 10^6) µs; several events in one frame apply in file order. A byte-order mark
// before the first line is skipped, and a carriage return ending a line is not part of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace flick {

class Engine;

struct ScriptEvent {
  std::int64_t time_us = 0;
  std::string verb;
  // The words after the verb; for a verb that takes the rest of the line, that text as written
  // (from its first non-blank character to the end of the line or a comment), as one argument.
  std::vector<std::string> args;
  int line = 0;
};

// What a verb may do when its event applies.
struct VerbContext {
  Engine& engine;
  // Runs `action` at the start of the next frame, before that frame's own events.
  std::function<void(std::function<void()> action)> next_frame;
};

struct VerbRule {
  // Checks the arguments when the script is read; returns an error text, or nothing when fine.
  std::function<std::optional<std::string>(const std::vector<std::string>& args)> check;
  std::function<void(VerbContext&, const ScriptEvent&)> apply;
  bool takes_rest_of_line = false;  // the arguments are the rest of the line as written (pref)
};

class InputVerbs {
 public:
  // The verbs every build knows: down, move, up, key, quit, send, pref, focus, shot.
  static InputVerbs& instance();
  void add(std::string name, VerbRule verb_rule) { verbs_[std::move(name)] = std::move(verb_rule); }
  const VerbRule* find(const std::string& name) const {
    auto it = verbs_.find(name);
    return it == verbs_.end() ? nullptr : &it->second;
  }

 private:
  InputVerbs();
  std::map<std::string, VerbRule> verbs_;
};

// Plays a read script into the engine, frame by frame: at the start of each frame the input's
// per-frame flags are cleared, actions a verb left for this frame run, then every event whose time
// has come applies, in file order.
class ScriptPlayer {
 public:
  ScriptPlayer(Engine& engine, const std::vector<ScriptEvent>& script);
  // Call once per frame, before the frame runs, with the frame's start in virtual microseconds.
  void begin_frame(std::int64_t frame_start_us);

 private:
  Engine& engine_;
  const std::vector<ScriptEvent>& script_;
  std::size_t next_ = 0;
  std::vector<std::function<void()>> due_next_frame_;
  VerbContext verbs_;
};

// The latest time a script may name, in seconds (about 31 years): later times are a bad line,
// not a time the virtual clock in microseconds cannot hold.
constexpr double kLatestScriptSeconds = 1e9;
constexpr std::int64_t kLatestScriptMicros = static_cast<std::int64_t>(kLatestScriptSeconds * 1e6);
// Words of a script are quoted in an error line as quoted_text() (platform/core/log.h) writes them:
// escaped and cut after kMostQuotedBytes, so that one bad line stays one readable line, of at most
// kMostScriptErrorBytes with a short file name.
constexpr std::size_t kMostScriptErrorBytes = 512;

// Reads a script; false with "FILE:LINE: what" on the first bad line.
bool parse_input_script(const std::string& file, const std::string& text, std::vector<ScriptEvent>& out,
                        std::string* error);

// A preference write, "KEY=int:N" or "KEY=str:TEXT", as the script's pref verb and the command
// line's --pref write it: the key ends at the first "=int:" or "=str:", so it may hold "=";
// TEXT is everything after, as written. False with the reason when the text is not one.
struct PrefAssignment {
  std::string key;
  std::variant<std::int32_t, std::string> value;
};
bool parse_pref_assignment(std::string_view text, PrefAssignment& out, std::string& error);

}  // namespace flick
