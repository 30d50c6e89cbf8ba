/*
 * Turns script text into timed events and feeds them to the engine frame by frame.
 * parse_input_script splits a line into a time, a verb and arguments, has the verb's check accept
 * them, and sorts the result by time. ScriptPlayer then walks that list with a cursor and calls
 * the apply function of each event that has come due. Both sides look verbs up in the one
 * InputVerbs table, so what the check accepted while reading is what apply relies on later. Only
 * send converts its arguments a second time, because its target is not known until the event
 * applies.
 */
#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "app/presenter.h"
#include "platform/runtime/engine.h"

namespace flick {

std::optional<double> parse_script_number(const std::string& text) {
  // Decimal only: strtod would also take hexadecimal ("0x1") and words ("nan").
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1-2" or "1e" pass the character filter
  // but leave `end` short. "1e999" is read to its end but overflows to infinity, which isfinite
  // refuses.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string quoted_script_text(std::string_view text) {
  std::size_t shown = text.size();
  if (shown > kMostQuotedBytes) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is split. A
    // three-byte character starting at byte 199 has a continuation byte at 200, so the cut moves
    // to 199 and drops it whole.
    shown = kMostQuotedBytes;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
  }
  std::string out = "\"" + std::string(text.substr(0, shown));
  if (shown < text.size()) out += "...";
  return out + "\"";
}

namespace {

// The check of the pointer verbs: the returned text is the complaint, and an empty optional means
// the arguments are fine.
std::optional<std::string> two_numbers(const std::vector<std::string>& args) {
  if (args.size() != 2) return "expects X Y";
  for (auto& a : args)
    if (!parse_script_number(a)) return quoted_script_text(a) + " is not a number";
  return std::nullopt;
}

// Dereferences both numbers untested, which holds only for events whose arguments passed
// two_numbers.
Vec2 point(const ScriptEvent& e) {
  return {static_cast<float>(*parse_script_number(e.args[0])), static_cast<float>(*parse_script_number(e.args[1]))};
}

// Puts back together words that were split at whitespace, with one space between them: a run of
// blanks inside a preference text therefore comes out as a single space.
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
      int v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars must use up the whole word, so "12abc" is refused, as is a value outside the
      // range of int. It takes no leading plus sign: "+5" fails here although it passes as a
      // float.
      if (ec == std::errc() && end == text.data() + text.size()) return v;
      why = "\"" + text + "\" is not an integer";
      return std::nullopt;
    }
    case ArgKind::kFloat: {
      auto v = parse_script_number(text);
      // A finite double can still be too large for a float: 1e39 exceeds the limit of about 3.4e38
      // and is refused before the cast.
      if (v && std::fabs(*v) <= std::numeric_limits<float>::max()) return static_cast<float>(*v);
      why = "\"" + text + "\" is not a float";
      return std::nullopt;
    }
    case ArgKind::kString:
      return text;
    case ArgKind::kObject: {
      // While the script is being read there is no engine to ask, so any path passes with an empty
      // reference as placeholder.
      if (!engine) return Ref<GameObject>();
      if (GameObject* o = engine->find(text)) return Ref<GameObject>(o);
      why = "no active object at \"" + text + "\"";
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
  // Operations take precedence over messages of the same name. apply_send picks in the same order,
  // so the parameters converted belong to the thing it invokes. An empty list means "takes
  // nothing", while no list means the type does not know the name.
  if (const OperationInfo* op = type.operation(name)) return op->params;
  if (const MessageInfo* m = type.message(name))
    return m->param == ArgKind::kNone ? std::vector<ArgKind>{} : std::vector<ArgKind>{m->param};
  return std::nullopt;
}

std::string signature(const std::vector<ArgKind>& params) {
  std::string out;
  for (ArgKind k : params) out += (out.empty() ? "" : ", ") + std::string(arg_kind_name(k));
  return out.empty() ? "no arguments" : out;
}

