// The settings: declared values checked wherever they are set, layers that may set only what the
// first file names, and faults that name their file, key and what is allowed.
#include "platform/core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/process.h"

namespace flick::testing {
namespace {

// These six names are the only ones later layers may set. Numbers and flags are written as JSON
// texts too, since a bare number is refused.
constexpr const char* kFirst = R"({"store_key": "k", "max_live_objects": "20000", "http_request_timeout": "15",
                                   "http_max_redirects": "3", "ads_fill": "1.0", "ads_free_pass": "false"})";

// The inner pair of a text key and a value makes nlohmann build an object, not an array:
// max_live_objects and 500 give {"max_live_objects":"500"}. Its dump also escapes whatever the
// value holds.
std::string one_entry(const std::string& key, const std::string& value) { return nlohmann::json{{key, value}}.dump(); }

// Loads with the default layer argument, which makes this text the one that names the settings.
// EXPECT is used because ASSERT returns without a value and would not compile in a function that
// returns one.
Settings first_layer() {
  Settings s;
  std::string error;
  EXPECT_TRUE(s.load_text("shipped.json", kFirst, &error)) << error;
  return s;
}

// Each row goes in twice, once as a key=value assignment and once as a later file, and both ways
// must agree on taking or refusing it.
TEST(Settings, ADeclaredValueIsCheckedOnceByOneGrammarWhereverItIsSet) {
  struct Case {
    const char* key;
    const char* value;
    double read;          // the value read back when taken
    const char* allowed;  // what the refusal says is allowed; nullptr: taken
  };
  const char* const whole_cap = "a whole number from 1 to 1000000000";
  const char* const timeout = "a number from 0.001 to 3600";
  const Case cases[] = {
      {"max_live_objects", "500", 500, nullptr},
      {"max_live_objects", "lots", 0, whole_cap},
      {"max_live_objects", "0", 0, whole_cap},
      {"max_live_objects", "2e4", 0, whole_cap},  // whole numbers are digits
      {"max_live_objects", "+5", 0, whole_cap},
      {"max_live_objects", "1000000001", 0, whole_cap},
      {"max_live_objects", "99999999999999999999999", 0, whole_cap},
      {"http_request_timeout", "2.5", 2.5, nullptr},
      {"http_request_timeout", ".5", 0.5, nullptr},
      {"http_request_timeout", "1e1", 10, nullptr},
      {"http_request_timeout", "-5", 0, timeout},
      {"http_request_timeout", "0x5", 0, timeout},  // the HTTP limits once took hexadecimal
      {"http_request_timeout", "nan", 0, timeout},
      {"http_request_timeout", "inf", 0, timeout},
      {"http_request_timeout", "1e400", 0, timeout},
      {"http_request_timeout", " 5", 0, timeout},
      {"http_request_timeout", "5s", 0, timeout},
      {"http_request_timeout", "", 0, timeout},
      {"http_max_redirects", "20", 20, nullptr},
      {"http_max_redirects", "21", 0, "a whole number from 0 to 20"},
      {"http_max_redirects", "3.0", 0, "a whole number from 0 to 20"},
      {"ads_fill", "2", 0, "a number from 0 to 1"},
      {"ads_free_pass", "true", 1, nullptr},
      {"ads_free_pass", "yes", 0, "true or false"},
      {"ads_free_pass", "TRUE", 0, "true or false"},
  };
  for (const Case& c : cases) {
    const std::string entry = std::string(c.key) + "=" + c.value;
    // Fresh settings for each row keep a value taken by one row from reaching the next.
    Settings by_set = first_layer(), by_file = first_layer();
    const Settings before = first_layer();
    std::string set_error, file_error;
    bool set_ok = by_set.set_assignment(entry, &set_error);
    bool file_ok = by_file.load_text("etc.json", one_entry(c.key, c.value), &file_error, Settings::Layer::kLater);
    EXPECT_EQ(set_ok, c.allowed == nullptr) << entry << ": " << set_error;
    EXPECT_EQ(file_ok, c.allowed == nullptr) << entry << ": " << file_error;
    if (!c.allowed) {
      // A flag has its own getter, and its true compares as 1. The fallback of -1 is no row's
      // expected number, so a value that was not stored would show.
      double read = std::string(c.key) == "ads_free_pass" ? by_set.flag(c.key, false) : by_set.number(c.key, -1);
      EXPECT_EQ(read, c.read) << entry;
      // The stored text stays as it was given: 1e1 reads as the number 10 but is still returned as
      // 1e1.
      EXPECT_EQ(by_file.get(c.key), c.value) << entry;
      continue;
    }
    // Both refusals share this wording and differ only in the source put before it, as in --set:
    // ads_fill: "2" is not a number from 0 to 1.
    const std::string what = std::string(c.key) + ": \"" + c.value + "\" is not " + c.allowed;
    EXPECT_EQ(set_error, "--set: " + what);
    EXPECT_EQ(file_error, "etc.json: " + what);
    EXPECT_EQ(by_set.values(), before.values()) << entry << ": a refused value changes nothing";
    EXPECT_EQ(by_file.values(), before.values()) << entry;
  }
}

