/*
 * Parses the text as an input script and checks whichever outcome results. A refusal's message is
 * taken apart to find its file name and line number; accepted events are checked for time range,
 * order and valid verbs, and then the text is parsed once more to compare the event count.
 */
#include "input_script_check.h"

#include <algorithm>
#include <vector>

#include "app/input_script.h"

namespace flick::fuzz {

std::string check_input_script_bytes(std::string_view bytes) {
  const std::string file = "fuzz.input";
  const std::string text(bytes);
  std::vector<ScriptEvent> events;
  std::string error;
  if (!parse_input_script(file, text, events, &error)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (error.rfind(file + ":", 0) != 0) return "a refusal does not name the file: " + error.substr(0, 300);
    std::size_t colon = error.find(':', file.size() + 1);
    if (colon == std::string::npos) return "a refusal does not name its line";
    const std::string number = error.substr(file.size() + 1, colon - file.size() - 1);
    // At most nine digits are let through, which keeps std::stol from throwing on an out-of-range
    // value.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
      return "a refusal's line number is not a number: " + error.substr(0, 300);
    const long line = std::stol(number);
    // Empty text counts as one line, and a final newline opens one more: "a\n" has two.
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (line < 1 || line > lines) return "a refusal names a line the text does not have";
    if (error.size() > kMostScriptErrorBytes) return "a refusal of " + std::to_string(error.size()) + " bytes";
    // Where char is signed, bytes from 0x80 up are negative; the first test keeps them from
    // counting as control characters.
    if (std::any_of(error.begin(), error.end(), [](char c) { return c >= 0 && c < 0x20; }))
      return "a refusal holds a control character: " + error.substr(0, 300);
    return {};
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ScriptEvent& e = events[i];
    if (e.time_us < 0 || e.time_us > kLatestScriptMicros) return "an event at " + std::to_string(e.time_us) + " us";
    if (i > 0 && events[i - 1].time_us > e.time_us) return "the events are not in time order";
    if (i > 0 && events[i - 1].time_us == e.time_us && events[i - 1].line > e.line)
      return "events of one time lost their file order";
    const VerbRule* verb_rule = InputVerbs::instance().find(e.verb);
    if (!verb_rule) return "an unknown verb was read: " + e.verb.substr(0, 100);
    if (verb_rule->check(e.args)) return "an event's arguments fail its verb's check";
  }
  std::vector<ScriptEvent> again;
  if (!parse_input_script(file, text, again, &error) || again.size() != events.size())
    return "a second reading differs";
  return {};
}

}  // namespace flick::fuzz
