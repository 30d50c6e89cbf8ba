// The shipped start-up path played by the real binary: the opening fade, the consent screen by
// device language and network country, the exit panel, the links, the globals kept across scene
// loads, and a second start that skips the consent screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/version.h"
#include "support/headless_run.h"

namespace flick::testing {
namespace {

using Json = nlohmann::json;

const std::string kKorea = "UI_0_ALL/UI_CHECKIMG_KOREA";
const std::string kEu = "UI_0_ALL/UI_CHECKING_GDPR";
const std::string kNone = "UI_0_ALL/UI_NONE";
const std::string kBox0 = kKorea + "/Item0/Box0", kBox1 = kKorea + "/Item1/Box1";

// The run, with the consent screen's states read from the snapshot.
struct StartRun : HeadlessRun {
  int state_policy() const { return field("Policy", "Policy_Main", "State_Policy").get<int>(); }
  int state_all() const { return field("Policy", "Policy_Main", "State_All").get<int>(); }
};

// Runs the game from its first scene. `env` goes before the command (locale variables); without
// LANG=... in it the locale is cleared, so no run depends on the machine's.
StartRun start(const std::string& args, const std::string& input = {}, const std::string& env = "") {
  return {run_headless(args, {.input = input, .env = env})};
}

const double kFrame = 1.0 / 60;

TEST(StartupScenario, KoreanDeviceOnAnEuNetworkAgreesTwiceThenSkipsTheScreenNextTime) {
  TempDir store;
  std::string prefs = " --prefs " + store.file("prefs.sqlite3");
  std::string clicks = "5 click " + kBox0 + "\n5.5 click " + kBox1 + "\n6 click " + kEu + "/Accept\n";
  StartRun first = start("--system-language Korean --network-country de --seconds 7" + prefs, clicks);
  ASSERT_EQ(first.process.exit_code, 0) << first.process.output;
  EXPECT_EQ(first.events("scene "), (Lines{"scene Opening", "scene GDPR_MARLWOODS", "scene 1_AD"}));
  std::vector<double> consent = first.times("scene GDPR_MARLWOODS"), ad = first.times("scene 1_AD");
  ASSERT_EQ(consent.size(), 1u);
  ASSERT_EQ(ad.size(), 1u);
  EXPECT_NEAR(consent[0], 4.0, kFrame);
  // Accepting is clicked at 6 s (the press, then the release and the click a frame later).
  EXPECT_NEAR(ad[0] - (6.0 + kFrame), 0.2, 2 * kFrame);
  EXPECT_EQ(first.count("페이드아웃 끝."), 1);
  EXPECT_EQ(first.count("Language Type : 1"), 1);
  for (const char* key : {"GDPR_COUNTY_AGREE", "GDPR_AGREE_KOREA", "GDPR_COUNTY"}) EXPECT_EQ(first.pref(key), 1) << key;
  // Box 1 completes the agreement and, on an EU network, brings the EU notice at once.
  EXPECT_EQ(first.count("COUNTRY NAME :::: de"), 2) << "asked at wake and when both boxes were ticked";

  StartRun second = start("--system-language Korean --network-country de --seconds 6.2" + prefs);
  EXPECT_EQ(second.events("scene "), (Lines{"scene Opening", "scene 1_AD"}));
  EXPECT_NEAR(second.times("scene 1_AD").at(0), 4.0, kFrame);
  EXPECT_EQ(second.count("COUNTRY NAME :::: de"), 0) << "the consent screen is never shown";
}

TEST(StartupScenario, PlayerOutsideKoreaAndTheEuPassesStraightThrough) {
  StartRun r = start("--prefs :memory: --network-country us --seconds 4.5");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("scene "), (Lines{"scene Opening", "scene GDPR_MARLWOODS", "scene 1_AD"}));
  // Asked for 0.2 s after the consent scene's first frame; shown from the next frame on.
  double wait = r.times("scene 1_AD").at(0) - r.times("scene GDPR_MARLWOODS").at(0);
  EXPECT_GE(wait, 0.2 - 1e-6);
  EXPECT_LE(wait, 0.2 + kFrame + 1e-4);
  EXPECT_EQ(r.pref("GDPR_COUNTY_AGREE"), 1);
  EXPECT_EQ(r.pref("GDPR_COUNTY"), nullptr);
  EXPECT_EQ(r.pref("GDPR_AGREE_KOREA"), nullptr);
  EXPECT_EQ(r.count("Language Type : 0"), 1);
}

TEST(StartupScenario, CountryCodeCaseAndTheLocaleDecideTheEuNotice) {
  struct Case {
    const char* name;
    std::string args, env;
    bool notice;
    const char* country_line;
  };
  const Case cases[] = {
      {"upper case", "--network-country DE", "", true, "COUNTRY NAME :::: DE"},
      {"lower case", "--network-country de", "", true, "COUNTRY NAME :::: de"},
      {"mixed case", "--network-country De", "", false, "COUNTRY NAME :::: De"},
      {"no mobile network", "--network-country ''", "LANG=de_DE.UTF-8", false, "COUNTRY NAME :::: "},
      {"no telephony: the locale", "--no-telephony", "LANG=fr_FR.UTF-8", true, "COUNTRY NAME :::: FR"},
      {"no telephony: LC_ALL first", "--no-telephony", "LC_ALL=en_US.UTF-8 LANG=fr_FR.UTF-8", false,
       "COUNTRY NAME :::: US"},
      {"a desktop: no territory", "", "LANG=C.UTF-8", true, "COUNTRY NAME :::: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun r = start("--prefs :memory: --seconds 4.5 " + c.args, {}, c.env);
    ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
    EXPECT_EQ(r.count(c.country_line), 2);
    if (!c.notice) {
      EXPECT_EQ(r.snapshot["scene"], "1_AD");
      continue;
    }
    EXPECT_EQ(r.snapshot["scene"], "GDPR_MARLWOODS");
    EXPECT_EQ(r.state_policy(), 2);
    EXPECT_TRUE(r.shown(kEu));
    EXPECT_FALSE(r.shown(kKorea));
    EXPECT_FALSE(r.shown(kNone));
    EXPECT_EQ(r.pref("GDPR_COUNTY"), 1);
    EXPECT_EQ(r.pref("GDPR_COUNTY_AGREE"), nullptr) << "not until the player accepts";
    bool unknown = c.args.empty();
    EXPECT_EQ(r.count("The network country is unknown (no telephony, no territory in the locale): it counts as in "
                      "the EU and the EU notice is shown"),
              unknown ? 2 : 0);
  }
}

TEST(StartupScenario, KoreanBoxesTickAndClearAndBothEndTheAgreement) {
  // Box 0 twice: clear again, the agreement goes on.
  StartRun twice = start("--prefs :memory: --system-language Korean --network-country us --seconds 6",
                         "5 click " + kBox0 + "\n5.5 click " + kBox0 + "\n");
  EXPECT_EQ(twice.field("Policy", "Policy_Main", "checked_kor"), Json::parse("[false, false]"));
  EXPECT_FALSE(twice.shown(kBox0 + "/Tick0"));
  EXPECT_TRUE(twice.shown(kKorea));
  EXPECT_EQ(twice.pref("GDPR_AGREE_KOREA"), nullptr);
  // No box ticked at first; box 0 then box 1 ends it at once, outside the EU straight out.
  StartRun fresh = start("--prefs :memory: --system-language Korean --network-country us --seconds 4.5");
  EXPECT_EQ(fresh.field("Policy", "Policy_Main", "checked_kor"), Json::parse("[false, false]"));
  EXPECT_FALSE(fresh.shown(kBox0 + "/Tick0"));
  EXPECT_FALSE(fresh.shown(kBox1 + "/Tick1"));
  StartRun both = start("--prefs :memory: --system-language Korean --network-country us --seconds 6",
                        "5 click " + kBox0 + "\n5.5 click " + kBox1 + "\n");
  EXPECT_EQ(both.events("scene "), (Lines{"scene Opening", "scene GDPR_MARLWOODS", "scene 1_AD"}));
  EXPECT_NEAR(both.times("scene 1_AD").at(0) - (5.5 + kFrame), 0.2, 2 * kFrame);
  EXPECT_EQ(both.pref("GDPR_AGREE_KOREA"), 1);
  EXPECT_EQ(both.pref("GDPR_COUNTY"), nullptr);
}

TEST(StartupScenario, KoreanAgreementKeptButConsentNotDone) {
  // The application was closed during the EU notice: the EU notice at once on an EU network...
  StartRun eu = start(
      "--prefs :memory: --pref GDPR_AGREE_KOREA=int:1 --system-language Korean "
      "--network-country fr --seconds 4.5");
  EXPECT_EQ(eu.snapshot["scene"], "GDPR_MARLWOODS");
  EXPECT_EQ(eu.state_policy(), 2);
  EXPECT_TRUE(eu.shown(kEu));
  // ... and straight out on any other.
  StartRun out = start(
      "--prefs :memory: --pref GDPR_AGREE_KOREA=int:1 --system-language Korean "
      "--network-country kr --seconds 4.5");
  EXPECT_EQ(out.snapshot["scene"], "1_AD");
  EXPECT_EQ(out.pref("GDPR_COUNTY_AGREE"), 1);
}

TEST(StartupScenario, BackKeyTogglesTheExitPanelAndLeavesTheNoticeAlone) {
  std::string args = "--prefs :memory: --system-language Korean --network-country us --seconds ";
  StartRun exit_shown = start(args + "5.2", "5 key back\n");
  EXPECT_EQ(exit_shown.state_all(), 1);
  EXPECT_EQ(exit_shown.state_policy(), 1);
  EXPECT_TRUE(exit_shown.shown("UI_1_EXIT"));
  EXPECT_FALSE(exit_shown.shown("UI_0_ALL"));
  StartRun back_again = start(args + "5.7", "5 key back\n5.5 key back\n");
  EXPECT_EQ(back_again.state_all(), 0);
  EXPECT_EQ(back_again.state_policy(), 1);
  EXPECT_TRUE(back_again.shown("UI_0_ALL"));
  EXPECT_TRUE(back_again.shown(kKorea));
  EXPECT_FALSE(back_again.shown("UI_1_EXIT"));
  // The on-screen buttons: Quit shows the panel, Keep playing hides it, Quit there ends the game.
  StartRun buttons = start(
      args + "8", "5 click UI_0_ALL/Exit\n5.5 click UI_1_EXIT/Stay\n6 click UI_0_ALL/Exit\n6.5 click UI_1_EXIT/Quit\n");
  ASSERT_EQ(buttons.process.exit_code, 0) << buttons.process.output;
  EXPECT_EQ(buttons.events("ui_click "), (Lines{"ui_click UI_0_ALL/Exit", "ui_click UI_1_EXIT/Stay",
                                                "ui_click UI_0_ALL/Exit", "ui_click UI_1_EXIT/Quit"}));
  ASSERT_EQ(buttons.times("quit").size(), 1u);
  EXPECT_NEAR(buttons.times("quit")[0], 6.5 + kFrame, kFrame);
}

TEST(StartupScenario, LinkButtonsOpenThePrivacyAndDeveloperPages) {
  // A second after the first: one address opens per second.
  StartRun r = start("--prefs :memory: --network-country de --seconds 7",
                     "5 click " + kEu + "/Privacy\n6.1 click UI_0_ALL/MoreGames\n");
  EXPECT_EQ(r.events("url "), (Lines{"url https://flickgame.example/privacy", "url https://flickgame.example/games"}));
  EXPECT_EQ(r.snapshot["scene"], "GDPR_MARLWOODS") << "a link does not pass the notice";
  EXPECT_EQ(r.state_policy(), 2);
}

TEST(StartupScenario, TenQuickTapsOnAgreeClickNothingOnTheHouseAdUnderTheFinger) {
  // The notice's Agree button sits at (360, 280); the house ad that opens 0.2 s later has its
  // picture there. Ten taps at that spot within 0.5 s: the first agrees, none reaches the picture.
  // Then two taps on the picture once it takes them: one store page, and none for the second.
  std::string taps;
  for (int i = 0; i < 10; ++i) {
    double t = 5.0 + 0.05 * i;
    taps += std::to_string(t) + " down 360 280\n" + std::to_string(t + 0.025) + " up 360 280\n";
  }
  StartRun quick = start("--prefs :memory: --network-country de --seconds 6", taps);
  ASSERT_EQ(quick.process.exit_code, 0) << quick.process.output;
  EXPECT_EQ(quick.events("scene "), (Lines{"scene Opening", "scene GDPR_MARLWOODS", "scene 1_AD"}));
  EXPECT_EQ(quick.events("ui_click "), (Lines{"ui_click " + kEu + "/Accept"}));
  EXPECT_TRUE(quick.events("url").empty()) << "no link opened, none refused";
  EXPECT_EQ(quick.errors(), Lines{});

  StartRun later = start("--prefs :memory: --network-country de --seconds 8",
                         taps + "7.0 down 360 280\n7.03 up 360 280\n7.5 down 360 280\n7.53 up 360 280\n");
  EXPECT_EQ(later.events("ui_click AD_OB/Picture"), (Lines{"ui_click AD_OB/Picture", "ui_click AD_OB/Picture"}));
  ASSERT_EQ(later.events("url ").size(), 1u) << "one store page";
  EXPECT_EQ(later.events("url_refused ").size(), 1u);
  EXPECT_EQ(later.events("url_refused ")[0].rfind("url_refused repeat ", 0), 0u);
  EXPECT_EQ(later.errors(), Lines{}) << "a second tap is no error";
}

TEST(StartupScenario, GlobalsAreWrittenOnEveryStartAndKeptIntoTheAdScene) {
  StartRun r = start(
      "--prefs :memory: --device-id 0123456789abcdefABCDEF --pref REPEAT_NUM=int:5 "
      "--network-country us --seconds 5");
  ASSERT_EQ(r.snapshot["scene"], "1_AD");
  EXPECT_EQ(r.pref("VERSION"), std::string(game_version()));  // the build's one version
  EXPECT_EQ(r.pref("USERID"), "ABCDEFABCDEF");
  EXPECT_EQ(r.pref("REPEAT_NUM"), 0);
  ASSERT_NE(r.object("Globals"), nullptr);
  EXPECT_TRUE((*r.object("Globals"))["survives_scene_loads"].get<bool>());
  EXPECT_EQ(r.snapshot["statics"]["Global_GameData.instance"], "Globals");
  EXPECT_EQ(r.snapshot["statics"]["GetCountryCode.instance"], nullptr) << "the consent scene is gone";
}

TEST(StartupScenario, BareHeadlessRunEndsNormally) {
  TempDir home;
  ProcessResult r = run_process("env -u LC_ALL -u LC_MESSAGES -u LANG XDG_DATA_HOME='" + home.path() + "' " +
                                FLICKGAME_BINARY + " --headless --seconds 5");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output.find("error: "), std::string::npos) << r.output;
}

}  // namespace
}  // namespace flick::testing
