// settings_check.h — the settings file's reader on arbitrary bytes, shared by the fuzz target and
// the test that replays its corpus.
//
// The bytes are read as a settings file and the outcome is checked:
//   - a refusal names the file and says why, and leaves no setting behind;
//   - a file that loads holds texts only, and writing those settings back out as a JSON object
//     and reading that again gives the same settings.
#pragma once

#include <string>
#include <string_view>

namespace flick::fuzz {

// "" when every property holds, otherwise what broke.
std::string check_settings_bytes(std::string_view bytes);

}  // namespace flick::fuzz
