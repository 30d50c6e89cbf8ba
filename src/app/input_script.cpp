#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/runtime/engine.h"

namespace flick {

std::optional<double> parse_script_number(const std::string& text) {
  // Decimal only: strtod would also take hexadecimal ("0x1") and words ("nan").
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string quoted_script_text(std::string_view text) {
  std::size_t shown = text.size();
  if (shown > kMostQuotedBytes) {
    shown = kMostQuotedBytes;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
  }
  std::string out = "\"" + std::string(text.substr(0, shown));
  if (shown < text.size()) out += "...";
  return out + "\"";
}

namespace {

std::optional<std::string> two_numbers(const std::vector<std::string>& args) {
  if (args.size() != 2) return "expects X Y";
  for (auto& a : args)
    if (!parse_script_number(a)) return quoted_script_text(a) + " is not a number";
  return std::nullopt;
}

Vec2 point(const ScriptEvent& e) {
  return {static_cast<float>(*parse_script_number(e.args[0])), static_cast<float>(*parse_script_number(e.args[1]))};
}

}  // namespace

InputVerbs& InputVerbs::instance() {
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
}

ScriptPlayer::ScriptPlayer(Engine& engine, const std::vector<ScriptEvent>& script)
    : engine_(engine), script_(script), verbs_{engine, [this](std::function<void()> a) {
                                                 due_next_frame_.push_back(std::move(a));
                                               }} {}

void ScriptPlayer::begin_frame(std::int64_t frame_start_us) {
  engine_.input().begin_frame();
  auto carried = std::move(due_next_frame_);
  due_next_frame_.clear();
  for (auto& a : carried) a();
  while (next_ < script_.size() && script_[next_].time_us <= frame_start_us) {
    const ScriptEvent& e = script_[next_++];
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
    e.time_us = std::llround(*t * 1e6);
    e.verb = parts[1];
    e.args.assign(parts.begin() + 2, parts.end());
    e.line = number;
    const VerbSpec* spec = InputVerbs::instance().find(e.verb);
    if (!spec) return fail("unknown verb " + quoted_script_text(e.verb));
    if (auto problem = spec->check(e.args)) return fail(e.verb + ": " + *problem);
    out.push_back(std::move(e));
  }
  // Earlier times first; events of the same frame keep their file order.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time_us < b.time_us; });
  return true;
}

}  // namespace flick
