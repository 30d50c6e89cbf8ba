// The consent screen's controller and the country question in a small scene: the country rule
// without telephony, the EU code list, the faults of the buttons and of the scene, the debug
// overlay's country button.
#include <gtest/gtest.h>

#include "platform/runtime/debug_gui.h"
#include "startup/GetCountryCode.h"
#include "startup/Policy_Main.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// count_lines compares whole log lines, so this text has to match the logged one to the letter.
// The two literals join into a single line with no break.
constexpr const char* kUnknownLine =
    "The network country is unknown (no telephony, no territory in the locale): it counts as in the EU and the EU "
    "notice is shown";

// Builds the scene as JSON text. The comma after the Country object sits inside the optional
// piece, so the array stays valid with or without it. The slash-separated values in Policy's
// fields are paths into the "All" tree declared further down, so renaming an object there means
// changing its path here too.
std::string consent_scene(bool with_country) {
  return std::string(R"({"objects": [)") +
         (with_country ? R"({"name": "Country", "components": [{"type": "GetCountryCode", "TestMode": true}]},)" : "") +
         R"({"name": "Policy", "components": [{"type": "Policy_Main", "Next_Scene": "Next",
       "UI_0_ALL": "All", "UI_1_EXIT": "Exit", "UI_NONE": "All/None", "UI_CHECKIMG_KOREA": "All/Korea",
       "UI_CHECKING_GDPR": "All/Eu", "OB_CHECK_BTN_KOR": ["All/Korea/Tick0", "All/Korea/Tick1"]}]},
     {"name": "All", "children": [{"name": "None"}, {"name": "Eu"},
       {"name": "Korea", "children": [{"name": "Tick0"}, {"name": "Tick1"}]}]},
     {"name": "Exit", "active": false}]})";
}

// Device values and stored keys must be set before this call, because the country is already asked
// while the scene wakes. Both scenes are registered before the load, so "Next" exists if the
// screen passes at once.
void open_consent(TestWorld& w, bool with_country = true) {
  w.add_scene("Consent", consent_scene(with_country));
  w.add_scene("Next", R"({"objects": [{"name": "N"}]})");
  w.load("Consent");
  w.run_frames(1);
}

// Counts equal lines, not substrings: "COUNTRY NAME :::: " with nothing after it is not found in
// "COUNTRY NAME :::: DE".
int count_lines(TestWorld& w, const std::string& line) {
  return static_cast<int>(std::count(w.log().begin(), w.log().end(), line));
}

// Each test gets its own world and calls open() itself, after it has set up the device.
class Consent : public ::testing::Test {
 protected:
  void open(bool with_country = true) { open_consent(w, with_country); }
  // Dereferences both lookups without a check, so it may be called only while a scene with the
  // Policy object is loaded.
  Policy_Main& policy() { return *w.engine().find("Policy")->get_component<Policy_Main>(); }
  // Relies on find passing over inactive objects: Tick1 is in the scene, yet a test expects this
  // to be false for it.
  bool shown(const char* path) { return w.engine().find(path) != nullptr; }
  int count(const std::string& line) { return count_lines(w, line); }
  TestWorld w;
};

TEST(EuCountryCodes, MatchAllLowerOrAllUpperCaseExactly) {
  const char* members[] = {"gr", "nl", "dk", "de", "lv", "ro", "lu", "lt", "mt", "be", "bg",
                           "se", "es", "sk", "is", "no", "si", "ie", "gb", "at", "it", "cz",
                           "hr", "cy", "pt", "pl", "fr", "fi", "hu", "li", "ee"};
  for (std::string code : members) {
    EXPECT_TRUE(is_eu_country_code(code)) << code;
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_TRUE(is_eu_country_code(upper)) << upper;
    // First letter upper, second lower: "de" gives "De", which must be refused although "de" and
    // "DE" are both accepted.
    std::string mixed = upper.substr(0, 1) + code.substr(1);
    EXPECT_FALSE(is_eu_country_code(mixed)) << mixed;
  }
  // "DEU" and "d" rule out prefix matching, the padded codes rule out trimming, and "uk" is
  // refused because the list knows that country only as "gb".
  for (const char* other : {"", "us", "US", "kr", "ch", "CH", "tr", "ua", "uk", "UK", "eu", " de", "de ", "DEU", "d"})
    EXPECT_FALSE(is_eu_country_code(other)) << '"' << other << '"';
}

