// What a display name may hold: well-formed UTF-8 without Unicode control, format or separator characters.
#include "services/display_name.h"

#include <gtest/gtest.h>

#include <string>

namespace flick::services::testing {
namespace {

TEST(DisplayName, RefusesControlFormatAndSeparatorCharactersAndIllFormedText) {
  struct Case {
    const char* what;
    std::string name;
    bool valid;
  };
  // Some literals are split after an escape because \x takes every hex digit that follows: "\x7Fb"
  // would be one escape, not DEL and a "b". The length limit counts bytes, not characters. Of the
  // ill-formed cases, C0 AF would decode to 0x2F, a slash in two bytes, ED A0 80 to 0xD800, and F4
  // 90 80 80 to 0x110000, one past the last code point.
  const Case cases[] = {
      {"plain", "Ann", true},
      {"spaces and punctuation", "Ann B. (9)", true},
      {"accents, CJK and emoji", "Zoë 张伟 \xF0\x9F\x98\x80", true},
      {"a no-break space (Zs)",
       "Ann\xC2\xA0"
       "B",
       true},
      {"64 bytes", std::string(64, 'a'), true},
      {"65 bytes", std::string(65, 'a'), false},
      {"empty", "", false},
      {"line feed (C0)", "a\nb", false},
      {"DEL",
       "a\x7F"
       "b",
       false},
      {"U+0085 next line (C1)",
       "a\xC2\x85"
       "b",
       false},
      {"U+009B control sequence introducer (C1)",
       "a\xC2\x9B"
       "b",
       false},
      {"U+00AD soft hyphen (Cf)",
       "a\xC2\xAD"
       "b",
       false},
      {"U+200B zero width space (Cf)",
       "a\xE2\x80\x8B"
       "b",
       false},
      {"U+202E right-to-left override (Cf)",
       "a\xE2\x80\xAE"
       "b",
       false},
      {"U+2028 line separator (Zl)",
       "a\xE2\x80\xA8"
       "b",
       false},
      {"U+2029 paragraph separator (Zp)",
       "a\xE2\x80\xA9"
       "b",
       false},
      {"U+FEFF byte order mark (Cf)",
       "\xEF\xBB\xBF"
       "Ann",
       false},
      {"U+E0041 tag letter (Cf, four bytes)", "a\xF3\xA0\x81\x81", false},
      {"a lone continuation byte", "a\x80", false},
      {"a truncated sequence", "a\xE2\x80", false},
      {"an overlong slash", "a\xC0\xAF", false},
      {"a surrogate", "a\xED\xA0\x80", false},
      {"above U+10FFFF", "a\xF4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_display_name(c.name), c.valid) << c.what;
}

TEST(DisplayName, TheTableIsSortedAndCoversTheRangesEnds) {
  for (std::size_t i = 0; i < kRefusedInDisplayNamesCount; ++i) {
    // Equal ends are allowed: a range may be a single code point.
    EXPECT_LE(kRefusedInDisplayNames[i].first, kRefusedInDisplayNames[i].last) << i;
    if (i > 0) {
      // Strictly less, so ranges may touch but never share a code point.
      EXPECT_LT(kRefusedInDisplayNames[i - 1].last, kRefusedInDisplayNames[i].first) << i;
    }
  }
  // The lookup finds both ends of a range and nothing just outside it.
  EXPECT_TRUE(is_refused_in_display_names(0x202A));
  EXPECT_TRUE(is_refused_in_display_names(0x202E));
  // Only the upper neighbour can show the range's edge, as U+2029 just below 0x202A is refused
  // too.
  EXPECT_FALSE(is_refused_in_display_names(0x202F));  // narrow no-break space (Zs)
  EXPECT_FALSE(is_refused_in_display_names(0x20));
  // The highest code point there is: a lookup past the refused ranges has to end in false.
  EXPECT_FALSE(is_refused_in_display_names(0x10FFFF));
}

}  // namespace
}  // namespace flick::services::testing
