// number_text.h — numbers as text and back, one way for the whole game.
//
// The game's own text formats (setting values, input scripts, the command line's numbers) share one
// grammar, so that a value that works in one place works in every other:
//   decimal:  an optional sign, digits with an optional fraction (or a fraction alone), and an
//             optional exponent: "15", "-0.5", ".25", "1e3"; finite only
//   whole:    an optional "-" and digits: "20000", "-1"
// Hexadecimal ("0x5"), words ("nan", "inf", "lots"), white space and anything after the number
// are refused, and so is a number its type cannot hold (never wrapped or clamped).
//
// Floating-point numbers are written and read with the same bytes on every C library the game is
// built with (traces, snapshots and the save record compare byte for byte). The writers give what
// std::to_chars gives: the shortest text that reads back as the same value, in fixed or scientific
// form, whichever is shorter (fixed on a tie; a whole number in fixed form is written exactly), or
// printf's %g at a given precision. The reader takes what std::from_chars takes in its general
// format: an optional '-', decimal digits with an optional point and exponent, "inf", "infinity",
// "nan" or "nan(chars)" (any case), with no leading white space, '+' or hexadecimal. They are built
// on snprintf and strtod, which round correctly, in the "C" locale's notation.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace flick {

// The game's grammar (above); nullopt for anything else.
std::optional<double> parse_decimal(std::string_view text);
std::optional<std::int64_t> parse_whole(std::string_view text);

// The shortest round-trip text of `value` into [first, last); ec is value_too_large when it does not fit.
std::to_chars_result shortest_to_chars(char* first, char* last, float value);
std::to_chars_result shortest_to_chars(char* first, char* last, double value);

// printf's "%.{precision}g" of `value` (precision 1 to 17).
std::to_chars_result general_to_chars(char* first, char* last, double value, int precision);

// Reads a number from the start of [first, last). ec is invalid_argument when no number starts
// there and result_out_of_range when it is too large or too small for the type (a nonzero text
// that would become zero or infinite); `value` is set only on success.
std::from_chars_result number_from_chars(const char* first, const char* last, float& value);
std::from_chars_result number_from_chars(const char* first, const char* last, double& value);

}  // namespace flick