TEST(ConsentCountry, TelephonyThenLocaleThenUnknown) {
  using Code = std::optional<std::string>;
  struct Case {
    const char* name;
    // An absent telephony value and an empty one differ: nullopt falls through to the locale's
    // territory, while "" is an answer in itself and stops there.
    Code telephony, territory;
    int state_policy;  // 2: the EU notice
    const char* logged;
    bool unknown;
  };
  const Case cases[] = {
      {"a network code wins over the locale", "us", "DE", 0, "COUNTRY NAME :::: us", false},
      {"no mobile network is outside the EU", "", "DE", 0, "COUNTRY NAME :::: ", false},
      {"no telephony: the locale's territory", std::nullopt, "DE", 2, "COUNTRY NAME :::: DE", false},
      {"no telephony, a territory outside the EU", std::nullopt, "US", 0, "COUNTRY NAME :::: US", false},
      {"no telephony, no territory: unknown, the notice", std::nullopt, std::nullopt, 2, "COUNTRY NAME :::: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    w.device().country = c.telephony;
    w.device().territory = c.territory;
    open_consent(w);
    EXPECT_EQ(w.engine().find("Policy")->get_component<Policy_Main>()->State_Policy, c.state_policy);
    // The default of 0 makes a missing key and a stored 0 look alike, so outside the EU this shows
    // only that no 1 was stored.
    EXPECT_EQ(w.prefs().get_int("GDPR_COUNTY", 0), c.state_policy == 2 ? 1 : 0);
    // Asked once at the country component's wake and once more by the controller.
    EXPECT_EQ(count_lines(w, c.logged), 2);
    // The notice goes with each query, not each run, so an unknown country logs it twice.
    EXPECT_EQ(count_lines(w, kUnknownLine), c.unknown ? 2 : 0);
    // With telephony "" and territory "DE" the expected value is "", not "DE"; value_or is reached
    // only when telephony is absent.
    EXPECT_EQ(w.engine().find("Country")->get_component<GetCountryCode>()->STRING_LANG,
              c.telephony ? *c.telephony : c.territory.value_or(""));
  }
}

TEST_F(Consent, WithoutTheCountryComponentTheQueryCountsAsFailed) {
  w.device().country = "us";  // never asked: there is no component to ask it
  w.device().territory = "FR";
  open(/*with_country=*/false);
  EXPECT_EQ(count("error: \"Policy\" (Policy_Main): GetCountryCode.instance is not set: the network country is "
                  "taken as not answered"),
            1);
  // One line here instead of the usual two, since only the controller asks.
  EXPECT_EQ(count("COUNTRY NAME :::: FR"), 1);
  // "FR" gives 2, where the device's "us" would have given 0, so the result proves the locale was
  // used.
  EXPECT_EQ(policy().State_Policy, 2);
}

TEST_F(Consent, KoreanBoxOutsideZeroAndOneIsOneErrorAndChangesNothing) {
  // The language alone selects the Korean panel, state 1, even though the network country is "us".
  w.device().language = "Korean";
  w.device().country = "us";
  open();
  GameObject& p = *w.engine().find("Policy");
  // Ticking box 0 first gives the bad calls a state they could disturb: a wrong clear or a wrong
  // tick would both show in the checks after the loop.
  p.send_message("btn_korea_check", 0);
  for (int bad : {2, -1, 7}) {
    p.send_message("btn_korea_check", bad);
    EXPECT_EQ(count("error: \"Policy\" (Policy_Main): btn_korea_check(" + std::to_string(bad) +
                    "): there are only boxes 0 and 1"),
              1);
  }
  EXPECT_EQ(policy().checked_kor, (std::vector<bool>{true, false}));
  EXPECT_TRUE(shown("All/Korea/Tick0"));
  EXPECT_FALSE(shown("All/Korea/Tick1"));
  EXPECT_EQ(policy().State_Policy, 1);
  EXPECT_EQ(w.prefs().get_int("GDPR_AGREE_KOREA", 0), 0);
}

TEST_F(Consent, MissingPanelIsReportedOnceAndTheStepStillEnds) {
  // Policy_Main gets no panel or tick fields here, so every object it would show or hide is unset.
  w.add_scene("Consent", R"({"objects": [{"name": "Country", "components": [{"type": "GetCountryCode"}]},
      {"name": "Policy", "components": [{"type": "Policy_Main", "Next_Scene": "Next"}]}]})");
  w.add_scene("Next", R"({"objects": []})");
  w.device().country = "de";
  w.load("Consent");
  // Thirty frames, so an error repeated per frame would push the counts above one.
  w.run_frames(30);
  EXPECT_EQ(count("error: \"Policy\" (Policy_Main): UI_0_ALL is not set: the screen cannot show or hide it"), 1);
  EXPECT_EQ(count("error: \"Policy\" (Policy_Main): OB_CHECK_BTN_KOR[1] is not set: the screen cannot show or hide it"),
            1);
  w.engine().find("Policy")->send_message("tonext");
  // The scene is checked after 0.3 s and not right after the message, which leaves room for a
  // short wait before the switch.
  w.run_seconds(0.3);
  EXPECT_EQ(w.engine().scene_name(), "Next");
}

