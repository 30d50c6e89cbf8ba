// number_text.h — numbers as the game's own text formats write them: setting values, input
// scripts, the command line's numbers. One grammar everywhere, so that a value that works in one
// place works in every other:
//   decimal:  an optional sign, digits with an optional fraction (or a fraction alone), and an
//             optional exponent: "15", "-0.5", ".25", "1e3"; finite only
//   whole:    an optional "-" and digits: "20000", "-1"
// Hexadecimal ("0x5"), words ("nan", "inf", "lots"), white space and anything after the number
// are refused, and so is a number its type cannot hold (never wrapped or clamped).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace flick {

std::optional<double> parse_decimal(std::string_view text);
std::optional<std::int64_t> parse_whole(std::string_view text);

}  // namespace flick
