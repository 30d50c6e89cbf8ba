// The desktop's device facts, the locale-to-language table, and device overrides.
#include "backends/desktop/desktop_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "support/scoped.h"

namespace flick {
namespace {

namespace fs = std::filesystem;

// The length is compared before the characters, so a string that is too short or too long fails
// even if each character is a hex digit. Upper case digits fail too, which pins the exact spelling
// of an identifier.
bool is_lower_hex(const std::string& text, std::size_t size) {
  return text.size() == size && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A file that cannot be opened yields an empty string, not an error, because the stream iterator
// is then at its end from the start. Callers notice a missing file only by checking the content.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// HMAC-SHA256 under "flickgame.device-id.v1", first 16 bytes, worked out with openssl dgst.
constexpr const char* kIdA = "0123456789abcdef0123456789abcdef";
// The 16 bytes are written as 32 lower case hex digits. The upper case case below expects this
// same value, so an id has to be brought to one spelling before it is hashed.
constexpr const char* kIdentifierA = "f326f8a298d17e03fe1cc900f0978682";
constexpr const char* kIdB = "fedcba9876543210fedcba9876543210";
constexpr const char* kIdentifierB = "64c39854fddac721d05dcf0b89079908";

// Each case writes up to two machine id files and compares the identifier with a value worked out
// beforehand. The order of machine_id_files is the priority: when both files hold a valid id, the
// first one decides.
TEST(DesktopDevice, IdentifierIsDerivedFromTheFirstValidMachineId) {
  struct Case {
    const char* name;
    std::optional<std::string> etc;  // nullopt: no file
    std::optional<std::string> dbus;
    const char* expected;
  };
  // A file that is missing, empty or holds a word instead of an id is passed over for the next
  // one. White space around the id and the case of its digits do not count: the last case gives
  // the same identifier as the first.
  const Case cases[] = {
      {"etc", std::string(kIdA) + "\n", std::string(kIdB) + "\n", kIdentifierA},
      {"etc missing", std::nullopt, std::string(kIdB) + "\n", kIdentifierB},
      {"etc uninitialized", "uninitialized\n", std::string(kIdB), kIdentifierB},
      {"etc empty", "", std::string(kIdB) + "\n", kIdentifierB},
      {"upper case and spaces", " 0123456789ABCDEF0123456789ABCDEF \n", std::nullopt, kIdentifierA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so an id file written by one case cannot be found by the next.
    testing::ScopedTempDir dir;
    DesktopDeviceSources sources{{(dir.path() / "etc-machine-id").string(), (dir.path() / "dbus-machine-id").string()},
                                 (dir.path() / "data" / "flickgame").string()};
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the device below reads it.
    if (c.etc) std::ofstream(sources.machine_id_files[0]) << *c.etc;
    if (c.dbus) std::ofstream(sources.machine_id_files[1]) << *c.dbus;

    const DesktopDevice device(sources);
    EXPECT_EQ(device.unique_identifier(), c.expected);
    // Asking a second time must give the same answer.
    EXPECT_EQ(device.unique_identifier(), c.expected);
    // With a machine id at hand nothing is written to the data folder.
    EXPECT_FALSE(fs::exists(sources.app_data_dir));
  }
}

// With no machine id to read, the device makes up an id and keeps it in the data folder. Each
// temporary DesktopDevice stands for a new run of the program, so equal identifiers can only come
// through the kept file.
TEST(DesktopDevice, MachineWithoutIdKeepsOneRandomIdAcrossRuns) {
  testing::ScopedTempDir dir;
  const DesktopDeviceSources sources{{(dir.path() / "no-such-file").string()},
                                     (dir.path() / "data" / "flickgame").string()};
  const fs::path kept = fs::path(sources.app_data_dir) / "device-id";

  const std::string first = DesktopDevice(sources).unique_identifier();
  EXPECT_TRUE(is_lower_hex(first, 32)) << first;
  const std::string stored = read_file(kept);
  // Only the first 32 characters are checked, which leaves room for something after the id, such
  // as a line end. If the file is missing, the text is empty and the length check stops the test
  // here.
  ASSERT_TRUE(is_lower_hex(stored.substr(0, 32), 32)) << stored;
  EXPECT_NE(first, stored.substr(0, 32));  // the kept id itself is never handed out
  EXPECT_EQ(DesktopDevice(sources).unique_identifier(), first);

  // A damaged file gives way to a new id, which is then kept.
  std::ofstream(kept) << "garbage";
  // The content was just replaced by text that is not an id, so the device has to make a new one.
  // The next run must then find that one and not make a third.
  const std::string renewed = DesktopDevice(sources).unique_identifier();
  EXPECT_TRUE(is_lower_hex(renewed, 32));
  EXPECT_NE(renewed, first);
  EXPECT_EQ(DesktopDevice(sources).unique_identifier(), renewed);
  // The one entry allowed is device-id itself; a leftover from writing it would raise the count to
  // 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(sources.app_data_dir), {}), 1) << "temporary files were left behind";

  // Two machines without ids do not share one.
  testing::ScopedTempDir other;
  const DesktopDeviceSources other_sources{{}, (other.path() / "flickgame").string()};
  EXPECT_NE(DesktopDevice(other_sources).unique_identifier(), renewed);
}

TEST(DesktopDevice, ReportsKernelAndNoTelephony) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  const DesktopDevice device(DesktopDeviceSources{{}, ""});
  const std::string os = device.operating_system();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // system name, space, release, space.
  EXPECT_EQ(os.rfind(std::string(names.sysname) + " " + names.release + " ", 0), 0u) << os;
  // The 2 counts the two spaces, so something must follow the second one. With "Linux" and "6.1.0"
  // the prefix takes 5 + 5 + 2 = 12 characters and the whole text needs at least 13.
  EXPECT_GT(os.size(), std::string(names.sysname).size() + std::string(names.release).size() + 2);
  EXPECT_EQ(device.network_country(), std::nullopt);
}

TEST(LanguageNameForLocale, MapsLocalesToEnglishNames) {
  struct Case {
    const char* locale;
    const char* expected;
  };
  // Encoding and modifier do not affect the name, nor does letter case. For Chinese a script
  // outranks the territory: zh-Hant-CN is traditional although zh_CN is simplified, and zh with
  // neither stays plain Chinese. A language code must match whole, so "eng" is not taken for "en".
  const Case cases[] = {
      {"", "English"},
      {"C", "English"},
      {"C.UTF-8", "English"},
      {"POSIX", "English"},
      {"en_US.UTF-8", "English"},
      {"en_GB", "English"},
      {"ko_KR.UTF-8", "Korean"},
      {"ja_JP.eucJP", "Japanese"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_SG", "ChineseSimplified"},
      {"zh-Hans", "ChineseSimplified"},
      {"zh_TW.Big5", "ChineseTraditional"},
      {"zh_HK.UTF-8", "ChineseTraditional"},
      {"zh-Hant-CN", "ChineseTraditional"},
      {"zh", "Chinese"},
      {"zh.UTF-8", "Chinese"},
      {"fr_CA.UTF-8", "French"},
      {"es_MX", "Spanish"},
      {"de_DE@euro", "German"},
      {"pt_BR.UTF-8", "Portuguese"},
      {"pt-PT", "Portuguese"},
      {"ru_RU.KOI8-R", "Russian"},
      {"it_IT", "Italian"},
      {"nl_NL", "Dutch"},
      {"pl_PL", "Polish"},
      {"sv_SE", "Swedish"},
      {"tr_TR", "Turkish"},
      {"ar_EG", "Arabic"},
      {"th_TH", "Thai"},
      {"vi_VN", "Vietnamese"},
      {"id_ID", "Indonesian"},
      {"uk_UA", "Ukrainian"},
      {"nb_NO", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"},
      {"KO_kr", "Korean"},
      {"xx_YY", "Unknown"},
      {"e", "Unknown"},
      {"eng", "Unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(language_name_for_locale(c.locale), c.expected) << "locale \"" << c.locale << "\"";
  }
}

TEST(DesktopDevice, SystemLanguageTakesTheFirstLocaleVariableSet) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* expected;
  };
  // An empty variable counts as not set, but "C" counts as set and means English.
  const Case cases[] = {
      {"ko_KR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "Korean"},
      {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "French"},
      {"", "", "de_DE.UTF-8", "German"},
      {nullptr, nullptr, "ja_JP.UTF-8", "Japanese"},
      {nullptr, nullptr, nullptr, "English"},
      {nullptr, nullptr, "C.UTF-8", "English"},
  };
  // One device serves all cases while the environment changes around it, so the language has to be
  // read at each call and not kept from construction.
  const DesktopDevice device(DesktopDeviceSources{{}, ""});
  for (const auto& c : cases) {
    testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    testing::ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
    testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(device.system_language(), c.expected) << "expected " << c.expected;
  }
}

TEST(TerritoryForLocale, TakesTheTwoLetterRegionUpperCased) {
  using Code = std::optional<std::string>;
  struct Case {
    const char* locale;
    Code expected;
  };
  // A region counts only if it is exactly two letters: "419" and "D1" contain digits, "USA" is too
  // long, and "Hans" is a script. In zh-Hant-TW the script is skipped and TW is found behind it.
  const Case cases[] = {
      {"de_DE.UTF-8", "DE"},    {"en_GB", "GB"},           {"fr_FR@euro", "FR"},      {"pt_br", "BR"},
      {"zh-Hant-TW", "TW"},     {"sr_RS@latin", "RS"},     {"ko-KR", "KR"},           {"", std::nullopt},
      {"C", std::nullopt},      {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt},   {"de", std::nullopt},
      {"es_419", std::nullopt}, {"en_USA", std::nullopt},  {"zh-Hans", std::nullopt}, {"de_D1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(territory_for_locale(c.locale), c.expected) << "locale \"" << c.locale << "\"";
}

TEST(DesktopDevice, LocaleTerritoryComesFromTheFirstVariableThatNamesOne) {
  using Code = std::optional<std::string>;
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Code expected;
  };
  // Unlike the language, the search goes on past a variable that is set but names no territory:
  // with "en" in LC_ALL and "ko_KR.UTF-8" in LANG the result is KR.
  const Case cases[] = {
      {"fr_FR.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", "FR"},
      {nullptr, "de_DE.UTF-8", "it_IT.UTF-8", "DE"},
      {"C.UTF-8", "", "it_IT.UTF-8", "IT"},  // a variable naming no territory is passed over
      {"en", nullptr, "ko_KR.UTF-8", "KR"},
      {nullptr, nullptr, "C.UTF-8", std::nullopt},
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  const DesktopDevice device(DesktopDeviceSources{{}, ""});
  for (const auto& c : cases) {
    testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    testing::ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
    testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(device.locale_territory(), c.expected) << (c.lang ? c.lang : "(no LANG)");
    // The overrides of the command line leave it to the device.
    DeviceOverrides overrides;
    // This override removes the network country only; the territory comes from the locale and must
    // survive it.
    overrides.no_telephony = true;
    EXPECT_EQ(
        with_overrides(std::make_unique<DesktopDevice>(DesktopDeviceSources{{}, ""}), overrides)->locale_territory(),
        c.expected);
  }
}

// A browser's navigator.languages go through the same rule: the language of the first, the
// territory of the first that names one.
TEST(LocalesInOrder, LanguageOfTheFirstAndTerritoryOfTheFirstThatNamesOne) {
  using Code = std::optional<std::string>;
  struct Case {
    std::vector<std::string> locales;
    const char* language;
    Code territory;
  };
  // An empty entry is skipped for the language as well, so {"", "ja-JP"} is Japanese, while an
  // empty list falls back to English with no territory.
  const Case cases[] = {
      {{"de-DE", "en-US"}, "German", "DE"},    {{"ko", "ko-KR", "en-US"}, "Korean", "KR"},
      {{"en", "fr"}, "English", std::nullopt}, {{"zh-Hant-TW", "en"}, "ChineseTraditional", "TW"},
      {{"", "ja-JP"}, "Japanese", "JP"},       {{}, "English", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(language_of_locales(c.locales), c.language) << c.language;
    EXPECT_EQ(territory_of_locales(c.locales), c.territory) << c.language;
  }
}

TEST(DesktopDevice, DefaultDataDirFollowsXdgRules) {
  {
    testing::ScopedEnv data_home("XDG_DATA_HOME", "/data/me");
    EXPECT_EQ(default_app_data_dir(), "/data/me/flickgame");
  }
  testing::ScopedEnv home("HOME", "/home/me");
  // Unset, empty and relative values all lead to the folder under HOME, since the XDG rules accept
  // absolute paths only. The cast gives the list's elements one common type, without which it
  // would not compile.
  for (const char* data_home : {static_cast<const char*>(nullptr), "", "relative"}) {
    testing::ScopedEnv unset("XDG_DATA_HOME", data_home);
    EXPECT_EQ(default_app_data_dir(), "/home/me/.local/share/flickgame");
  }
}

// Gives fixed answers that do not depend on the machine running the tests, so each value seen
// through with_overrides shows whether it came from the device or from an override.
class FixedDevice final : public Device {
 public:
  explicit FixedDevice(std::optional<std::string> country) : country_(std::move(country)) {}
  std::string unique_identifier() const override { return "machine-id"; }
  std::string operating_system() const override { return "Linux 6.1"; }
  std::string system_language() const override { return "English"; }
  std::optional<std::string> network_country() const override { return country_; }

 private:
  std::optional<std::string> country_;
};

TEST(DeviceOverrides, SetOverridesWinAndTheRestComeFromTheDevice) {
  using Country = std::optional<std::string>;
  struct Case {
    const char* name;
    Country base_country;
    // A plain function pointer is enough because the lambdas capture nothing; each one changes
    // only the overrides its case is about.
    void (*set)(DeviceOverrides&);
    const char* identifier;
    const char* os;
    const char* language;
    Country country;
  };
  // For the country, an empty string and no value are different answers: "" is an override that
  // reports telephony without a network, while no_telephony gives nullopt and wins even when a
  // country is set as well.
  const Case cases[] = {
      {"none", "kr", [](DeviceOverrides&) {}, "machine-id", "Linux 6.1", "English", "kr"},
      {"text facts", "kr",
       [](DeviceOverrides& o) {
         o.unique_identifier = "test-id";
         o.operating_system = "Android OS 14";
         o.system_language = "Korean";
       },
       "test-id", "Android OS 14", "Korean", "kr"},
      {"country", std::nullopt, [](DeviceOverrides& o) { o.network_country = "jp"; }, "machine-id", "Linux 6.1",
       "English", "jp"},
      {"no mobile network", "kr", [](DeviceOverrides& o) { o.network_country = ""; }, "machine-id", "Linux 6.1",
       "English", ""},
      {"no telephony", "kr", [](DeviceOverrides& o) { o.no_telephony = true; }, "machine-id", "Linux 6.1", "English",
       std::nullopt},
      {"no telephony beats a country", "kr",
       [](DeviceOverrides& o) {
         o.network_country = "jp";
         o.no_telephony = true;
       },
       "machine-id", "Linux 6.1", "English", std::nullopt},
      {"empty identifier is still an override", "kr", [](DeviceOverrides& o) { o.unique_identifier = ""; }, "",
       "Linux 6.1", "English", "kr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceOverrides overrides;
    c.set(overrides);
    auto device = with_overrides(std::make_unique<FixedDevice>(c.base_country), overrides);
    EXPECT_EQ(device->unique_identifier(), c.identifier);
    EXPECT_EQ(device->operating_system(), c.os);
    EXPECT_EQ(device->system_language(), c.language);
    EXPECT_EQ(device->network_country(), c.country);
  }
  // A null device is refused at once with an exception, even when there is nothing to override.
  EXPECT_THROW(with_overrides(nullptr, DeviceOverrides()), std::invalid_argument);
}

}  // namespace
}  // namespace flick