// The arguments converted to `params`; nothing, with the reason, when they do not fit.
std::optional<std::vector<MessageArg>> convert_args(const std::vector<ArgKind>& params,
                                                    const std::vector<std::string>& args, Engine* engine,
                                                    std::string& why) {
  // `args` still begins with PATH and OPERATION, so three words give one argument. Callers must
  // have made sure of at least two words, or this unsigned subtraction wraps round.
  std::size_t given = args.size() - 2;
  if (given != params.size()) {
    why = "takes " + signature(params) + ", got " + std::to_string(given) + " argument" + (given == 1 ? "" : "s");
    return std::nullopt;
  }
  std::vector<MessageArg> out;
  for (std::size_t i = 0; i < params.size(); ++i) {
    auto a = convert_arg(params[i], args[i + 2], engine, why);
    if (!a) return std::nullopt;
    out.push_back(std::move(*a));
  }
  return out;
}

// Can only test whether a send could work: the object at PATH is looked up when the event applies,
// so one registered type that fits is enough.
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
    if (convert_args(*params, args, nullptr, reason)) return std::nullopt;
    // Keeps the first mismatch only; it is reported if no later type accepts the arguments.
    if (why.empty()) why = type->name + "." + args[1] + " " + reason;
  }
  if (!known) return "no component type has an operation \"" + args[1] + "\"";
  return why;
}

// Repeats the lookup and conversion against the components really on the object, since the check
// may have been satisfied by another type. A failure is logged and the event dropped.
void apply_send(VerbContext& c, const ScriptEvent& e) {
  const std::string& path = e.args[0];
  const std::string& name = e.args[1];
  GameObject* object = c.engine.find(path);
  if (!object) return c.engine.log().error("send: no active object at \"" + path + "\"");
  // The first component of the object, in order, that answers the operation.
  for (const auto& owned : object->components()) {
    Component* component = owned.get();
    if (!component->alive()) continue;
    auto params = params_of(component->type(), name);
    // A component that does not know the name is passed over, but the first one that does settles
    // the matter: if the arguments do not fit it, the send fails without trying the next.
    if (!params) continue;
    std::string why;
    auto values = convert_args(*params, e.args, &c.engine, why);
    if (!values)
      return c.engine.log().error("send: " + component->type().name + "." + name + " on \"" + path + "\" " + why);
    // Traced before the call, so this entry comes ahead of anything the operation traces itself.
    c.engine.trace("send", joined(e.args.begin(), e.args.end()));
    // An operation receives the whole list; a message takes a single value, so an empty list
    // becomes a default MessageArg.
    if (const OperationInfo* op = component->type().operation(name))
      op->invoke(*component, *values);
    else
      component->type().message(name)->invoke(*component, values->empty() ? MessageArg{} : values->front());
    return;
  }
  c.engine.log().error("send: no component of \"" + path + "\" has an operation \"" + name + "\"");
}

}  // namespace

InputVerbs& InputVerbs::instance() {
  // Built on first use and then shared, so a verb added later is seen by both the parser and the
  // player.
  static InputVerbs verbs;
  return verbs;
}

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
  add("pref", {[](const std::vector<std::string>& a) -> std::optional<std::string> {
                 // Parsed here just for the verdict; the values are thrown away and parsed again
                 // when the event applies.
                 PrefAssignment p;
                 std::string error;
                 if (!parse_pref_assignment(joined(a.begin(), a.end()), p, error)) return error;
                 return std::nullopt;
               },
               [](VerbContext& c, const ScriptEvent& e) {
                 PrefAssignment p;
                 std::string error;
                 // The result is not looked at because the check has already accepted the same
                 // joined text.
                 parse_pref_assignment(joined(e.args.begin(), e.args.end()), p, error);
                 if (auto* i = std::get_if<std::int32_t>(&p.value))
                   c.engine.prefs().set_int(p.key, *i);
                 else
                   c.engine.prefs().set_string(p.key, std::get<std::string>(p.value));
               }});
  // The check leaves just two possible words, so apply need only compare with "gained".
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
                 // Whether pictures can be taken is known only at run time, so a missing service
                 // is logged here and the script plays on.
                 if (auto* shots = c.engine.service<FrameShots>())
                   shots->request(e.args[0]);
                 else
                   c.engine.log().error("shot: a headless run draws no picture (" + e.args[0] + ")");
               }});
}

