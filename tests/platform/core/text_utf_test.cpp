#include "platform/core/text_utf.h"

#include <gtest/gtest.h>

namespace flick {
namespace {

constexpr char16_t R = 0xFFFD;

TEST(TextUtf, DecodesWellFormedSequences) {
  EXPECT_EQ(utf8_to_utf16(std::string_view("a\x00z", 3)), std::u16string(u"a\0z", 3));
  EXPECT_EQ(utf8_to_utf16("\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(utf8_to_utf16("\xED\x95\x9C"), u"\uD55C");
  EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));  // above U+FFFF: a pair
  EXPECT_EQ(utf8_to_utf16("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));  // U+10FFFF
  EXPECT_EQ(utf8_to_code_points("a\xC3\xA9\xED\x95\x9C\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xFF"),
            (std::u32string{U'a', 0xE9, 0xD55C, 0x1F600, 0x10FFFF, 0xFFFD}));
}

// Each row: bytes, the code units they decode to.
TEST(TextUtf, ReplacesEveryByteThatIsNotPartOfAWellFormedSequence) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"\x80", {R}},                                     // continuation with no lead
      {"\xFE\xFF", {R, R}},                              // never lead bytes
      {"\xC0\x80", {R, R}},                              // complete but overlong: one per byte
      {"\xE0\x80\x80", {R, R, R}},                       // overlong three-byte form
      {"\xED\xA0\x80", {R, R, R}},                       // a surrogate code point
      {"\xF4\x90\x80\x80", {R, R, R, R}},                // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},         // five-byte form
      {"\xFC\x84\x80\x80\x80\x80", {R, R, R, R, R, R}},  // six-byte form
      {"\xE9\x80\x09", {R, R, u'\t'}},                   // cut short by a non-continuation byte
      {"\xEC\xF8\x42", {R, R, u'B'}},                    // each lead cut short by the next
      {"\xC2", {R}},                                     // cut short by the end
      {"\xF0\x9F\x98", {R, R, R}},
      {"\xC2\xC3\xA9", {R, 0xE9}},  // the interrupting byte is decoded afresh
  };
  for (const auto& [bytes, units] : cases) EXPECT_EQ(utf8_to_utf16(bytes), units) << ::testing::PrintToString(bytes);
}

TEST(TextUtf, EncodesUnitsAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(utf16_to_utf8(u"a\u00E9\uD55C"), "a\xC3\xA9\xED\x95\x9C");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xDE00}), "\xEF\xBF\xBD");
  EXPECT_EQ(utf16_to_utf8(std::u16string(u"\0", 1)), std::string("\0", 1));
}

}  // namespace
}  // namespace flick
