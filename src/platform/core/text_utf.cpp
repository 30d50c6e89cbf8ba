/*
 * Converts text between UTF-8, UTF-16 and code points, one forward pass per call and no state kept
 * between calls. Malformed UTF-8 is judged in utf8_to_utf16 alone: utf8_to_code_points works on
 * its output instead of the bytes, so both replace the same input in the same way. The way back to
 * UTF-8 makes its own check for unpaired surrogates.
 */
#include "platform/core/text_utf.h"

#include <cstdint>

namespace flick {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How many bytes the sequence opened by `lead` has (0: the byte cannot open one).
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;  // a continuation byte with no lead
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  // Five and six are reported so that the decoder takes such a sequence in whole before it rejects
  // it.
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 0;  // FE, FF
}

// Expects a valid code point. U+1F600 less 0x10000 is 0xF600; its top bits 0x3D and low ten bits
// 0x200 give the pair D83D DE00.
void append_code_point(std::u16string& out, std::uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view bytes) {
  std::u16string out;
  // Enough for any input: no path writes more units than it consumes bytes.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = sequence_length(lead);
    if (length == 1) {
      out.push_back(lead);
      ++i;
      continue;
    }
    if (length == 0) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Take continuation bytes until the sequence is complete or something interrupts it.
    int taken = 1;
    while (taken < length && i + taken < bytes.size() &&
           is_continuation(static_cast<unsigned char>(bytes[i + taken]))) {
      ++taken;
    }
    // E2 82 41 stops with two bytes taken: two replacements are written, and 41 is then read as
    // "A".
    if (taken < length) {
      out.append(static_cast<std::size_t>(taken), kReplacement);
      i += taken;  // the interrupting byte, if any, is decoded afresh
      continue;
    }
    bool well_formed = length <= 4;
    std::uint32_t cp = 0;
    if (well_formed) {
      static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
      static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      // E2 82 AC goes 0x2, 0x82, 0x20AC. The tables are indexed by length, 2 to 4 here.
      cp = lead & kLeadMask[length];
      for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
      well_formed = cp >= kSmallest[length] && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
    }
    if (well_formed) {
      append_code_point(out, cp);
    } else {
      out.append(static_cast<std::size_t>(length), kReplacement);
    }
    i += length;
  }
  return out;
}

std::u32string utf8_to_code_points(std::string_view bytes) {
  // The decoder above never leaves a surrogate unpaired, so each high one has its low one next.
  const std::u16string units = utf8_to_utf16(bytes);
  std::u32string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
      // The increment consumes the low surrogate, so the loop does not see it again.
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else {
      out.push_back(u);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  // Only a starting size: one unit can need three bytes.
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace flick
