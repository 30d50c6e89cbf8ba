/*
 * Holds a number writer and reader to the results of std::to_chars and std::from_chars. Small
 * tables pin the chosen forms and the odd inputs, and long runs of random bit patterns then
 * compare the two sides. The last run feeds the writer's own text to the reader, so the two halves
 * are also checked against each other. The generators have fixed seeds, so a failing value turns
 * up again on the next run.
 */
#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace flick {
namespace {

// The argument's type decides which digits are enough: 0.1f and 0.1 are different numbers although
// both print as 0.1. The end of the text comes from the returned pointer, since the buffer is not
// zero-terminated.
template <class T>
std::string ours(T v) {
  char buf[64];
  auto r = shortest_to_chars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// This overload takes no format, so the library picks the shorter of the fixed and scientific
// forms, and fixed when they are equally long.
template <class T>
std::string standard(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

TEST(NumberText, ShortestTextOfTheValuesThatShowEachRule) {
  // Length decides the form. 100 takes three characters against five for 1e+02, 0.001 ties with
  // 1e-03 at five and stays fixed, and 0.0001 would take six, so 1e-04 wins.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.0f, "1"},
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {100.0f, "100"},
      {1e7f, "1e+07"},              // scientific is shorter
      {1234567.0f, "1234567"},      // fixed on a tie of length
      {123456792.0f, "123456792"},  // a whole number in fixed form is exact, not 123456790
      {1e10f, "1e+10"},
      {0.001f, "0.001"},
      {1e-4f, "1e-04"},  // two exponent digits at least
      {1e-5f, "1e-05"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},  // the least subnormal
      {1655.9672f, "1655.9672"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(ours(value), text) << text;
  // Without the f suffix these are doubles, which need up to 17 digits, as the sum 0.1 + 0.2 does.
  EXPECT_EQ(ours(1e23), "1e+23");
  EXPECT_EQ(ours(5e-324), "5e-324");
  EXPECT_EQ(ours(0.1 + 0.2), "0.30000000000000004");

  // 1.125 needs five characters, one more than there is room for, so the writer must report the
  // shortage.
  char small[4];
  EXPECT_EQ(shortest_to_chars(small, small + sizeof small, 1.125f).ec, std::errc::value_too_large);
}

// The standard library's own writer on this platform is the reference: the same bytes for floats
// from every binade, whole numbers near 2^24 and 10^k, and doubles.
TEST(NumberText, ShortestTextMatchesTheStandardWriter) {
  std::mt19937 random(7);
  int compared = 0;
  for (int i = 0; i < 300000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(f)) continue;
    ASSERT_EQ(ours(f), standard(f)) << std::bit_cast<std::uint32_t>(f);
    ++compared;
  }
  // The text changes length around powers of ten, so both neighbours are tried too. 10^-45 rounds
  // to the least subnormal, whose lower neighbour is 0, and 10^38 is still below the largest
  // float.
  for (int k = -45; k <= 38; ++k) {
    const float p = static_cast<float>(std::pow(10.0, k));
    for (float f : {p, std::nextafter(p, 0.0f), std::nextafter(p, std::numeric_limits<float>::infinity())})
      ASSERT_EQ(ours(f), standard(f)) << f;
  }
  for (std::uint32_t n = 16777000; n < 16777300; ++n) {
    ASSERT_EQ(ours(static_cast<float>(n)), standard(static_cast<float>(n))) << n;
    // Multiplying by 64 is exact and gives ten-digit whole numbers such as 1073741824, where the
    // shortest digits, 10737418, are fewer than the exact ones.
    ASSERT_EQ(ours(static_cast<float>(n) * 64), standard(static_cast<float>(n) * 64)) << n;
  }
  std::mt19937_64 random64(11);
  for (int i = 0; i < 50000; ++i) {
    const double d = std::bit_cast<double>(static_cast<std::uint64_t>(random64()));
    if (!std::isfinite(d)) continue;
    ASSERT_EQ(ours(d), standard(d)) << std::bit_cast<std::uint64_t>(d);
  }
  // Touch coordinates and speeds: the numbers the traces are made of.
  for (int i = 0; i < 20000; ++i) {
    // The cast to int comes before the subtraction because an unsigned value would wrap below
    // zero. The results run from -1000 to 999.999 in steps of a thousandth.
    const float f = static_cast<float>(static_cast<int>(random() % 2000000) - 1000000) / 1000.0f;
    ASSERT_EQ(ours(f), standard(f)) << f;
  }
  // Counts the first loop only, where about 1 pattern in 256 is skipped as not finite.
  EXPECT_GT(compared, 250000);
}

TEST(NumberText, GeneralFormMatchesTheStandardWriter) {
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) {
    const double d = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    if (!std::isfinite(d)) continue;
    // Seven and nine are also the digit counts that the JSON record tests expect for floats.
    for (int precision : {7, 9}) {
      char a[64], b[64];
      auto ra = general_to_chars(a, a + sizeof a, d, precision);
      auto rb = std::to_chars(b, b + sizeof b, d, std::chars_format::general, precision);
      ASSERT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr)) << d;
    }
  }
}

// What the reader takes, where it stops and what it refuses, beside the standard reader.
TEST(NumberText, ReaderTakesWhatTheStandardReaderTakes) {
  const char* texts[] = {"0",
                         "-0",
                         "1.5",
                         "-2.25e3",
                         ".5",
                         "5.",
                         "1e",
                         "1e+",
                         "1e-2x",
                         "12abc",
                         "0x1p3",
                         "+1",
                         " 1",
                         "",
                         "-",
                         ".",
                         "e5",
                         "inf",
                         "-INF",
                         "infinity",
                         "infinit",
                         "nan",
                         "NaN(1_a)",
                         "nan(",
                         "1e39",
                         "-1e39",
                         "1e-50",
                         "1e-45",
                         "3.4028235e38",
                         "340282356779733661637539395458142568448",
                         "0.000",
                         "1.17549435e-38"};
  for (const char* text : texts) {
    const char* end = text + std::char_traits<char>::length(text);
    // Both sides start from 42, so a reader that stores something on a refused text is caught.
    float a = 42, b = 42;
    auto ra = number_from_chars(text, end, a);
    auto rb = std::from_chars(text, end, b);
    EXPECT_EQ(ra.ec, rb.ec) << text;
    EXPECT_EQ(ra.ptr, rb.ptr) << text;
    // NaN is unequal to itself, so the equality check below would fail even when both readers
    // agree.
    if (std::isnan(b)) {
      EXPECT_TRUE(std::isnan(a)) << text;
    } else {
      EXPECT_EQ(a, b) << text;  // set alike, or left alike at 42
    }
    // The same texts are read as doubles, because the range differs: 1e39 is too large for a float
    // but not for a double. Only the error and the stopping point are compared here.
    double c = 42, d = 42;
    auto rc = number_from_chars(text, end, c);
    auto rd = std::from_chars(text, end, d);
    EXPECT_EQ(rc.ec, rd.ec) << text;
    EXPECT_EQ(rc.ptr, rd.ptr) << text;
  }
  // Every float read back from its own shortest text.
  std::mt19937 random(5);
  for (int i = 0; i < 50000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(f)) continue;
    const std::string text = ours(f);
    float back = 0;
    auto r = number_from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(back, f) << text;
  }
}

}  // namespace
}  // namespace flick