bool parse_pref_assignment(const std::string& text, PrefAssignment& out, std::string& error) {
  std::size_t as_int = text.find("=int:"), as_str = text.find("=str:");
  // npos is the largest size_t, so min picks the earlier marker, or npos when neither is there. In
  // "a=b=int:5" the marker is at 3, giving key "a=b" and value "5".
  std::size_t eq = std::min(as_int, as_str);
  if (eq == std::string::npos) {
    error = "expected KEY=int:N or KEY=str:TEXT, got \"" + text + "\"";
    return false;
  }
  out.key = text.substr(0, eq);
  // Both markers are five characters long. The key is already stored at this point, so `out` is
  // meaningful only when the function returns true.
  std::string value = text.substr(eq + 5);
  if (eq == as_str) {
    out.value = value;
    return true;
  }
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  // Refuses trailing characters and overflow alike: 2147483648 is one too large.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
    error = "\"" + value + "\" is not a 32-bit integer (in \"" + text + "\")";
    return false;
  }
  out.value = v;
  return true;
}

// The script is kept by reference and must outlive the player. The next_frame callback captures
// `this`, so the player must also stay where it was built.
ScriptPlayer::ScriptPlayer(Engine& engine, const std::vector<ScriptEvent>& script)
    : engine_(engine), script_(script), verbs_{engine, [this](std::function<void()> a) {
                                                 due_next_frame_.push_back(std::move(a));
                                               }} {}

void ScriptPlayer::begin_frame(std::int64_t frame_start_us) {
  // Has to come first, or it would wipe the flags set by this frame's own events.
  engine_.input().begin_frame();
  // Taken out before running, so an action that queues another one adds to the emptied list for
  // the following frame instead of growing the vector being walked.
  auto carried = std::move(due_next_frame_);
  due_next_frame_.clear();
  for (auto& a : carried) a();
  // Relies on the script being sorted by time, as the cursor never goes back. With frames starting
  // at 16667 and 33334, an event at 20000 applies in the second.
  while (next_ < script_.size() && script_[next_].time_us <= frame_start_us) {
    const ScriptEvent& e = script_[next_++];
    // find is not tested for null because parsing refuses unknown verbs.
    InputVerbs::instance().find(e.verb)->apply(verbs_, e);
  }
}

bool parse_input_script(const std::string& file, const std::string& text, std::vector<ScriptEvent>& out,
                        std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A "#" cuts the line wherever it stands, even inside an argument.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.empty()) continue;
    auto fail = [&](const std::string& what) {
      if (error) *error = file + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    auto t = parse_script_number(parts[0]);
    if (!t || *t < 0 || *t > kLatestScriptSeconds)
      return fail(quoted_script_text(parts[0]) + " is not a time in seconds from 0 to 1000000000");
    if (parts.size() < 2) return fail("a verb must follow the time");
    ScriptEvent e;
    // Rounds to the nearest microsecond: 0.1234567 becomes 123457. The limit checked above keeps
    // the product within 64 bits.
    e.time_us = std::llround(*t * 1e6);
    e.verb = parts[1];
    e.args.assign(parts.begin() + 2, parts.end());
    e.line = number;
    const VerbRule* verb_rule = InputVerbs::instance().find(e.verb);
    if (!verb_rule) return fail("unknown verb " + quoted_script_text(e.verb));
    if (auto problem = verb_rule->check(e.args)) return fail(e.verb + ": " + *problem);
    // Events are appended as they are read, so after a bad line `out` still holds the earlier
    // ones, not yet sorted.
    out.push_back(std::move(e));
  }
  // Earlier times first; events of the same frame keep their file order.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time_us < b.time_us; });
  return true;
}

}  // namespace flick