TEST(Settings, LaterFilesSetOnlyWhatTheFirstNamesAndAFaultyFileNamesItselfAndTakesNothing) {
  TempDir dir;
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned. Opening it also empties an earlier file of that name, which lets the loop
  // below reuse user.json.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name), std::ios::binary) << text;
    return dir.file(name);
  };
  Settings s;
  std::string error;
  ASSERT_TRUE(s.load_file(write("shipped.json", kFirst), &error)) << error;
  ASSERT_TRUE(s.load_optional_file(write("etc.json", R"({"store_key": "publisher", "ads_fill": "0.5"})"), &error))
      << error;
  ASSERT_TRUE(s.load_optional_file(dir.file("no/such/settings.json"), &error)) << "an absent layer is no layer";
  ASSERT_TRUE(s.set_assignment("store_key=mine", &error)) << error;
  // The key went from k to publisher to mine, while ads_fill, which the assignment did not touch,
  // keeps the 0.5 of the second file.
  EXPECT_EQ(s.get("store_key"), "mine") << "later wins";
  EXPECT_EQ(s.number("ads_fill", -1), 0.5);

  // The copy is taken after the good layers, with ads_fill at 0.5, and each refused file below
  // must leave exactly these values.
  const Settings before = s;
  struct Case {
    std::string text;
    std::string error;  // after "FILE: "
  };
  // The first two rows put a valid ads_fill of 0.25 beside the fault. A loader that stored entries
  // as it checked them would leave 0.25 behind and fail the comparison with the copy.
  const Case cases[] = {
      {R"({"ads_fill": "0.25", "store_kee": "x"})", "\"store_kee\" is not a setting of " + dir.file("shipped.json")},
      {R"({"ads_fill": "0.25", "max_live_objects": "lots"})",
       "max_live_objects: \"lots\" is not a whole number from 1 to 1000000000"},
      {R"({"ads_fill": 0.25})", "\"ads_fill\": every setting is a text"},
      {R"(["ads_fill"])", "the settings file must be a JSON object"},
      {R"({"ads_fill": "0.25",)", "not valid JSON: "},
      {"{\"no\\u001bkey\": \"x\"}", "\"no\\x1bkey\" is not a setting of "},
  };
  for (const Case& c : cases) {
    const std::string file = write("user.json", c.text);
    EXPECT_FALSE(s.load_optional_file(file, &error)) << c.text;
    // Only the front of the message is compared, so the parser's own words after "not valid JSON:
    // " may vary.
    EXPECT_EQ(error.rfind(file + ": " + c.error, 0), 0u) << c.text << "\n" << error;
    // The key in the last row holds an escape character, which must appear in the message as the
    // four visible characters \x1b and not as the raw byte.
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    EXPECT_EQ(s.values(), before.values()) << c.text << ": a refused file takes nothing";
  }
  // A layer that is there but cannot be read is a fault, not an absent layer.
  std::filesystem::create_directories(dir.file("folder.json"));
  // A folder with the file's name exists but gives no text, which sets it apart from the missing
  // path that was accepted above.
  EXPECT_FALSE(s.load_optional_file(dir.file("folder.json"), &error));
  EXPECT_EQ(error, dir.file("folder.json") + ": cannot read the settings file");
}

}  // namespace
}  // namespace flick::testing
