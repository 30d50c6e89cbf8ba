/*
 * Checks a JSON writer and reader for plain structs against exact texts and exact error reasons.
 * Each record type lists its members in a static describe function, and write_record_json and
 * read_record_json work from that list, so the tests need only small structs. The float and string
 * tests call the json_text writers directly, and the later tests send whole records through
 * writing and reading. A failed read gives an empty result and puts its reason in the string the
 * caller passes.
 */
#include "platform/core/json_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace flick {
namespace {

// The default of 5 lets a test tell an element that kept its constructed value from one filled
// with zero: the array [{}] must read back with a equal to 5.
struct Inner {
  std::int32_t a = 5;
  bool operator==(const Inner&) const = default;
  static void describe(RecordFields<Inner>& d) { d.member("a", &Inner::a); }
};

// One member of every kind a stored record can hold.
struct Sample {
  // The defaults here differ from zero or empty, so a member that was left alone can be told from
  // one that was cleared.
  std::int32_t count = 7;
  float ratio = 0.5f;
  bool on = true;
  std::optional<std::string> name = "x";
  std::optional<std::vector<std::int32_t>> numbers = std::vector<std::int32_t>{1, 2, 3, 4, 5};
  std::optional<std::vector<Inner>> inners;
  std::optional<Inner> nested;
  std::string plain = "p";
  // Compares member by member, which lets the round-trip test notice a single lost value. A NaN
  // ratio would make a record unequal to itself, so that test uses a finite one.
  bool operator==(const Sample&) const = default;
  // The order of these calls is the order of the names in the written text, so moving one changes
  // the expected strings below.
  static void describe(RecordFields<Sample>& d) {
    d.member("count", &Sample::count)
        .member("ratio", &Sample::ratio)
        .member("on", &Sample::on)
        .member("name", &Sample::name)
        .member("numbers", &Sample::numbers)
        .member("inners", &Sample::inners)
        .member("nested", &Sample::nested)
        .member("plain", &Sample::plain);
  }
};

struct Empty {
  static void describe(RecordFields<Empty>&) {}
};

std::string float_text(float v) {
  std::string out;
  json_text::write_float(out, v);
  return out;
}

std::string string_text(std::string_view s) {
  std::string out;
  json_text::write_string(out, s);
  return out;
}

TEST(JsonRecord, WritesEveryMemberInOrderWithNoWhiteSpace) {
  Sample s;
  s.name.reset();
  s.inners = std::vector<Inner>{{1}, {2}};
  EXPECT_EQ(write_record_json(s),
            R"({"count":7,"ratio":0.5,"on":true,"name":null,"numbers":[1,2,3,4,5],"inners":[{"a":1},{"a":2}],)"
            R"("nested":null,"plain":"p"})");
  // The least 32-bit integer is written as a difference because 2147483648 does not fit an int
  // literal.
  s.count = -2147483647 - 1;
  s.on = false;
  // An empty list is still a value and is written as [], while the name reset above is written as
  // null.
  s.numbers = std::vector<std::int32_t>{};
  s.nested = Inner{0};
  EXPECT_EQ(write_record_json(s),
            R"({"count":-2147483648,"ratio":0.5,"on":false,"name":null,"numbers":[],"inners":[{"a":1},{"a":2}],)"
            R"("nested":{"a":0},"plain":"p"})");
  EXPECT_EQ(write_record_json(Empty{}), "{}");
}

TEST(JsonRecord, FloatsUseSevenDigitsOrNineWhenSevenDoNotReadBack) {
  // This is 1 + 2^-23, about 1.000000119. Seven digits give 1, which reads back as another float,
  // so the nine-digit text 1.00000012 is expected.
  const float next_after_one = std::nextafter(1.0f, 2.0f);
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.5f, "1.5"},
      {-2.0f, "-2"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {1.0f / 3.0f, "0.333333343"},  // 0.3333333 is another float
      {95000.0f, "95000"},
      {1234567.0f, "1234567"},
      {16777216.0f, "16777216"},  // 7 digits give 1.677722e+07, another float
      {next_after_one, "1.00000012"},
      {1.0f / 60.0f, "0.0166666675"},
      {0.016667f, "0.016667"},
      {1e-7f, "1e-07"},
      {3e38f, "3e+38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298e-45"},
      {std::numeric_limits<float>::max(), "3.40282347e+38"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(float_text(value), text) << value;
}

struct OneFloat {
  float v = 0;
  static void describe(RecordFields<OneFloat>& d) { d.member("v", &OneFloat::v); }
};

TEST(JsonRecord, EveryFiniteFloatReadsBackAsItself) {
  std::mt19937 bits(7);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t pattern = bits();
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    // NaN and infinity are written as null and cannot come back as themselves. They take about 1
    // in 256 of the patterns, some 780 of the 200000.
    if (!std::isfinite(value)) continue;
    auto back = read_record_json<OneFloat>(write_record_json(OneFloat{value}), nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->v, value == 0 ? 0.0f : value) << float_text(value);
    ++checked;
  }
  // Guards against a loop that passes because it skipped nearly everything.
  EXPECT_GT(checked, 190000);
}

TEST(JsonRecord, EscapesQuotesControlsLessThanAndAllButPrintableAscii) {
  EXPECT_EQ(string_text("a\"b\\c/"), R"("a\"b\\c/")");
  EXPECT_EQ(string_text("\b\t\n\f\r"), R"("\b\t\n\f\r")");
  // The length is given because the text holds a zero byte, where a plain literal would end.
  EXPECT_EQ(string_text(std::string("\x01\x1f\x00", 3)), R"("\u0001\u001F\u0000")");
  EXPECT_EQ(string_text("<a>&'~"), R"("\u003Ca>&'~")");
  EXPECT_EQ(string_text("\x7f"), R"("\u007F")");
  EXPECT_EQ(string_text("\xC3\xA9\xED\x95\x9C"), R"("\u00E9\uD55C")");  // é 한
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(string_text("\xF0\x9F\x98\x80"), R"("\uD83D\uDE00")");      // UTF-16 units
  EXPECT_EQ(string_text("\xFF"), R"("\uFFFD")");                        // not UTF-8
}

TEST(JsonRecord, ReadsBackWhatItWrites) {
  // Each member is moved away from its default, so one that the reader passed over would show as a
  // difference.
  Sample s;
  s.count = -12;
  s.ratio = 1.0f / 3.0f;
  s.on = false;
  s.name = "tab\t quote\" 한 \xF0\x9F\x98\x80 <";
  s.numbers.reset();
  s.inners = std::vector<Inner>{{9}};
  s.nested = Inner{3};
  s.plain = "";
  std::string error;
  auto back = read_record_json<Sample>(write_record_json(s), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, s);
}

TEST(JsonRecord, ReadingKeepsConstructedValuesSkipsUnknownNamesAndReplacesArrays) {
  std::string error;
  // The unknown name holds an array with an object inside, so the reader has to pass over a whole
  // nested value to reach the names after it.
  auto r = read_record_json<Sample>(R"({"unknown":[1,{"x":2}],"numbers":[9,8,7],"count":3,"inners":[{}]})", &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->count, 3);
  EXPECT_EQ(r->ratio, 0.5f);  // missing: the constructor's value
  EXPECT_EQ(r->name, "x");
  EXPECT_EQ(r->numbers, (std::vector<std::int32_t>{9, 8, 7}));  // three, not the constructor's five
  ASSERT_TRUE(r->inners);
  EXPECT_EQ(r->inners->front().a, 5);  // an element starts from its constructor too

  // Null clears an optional member and turns a float into NaN. For a plain integer or string it is
  // a fault, as the table in the next test shows.
  auto nulls = read_record_json<Sample>(R"({"name":null,"numbers":null,"ratio":null})", &error);
  ASSERT_TRUE(nulls) << error;
  EXPECT_FALSE(nulls->name);
  EXPECT_FALSE(nulls->numbers);
  EXPECT_TRUE(std::isnan(nulls->ratio));  // what the writer writes for NaN
  EXPECT_TRUE(read_record_json<Empty>(R"({"a":1})", &error));
}

// Each row: a text, the start of the reason the read gives.
TEST(JsonRecord, TextsThatDoNotFitTheRecordFailNamingTheMember) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "not JSON"},
      {"{\"count\":", "not JSON"},
      {"{} {}", "not JSON"},
      {"[1,2]", "expected an object, got an array"},
      {"\"text\"", "expected an object, got a string"},
      {R"({"count":"7"})", "count: expected a 32-bit integer, got a string"},
      {R"({"count":1.5})", "count: expected a 32-bit integer, got 1.5"},
      {R"({"count":2147483648})", "count: expected a 32-bit integer, got 2147483648"},
      {R"({"count":null})", "count: expected a 32-bit integer, got null"},
      {R"({"on":1})", "on: expected true or false, got 1"},
      {R"({"ratio":"x"})", "ratio: expected a number, got a string"},
      {R"({"plain":null})", "plain: expected a string, got null"},
      {R"({"numbers":[1,"2"]})", "numbers[1]: expected a 32-bit integer, got a string"},
      {R"({"numbers":{}})", "numbers: expected an array, got an object"},
      {R"({"inners":[{"a":1},{"a":true}]})", "inners[1].a: expected a 32-bit integer, got true"},
      {R"({"nested":{"a":[]}})", "nested.a: expected a 32-bit integer, got an array"},
  };
  for (const auto& [text, reason] : cases) {
    std::string error;
    EXPECT_FALSE(read_record_json<Sample>(text, &error)) << text;
    // With a start position of 0, rfind can match only at the front, so this is a prefix test and
    // leaves the wording after the reason open.
    EXPECT_EQ(error.rfind(reason, 0), 0u) << text << " gave: " << error;
  }
}

}  // namespace
}  // namespace flick
