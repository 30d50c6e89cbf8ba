// text_utf.h — conversions between UTF-8 bytes and UTF-16 code units (and code points).
//
// Decoding never fails: every byte that is not part of a complete, well-formed sequence becomes
// one U+FFFD of its own. Well-formed means shortest form, not a surrogate code point, at most
// U+10FFFF. A sequence cut short (by a byte that is not a continuation byte, or by the end)
// gives one U+FFFD per byte taken into it so far, and the interrupting byte is then decoded
// afresh. A complete sequence that is not well-formed gives one U+FFFD per byte. A continuation
// byte with no lead, and the bytes FE and FF, give one U+FFFD each; F8 to FD open sequences of
// five and six bytes, which are never well-formed. This is the rule the save record's entry
// name is built with, so it must never change.
#pragma once

#include <string>
#include <string_view>

namespace flick {

// UTF-8 bytes as UTF-16 code units, with the replacement rule above.
std::u16string utf8_to_utf16(std::string_view bytes);

// UTF-8 bytes as code points, with the same replacement rule.
std::u32string utf8_to_code_points(std::string_view bytes);

// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

}  // namespace flick
