// table_loader_check.h — the table loader's properties on arbitrary bytes, shared by the fuzz
// target and the test that replays its corpus.
//
// The bytes are loaded as a language table and as a character table, row by row as the table
// manager loads them, and the outcome is checked:
//   - a failure names the line after the last row added (the rows before it stay);
//   - every key agrees with a second, plain reading of the key field;
//   - writing the loaded rows back out and loading that text again gives the same rows.
#pragma once

#include <string>
#include <string_view>

namespace flick::fuzz {

// "" when every property holds, otherwise what broke.
std::string check_table_bytes(std::string_view bytes);

}  // namespace flick::fuzz
