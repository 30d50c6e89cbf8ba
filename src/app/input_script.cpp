/*
 * Turns a text script of timed events into calls on the engine. parse_input_script() splits each
 * line into time, verb and arguments, lets the verb's rule check them and sorts the events by
 * time; ScriptPlayer::begin_frame() then applies those that have come due. InputVerbs is the table
 * both sides use: a verb's check runs while parsing and its apply during the run, so the apply
 * functions read their arguments without testing them again. A script must therefore pass the
 * parser before it is played.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "app/presenter.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/runtime/engine.h"

namespace flick {

namespace {

// Like every check in the verb table, returns the problem as text, or nothing when the arguments
// are fine.
std::optional<std::string> two_numbers(const std::vector<std::string>& args) {
  if (args.size() != 2) return "expects X Y";
  for (auto& a : args)
    if (!parse_decimal(a)) return quoted_text(a) + " is not a number";
  return std::nullopt;
}

// Dereferences without a test, because two_numbers() accepted the same two texts when the script
// was parsed.
Vec2 point(const ScriptEvent& e) {
  return {static_cast<float>(*parse_decimal(e.args[0])), static_cast<float>(*parse_decimal(e.args[1]))};
}

// Words are put back together with one blank each, however many stood between them in the script.
std::string joined(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) {
  std::string out;
  for (auto it = from; it != to; ++it) out += (out.empty() ? "" : " ") + *it;
  return out;
}

// ---- send PATH OPERATION [ARG ...] ----

// One argument as a parameter of `kind`; nothing, with the reason, when it does not convert.
// An object parameter is a path, found when the event applies (`engine` given).
std::optional<MessageArg> convert_arg(ArgKind kind, const std::string& text, Engine* engine, std::string& why) {
  switch (kind) {
    case ArgKind::kInt: {
      // The range is tested before the cast, so 2147483648 is refused rather than wrapped to a
      // negative number.
      auto v = parse_whole(text);
      if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
        return static_cast<int>(*v);
      why = quoted_text(text) + " is not an integer";
      return std::nullopt;
    }
    case ArgKind::kFloat: {
      auto v = parse_decimal(text);
      // A double beyond the float range, such as 1e39, is refused here because converting it to
      // float would be undefined.
      if (v && std::fabs(*v) <= std::numeric_limits<float>::max()) return static_cast<float>(*v);
      why = quoted_text(text) + " is not a float";
      return std::nullopt;
    }
    case ArgKind::kString:
      return text;
    case ArgKind::kObject: {
      // While the script is parsed there is no scene to search, so an empty reference fills the
      // place and the argument count and the other parameters can still be checked.
      if (!engine) return Ref<GameObject>();
      if (GameObject* o = engine->find(text)) return Ref<GameObject>(o);
      why = "no active object at " + quoted_text(text);
      return std::nullopt;
    }
    case ArgKind::kNone:
      break;
  }
  why = "takes no such parameter";
  return std::nullopt;
}

// The declared parameters of an operation, or of a message (none or one), of one component type.
std::optional<std::vector<ArgKind>> params_of(const TypeInfo& type, const std::string& name) {
  // An operation wins over a message of the same name; send_now() picks in the same order, so the
  // values it passes fit the parameters they were converted for.
  if (const OperationInfo* op = type.operation(name)) return op->params;
  if (const MessageInfo* m = type.message(name))
    return m->param == ArgKind::kNone ? std::vector<ArgKind>{} : std::vector<ArgKind>{m->param};
  return std::nullopt;
}

// The words for an empty list are chosen to fit the refusal: "takes no arguments, got 1 argument".
std::string signature(const std::vector<ArgKind>& params) {
  std::string out;
  for (ArgKind k : params) out += (out.empty() ? "" : ", ") + std::string(arg_kind_name(k));
  return out.empty() ? "no arguments" : out;
}

// The arguments converted to `params`; nothing, with the reason, when they do not fit.
std::optional<std::vector<MessageArg>> convert_args(const std::vector<ArgKind>& params,
                                                    const std::vector<std::string>& args, Engine* engine,
                                                    std::string& why) {
  // The first two words are the path and the operation, so "Ads Show_Video_Ads_Admob 1 2" gives 4
  // - 2 = 2 arguments. With fewer than two words the unsigned subtraction would wrap; check_send()
  // refuses such a line first.
  std::size_t given = args.size() - 2;
  if (given != params.size()) {
    why = "takes " + signature(params) + ", got " + std::to_string(given) + " argument" + (given == 1 ? "" : "s");
    return std::nullopt;
  }
  std::vector<MessageArg> out;
  for (std::size_t i = 0; i < params.size(); ++i) {
    auto a = convert_arg(params[i], args[i + 2], engine, why);
    // One argument that does not convert discards them all; `why` then holds the reason for that
    // one.
    if (!a) return std::nullopt;
    out.push_back(std::move(*a));
  }
  return out;
}

// Runs without an engine, so it can only compare against the registered types. Whether the object
// exists and which of its components answers is settled in send_now().
std::optional<std::string> check_send(const std::vector<std::string>& args) {
  if (args.size() < 2) return "expects PATH OPERATION [ARG ...]";
  // Some registered type must answer the operation with parameters these arguments fit.
  std::string why;
  bool known = false;
  for (const TypeInfo* type : Registry::instance().all()) {
    auto params = params_of(*type, args[1]);
    if (!params) continue;
    known = true;
    std::string reason;
    // One fitting type is enough to accept the line, since the type of the object at the path is
    // not known yet. If none fits, the first refusal met is the one reported.
    if (convert_args(*params, args, nullptr, reason)) return std::nullopt;
    if (why.empty()) why = type->name + "." + args[1] + " " + reason;
  }
  if (!known) return "no component type has an operation " + quoted_text(args[1]);
  return why;
}

// A send that cannot be carried out is logged as an error and dropped; the run goes on.
void send_now(Engine& engine, const ScriptEvent& e) {
  const std::string& path = e.args[0];
  const std::string& name = e.args[1];
  GameObject* object = engine.find(path);
  if (!object) return engine.log().error("send: no active object at " + quoted_text(path));
  // The first component of the object, in order, that answers the operation.
  for (const auto& owned : object->components()) {
    Component* component = owned.get();
    if (!component->alive()) continue;
    auto params = params_of(component->type(), name);
    if (!params) continue;
    std::string why;
    auto values = convert_args(*params, e.args, &engine, why);
    // The first component that knows the name decides: when the arguments do not fit it, no later
    // component is tried.
    if (!values)
      return engine.log().error("send: " + component->type().name + "." + name + " on " + quoted_text(path) + " " +
                                why);
    // Traced before the call, so the line stands ahead of whatever the operation itself traces.
    engine.trace("send", joined(e.args.begin(), e.args.end()));
    if (const OperationInfo* op = component->type().operation(name))
      op->invoke(*component, *values);
    else
      component->type().message(name)->invoke(*component, values->empty() ? MessageArg{} : values->front());
    return;
  }
  engine.log().error("send: no component of " + quoted_text(path) + " has an operation " + quoted_text(name));
}

// A send is made among the frame's platform events, after the clock has stepped and the input
// was read, as a button's click is: a routine it starts counts its wait from this frame's time.
void apply_send(VerbContext& c, const ScriptEvent& e) {
  Engine& engine = c.engine;
  // The event is copied into the closure because the call is made later; the engine is held by
  // reference and must still exist then.
  engine.post([&engine, e] { send_now(engine, e); });
}

}  // namespace

// Built at the first call, so the table is ready whoever asks first, the parser or the player.
InputVerbs& InputVerbs::instance() {
  static InputVerbs verbs;
  return verbs;
}

// Each entry pairs a check of the words with the action; the check must refuse everything the
// action could not handle. A new verb needs only an entry here, as parser and player both find
// verbs by name.
InputVerbs::InputVerbs() {
  add("down", {two_numbers, [](VerbContext& c, const ScriptEvent& e) { c.engine.input().pointer_down(point(e)); }});
  add("move", {two_numbers, [](VerbContext& c, const ScriptEvent& e) { c.engine.input().pointer_move(point(e)); }});
  add("up", {two_numbers, [](VerbContext& c, const ScriptEvent& e) { c.engine.input().pointer_up(point(e)); }});
  add("key", {[](const std::vector<std::string>& a) -> std::optional<std::string> {
                if (a.size() != 1 || a[0] != "back") return "expects \"key back\"";
                return std::nullopt;
              },
              [](VerbContext& c, const ScriptEvent&) { c.engine.input().press_back_key(); }});
  add("quit", {[](const std::vector<std::string>& a) -> std::optional<std::string> {
                 if (!a.empty()) return "takes no arguments";
                 return std::nullopt;
               },
               [](VerbContext& c, const ScriptEvent&) { c.engine.quit(); }});
  add("send", {check_send, apply_send});
  // The last value of this entry is true: the verb takes the rest of the line as a single
  // argument, so blanks inside a stored text survive.
  add("pref", {[](const std::vector<std::string>& a) -> std::optional<std::string> {
                 PrefAssignment p;
                 std::string error;
                 if (!parse_pref_assignment(a.empty() ? std::string() : a[0], p, error)) return error;
                 return std::nullopt;
               },
               [](VerbContext& c, const ScriptEvent& e) {
                 PrefAssignment p;
                 std::string error;
                 // The result is not tested because the check accepted this same text during
                 // parsing.
                 parse_pref_assignment(e.args[0], p, error);
                 if (auto* i = std::get_if<std::int32_t>(&p.value))
                   c.engine.prefs().set_int(p.key, *i);
                 else
                   c.engine.prefs().set_string(p.key, std::get<std::string>(p.value));
               },
               true});
  add("focus", {[](const std::vector<std::string>& a) -> std::optional<std::string> {
                  if (a.size() != 1 || (a[0] != "lost" && a[0] != "gained"))
                    return "expects \"focus lost\" or \"focus gained\"";
                  return std::nullopt;
                },
                [](VerbContext& c, const ScriptEvent& e) { c.engine.input().set_focus(e.args[0] == "gained"); }});
  // The picture of this frame, written by the window after the frame runs.
  add("shot", {[](const std::vector<std::string>& a) -> std::optional<std::string> {
                 if (a.size() != 1) return "expects FILE";
                 return std::nullopt;
               },
               [](VerbContext& c, const ScriptEvent& e) {
                 // The service is looked up when the event applies; without it the event is logged
                 // as an error and the run continues.
                 if (auto* shots = c.engine.service<FrameShots>())
                   shots->request(e.args[0]);
                 else
                   c.engine.log().error("shot: a headless run draws no picture (" + e.args[0] + ")");
               }});
}

bool parse_pref_assignment(std::string_view text, PrefAssignment& out, std::string& error) {
  std::size_t as_int = text.find("=int:"), as_str = text.find("=str:");
  // The earlier marker splits the text, and npos, being the largest value, loses to any match. In
  // "a=str:x=int:5" the markers stand at 1 and 7, so the key is "a" and the text "x=int:5".
  std::size_t eq = std::min(as_int, as_str);
  if (eq == std::string_view::npos) {
    error = "expected KEY=int:N or KEY=str:TEXT, got " + quoted_text(text);
    return false;
  }
  out.key = text.substr(0, eq);
  // Both markers are five characters long, so one offset serves for either.
  std::string_view value = text.substr(eq + 5);
  if (eq == as_str) {
    out.value = std::string(value);
    return true;
  }
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  // All three tests are needed to take a whole 32-bit number: "5x" stops before the end and
  // "2147483648" is out of range. The key has been written by now, so `out` is usable only when
  // the function returns true.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
    error = quoted_text(value) + " is not a 32-bit integer (in " + quoted_text(text) + ")";
    return false;
  }
  out.value = v;
  return true;
}

// The closure handed to the verbs captures this player, so the player must stay at its address
// while they can use it.
ScriptPlayer::ScriptPlayer(Engine& engine, const std::vector<ScriptEvent>& script)
    : engine_(engine), script_(script), verbs_{engine, [this](std::function<void()> a) {
                                                 due_next_frame_.push_back(std::move(a));
                                               }} {}

// The order matters: the input is reset first, then the actions held over from the last frame run,
// then the events now due, so that none of their input is wiped by the reset.
void ScriptPlayer::begin_frame(std::int64_t frame_start_us) {
  engine_.input().begin_frame();
  // The list is emptied before its actions run, so an action that queues another one places it in
  // the next frame and does not disturb this loop.
  auto carried = std::move(due_next_frame_);
  due_next_frame_.clear();
  for (auto& a : carried) a();
  // Takes every event up to the start of this frame, so a long frame catches up on several at
  // once. With frames starting at 16667 and 33333 microseconds, an event at 0.02 s (20000) is
  // applied in the second.
  while (next_ < script_.size() && script_[next_].time_us <= frame_start_us) {
    const ScriptEvent& e = script_[next_++];
    // The lookup cannot miss, since the parser refused unknown verbs.
    InputVerbs::instance().find(e.verb)->apply(verbs_, e);
  }
}

// Events are appended to `out`. On a refusal it keeps those of the lines before, unsorted, so the
// caller should use it only after true.
bool parse_input_script(const std::string& file, const std::string& text, std::vector<ScriptEvent>& out,
                        std::string* error) {
  // A byte order mark would otherwise stick to the first word and make the first time unreadable.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream in(text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? text.substr(kByteOrderMark.size())
                                                                                    : text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline() leaves the carriage return of a CRLF file on the line; it would end up in a pref
    // text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A hash starts a comment wherever it stands, so a pref text cannot contain one.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    // The words, and where the third (the first after the verb) begins.
    std::vector<std::string> parts;
    std::size_t rest = line.size();
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < line.size();) {
      if (blank(line[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < line.size() && !blank(line[end])) ++end;
      // With two words stored, the word found now is the third. In "0.5 pref name=str:a b" it
      // begins at 9, and the text from there to the end of the line becomes the single argument.
      if (parts.size() == 2) rest = i;
      parts.push_back(line.substr(i, end - i));
      i = end;
    }
    // Blank and comment lines are skipped after they were counted, so error messages give the
    // file's own line numbers.
    if (parts.empty()) continue;
    auto fail = [&](const std::string& what) {
      if (error) *error = file + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    auto t = parse_decimal(parts[0]);
    // The upper limit also keeps the conversion below in range: a billion seconds is 10^15
    // microseconds, which fits in 64 bits.
    if (!t || *t < 0 || *t > kLatestScriptSeconds)
      return fail(quoted_text(parts[0]) + " is not a time in seconds from 0 to 1000000000");
    if (parts.size() < 2) return fail("a verb must follow the time");
    ScriptEvent e;
    // Rounded rather than truncated, because a decimal such as 0.29 has no exact double and its
    // product could fall just short of the whole microsecond.
    e.time_us = std::llround(*t * 1e6);
    e.verb = parts[1];
    e.line = number;
    const VerbRule* verb_rule = InputVerbs::instance().find(e.verb);
    if (!verb_rule) return fail("unknown verb " + quoted_text(e.verb));
    if (verb_rule->takes_rest_of_line) {
      if (parts.size() > 2) e.args.push_back(line.substr(rest));
    } else {
      e.args.assign(parts.begin() + 2, parts.end());
    }
    // Checking here means that a mistake on the last line stops the script before its first event
    // has been played.
    if (auto problem = verb_rule->check(e.args)) return fail(e.verb + ": " + *problem);
    out.push_back(std::move(e));
  }
  // Earlier times first; events of the same frame keep their file order.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time_us < b.time_us; });
  return true;
}

}  // namespace flick
