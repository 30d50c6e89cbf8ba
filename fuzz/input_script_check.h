// input_script_check.h — the input script's reader on arbitrary bytes, shared by the fuzz target
// and the test that replays its corpus.
//
// The bytes are read as an input script (the verbs every build knows) and the outcome is checked:
//   - a refusal is one line "FILE:N: what", N a line of the text, at most a few hundred bytes
//     however long the text's words are;
//   - a script that reads has its events in time order, each time a whole number of microseconds
//     from 0 to the latest time a script may name, each verb known and its arguments accepted by
//     that verb's own check;
//   - reading is deterministic.
#pragma once

#include <string>
#include <string_view>

namespace flick::fuzz {

// "" when every property holds, otherwise what broke.
std::string check_input_script_bytes(std::string_view bytes);

}  // namespace flick::fuzz
