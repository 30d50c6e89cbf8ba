// display_name.h — what a player's display name may hold.
//
// A name is 1 to 64 bytes of well-formed UTF-8 with no Unicode control, format or separator character of the
// categories Cc, Cf, Zl and Zp: no C0 or C1 controls, no bidirectional overrides (U+202E), no zero-width
// characters (U+200B), no line or paragraph separators (U+2028, U+2029). Spaces (Zs) are allowed. The table of
// refused code points is generated (display_name_table.cpp, by scripts/make-name-table.py).
#pragma once

#include <cstddef>
#include <string_view>

namespace flick::services {

inline constexpr std::size_t kMaxDisplayNameBytes = 64;

struct CodePointRange {
  char32_t first;
  char32_t last;
};

extern const CodePointRange kRefusedInDisplayNames[];
extern const std::size_t kRefusedInDisplayNamesCount;

// True when `code_point` is a Cc, Cf, Zl or Zp character.
bool is_refused_in_display_names(char32_t code_point);

// True for a name the service keeps: not empty, at most kMaxDisplayNameBytes bytes, well-formed UTF-8 (no
// overlong forms, surrogates or code points above U+10FFFF) and no refused code point.
bool is_valid_display_name(std::string_view name);

}  // namespace flick::services