class RecordingGui : public DebugGui {
 public:
  struct Drawn {
    GuiRect rect;
    std::string label;
  };
  std::vector<Drawn> buttons;
  bool button(GuiRect rect, std::string_view label) override {
    // The label is copied into a string because the view may not outlive the call. Entries pile up
    // over frames until a test clears them.
    buttons.push_back({rect, std::string(label)});
    return true;  // pressed in every frame: the button must do nothing
  }
  void label(GuiRect, std::string_view) override {}
};

TEST_F(Consent, TestModeShowsTheCountryOnATopLeftButtonThatDoesNothing) {
  RecordingGui gui;
  w.engine().provide<DebugGui>(&gui);
  w.device().country = "kr";
  open();
  w.run_frames(2);
  ASSERT_FALSE(gui.buttons.empty());
  const RecordingGui::Drawn& b = gui.buttons.back();
  EXPECT_EQ(b.label, "kr");
  EXPECT_EQ(b.rect.x, 0);
  EXPECT_EQ(b.rect.y, 0);
  EXPECT_EQ(b.rect.width, 100);
  EXPECT_EQ(b.rect.height, 100);
  // The two lines come from the wake and the controller. The recorder reports a press on every
  // draw, so a button that asked again would raise the count.
  EXPECT_EQ(count("COUNTRY NAME :::: kr"), 2) << "pressing it asks nothing";

  // Without TestMode nothing is drawn.
  gui.buttons.clear();
  // The flag is changed on the live component, without reloading the scene, so it has to be read
  // at drawing time.
  w.engine().find("Country")->get_component<GetCountryCode>()->TestMode = false;
  w.run_frames(2);
  EXPECT_TRUE(gui.buttons.empty());
  // gui is local to this test and is destroyed before the fixture's world, so the engine must let
  // go of the pointer first.
  w.engine().provide<DebugGui>(nullptr);
}

TEST(CheckLanguage, WritesTheIndexOfTheSystemLanguage) {
  struct Case {
    const char* name;
    int index;
  };
  // Both "Chinese" and "ChineseSimplified" give 3. Names without an entry of their own, such as
  // "Italian", give 0 like English, and so does "korean", because the match is case-sensitive.
  const Case cases[] = {{"English", 0},
                        {"Korean", 1},
                        {"Japanese", 2},
                        {"Chinese", 3},
                        {"ChineseSimplified", 3},
                        {"ChineseTraditional", 4},
                        {"French", 5},
                        {"Spanish", 6},
                        {"German", 7},
                        {"Portuguese", 8},
                        {"Russian", 9},
                        {"Italian", 0},
                        {"korean", 0},
                        {"Unknown", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    w.device().language = c.name;
    w.prefs().set_int("Language", 5);
    w.prefs().set_int("GDPR_COUNTY_AGREE", 1);  // the screen passes at once; the language is not touched by it
    w.add_scene("S", consent_scene(true));
    w.load("S");
    w.run_frames(1);
    // Still the 5 stored above: opening the scene writes no language, so the value checked next
    // comes from the CheckLanguage message.
    EXPECT_EQ(w.prefs().get_int("Language", -1), 5);
    w.engine().find("Policy")->send_message("CheckLanguage");
    EXPECT_EQ(w.prefs().get_int("Language", -1), c.index);
    // The language name must be the very last line logged, so nothing may run between the message
    // and this check that writes to the log.
    EXPECT_EQ(w.log().back(), c.name);
  }
}

}  // namespace
}  // namespace flick::testing
