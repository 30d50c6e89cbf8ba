// The save record through the real game binary: restarts on one store file, the inspectors, a
// mistyped key setting, the debug overlay, and matches played by the bot.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/version.h"
#include "support/process.h"

namespace flick {
namespace {

using testing::run_process;
using testing::TempDir;

const std::string kBinary = FLICKGAME_BINARY;
const std::string kAssets = std::string(FLICK_TEST_DATA_DIR) + "/persistence_assets";

// Every call describes a separate process, so results pass from one run to the next only through
// the files named in `args`.
std::string game(const std::string& args) { return kBinary + " --assets " + kAssets + " " + args; }

// Keeps only lines ended by a newline: "a\nb" gives just "a".
std::vector<std::string> lines_of(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = output.find('\n', start)) != std::string::npos) {
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Builds the exact text of a new record, since the tests compare strings: member order and the 200
// flags matter. The name is inserted without escaping, so it must contain nothing that JSON would
// escape.
std::string new_record_json(const std::string& player_name) {
  std::string flags;
  for (int i = 0; i < 200; ++i) flags += i ? ",false" : "false";
  return R"({"gold":0,"cash":0,"playerName":")" + player_name +
         R"(","playerLevel":0,"playerExp":0,"MAX_SCORE":0,"Inven":null,"stageClear":null,"Skin_Bool":[)" + flags +
         R"(],"Equiped_Skin":1})";
}

TEST(PersistenceScenario, TheRecordIsCreatedOnceThenLoadedOnEveryRestart) {
  TempDir dir;
  const std::string prefs = " --prefs " + dir.file("prefs.sqlite3");
  auto first = run_process(game("--headless --scene Save --frames 3 --device-id device-abcdef012345" + prefs));
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_EQ(lines_of(first.output),
            (std::vector<std::string>{"English", "NotFound : gameData Key", "Data Create : 데이터 생성"}));
  // No device identifier is given this time, so the ABCDEF012345 shown below must come from the
  // store.
  auto second = run_process(game("--headless --scene Save --frames 3 --system-language Korean" + prefs));
  ASSERT_EQ(second.exit_code, 0) << second.output;
  EXPECT_EQ(lines_of(second.output), (std::vector<std::string>{"Korean", "Data Load : 기존데이터"}));

  auto shown = run_process(game("save show" + prefs));
  ASSERT_EQ(shown.exit_code, 0) << shown.output;
  EXPECT_EQ(shown.output, new_record_json("ABCDEF012345") + "\n");

  auto listed = run_process(game("prefs list" + prefs));
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  // Compares the complete list, so an additional entry or another order fails too. Numbers are
  // printed bare, strings in quotes and the record as its JSON.
  EXPECT_EQ(
      lines_of(listed.output),
      (std::vector<std::string>{"gameData (record): " + new_record_json("ABCDEF012345"), "Language: 0", "REPEAT_NUM: 0",
                                "USERID: \"ABCDEF012345\"", "VERSION: \"" + std::string(game_version()) + "\""}));
}

// Device identifiers are hexadecimal on every real device: only ASCII letters are upper-cased, and
// the 12 characters are counted in UTF-16 units of the identifier's text.
TEST(PersistenceScenario, TheUserIdUpperCasesAsciiLettersOnly) {
  TempDir dir;
  const std::string prefs = " --prefs " + dir.file("prefs.sqlite3");
  // The identifier has 17 characters, and the last twelve are "-straße-çaéè". In UTF-8 these take
  // 16 bytes, so counting bytes would cut at another place.
  auto run = run_process(game("--headless --scene Save --frames 2 --device-id 'ñandú-straße-çaéè'" + prefs));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  auto listed = run_process(game("prefs list" + prefs));
  EXPECT_NE(listed.output.find("USERID: \"-STRA\\u00DFE-\\u00E7A\\u00E9\\u00E8\"\n"), std::string::npos)
      << listed.output;
  // The player name of a new record is the same text as the user id.
  EXPECT_NE(listed.output.find("\"playerName\":\"-STRA\\u00DFE-\\u00E7A\\u00E9\\u00E8\""), std::string::npos)
      << listed.output;
}

TEST(PersistenceScenario, AMistypedKeySettingCostsNoProgress) {
  TempDir dir;
  const std::string prefs = " --prefs " + dir.file("prefs.sqlite3");
  ASSERT_EQ(run_process(game("--headless --scene Save --frames 2 --device-id 0123456789ab" + prefs)).exit_code, 0);
  // Taken with the right key, to be compared with the same command's output at the end.
  const std::string before = run_process(game("save show" + prefs)).output;

  // The game carries on to a normal exit despite the unreadable record; it reports the error and
  // sets a copy of the entry aside next to the store.
  auto wrong = run_process(game("--headless --scene Save --frames 2 --set store_key=ZQ8" + prefs));
  ASSERT_EQ(wrong.exit_code, 0) << wrong.output;
  const std::string copy = dir.file("gameData-unreadable-1.txt");
  EXPECT_NE(wrong.output.find("error: \"Save\" (DataManager): the stored save record cannot be read: the stored text "
                              "cannot be deciphered: bad padding"),
            std::string::npos)
      << wrong.output;
  EXPECT_NE(wrong.output.find("the unreadable entry was copied to " + copy), std::string::npos) << wrong.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(copy));

  auto unreadable = run_process(game("save show --set store_key=ZQ8" + prefs));
  EXPECT_EQ(unreadable.exit_code, 1);
  EXPECT_EQ(unreadable.output.rfind("error: the save record cannot be read: ", 0), 0u) << unreadable.output;
  // The list succeeds where "save show" fails: the entry is still recognised under the other key,
  // and is marked unreadable in its place.
  auto listed = run_process(game("prefs list --set store_key=ZQ8" + prefs));
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_NE(listed.output.find("gameData (record, unreadable: "), std::string::npos) << listed.output;

  // Nothing saved in between: with the right key everything is still there.
  EXPECT_EQ(run_process(game("save show" + prefs)).output, before);
}

TEST(PersistenceScenario, TheOverlaysButtonsStoreWhatTheNextRunLoads) {
  TempDir dir;
  const std::string prefs = " --prefs " + dir.file("prefs.sqlite3");
  // The input file supplies the button presses. The seed fixes the random choices, yet the checks
  // below ask only for ranges, so they don't depend on the exact numbers drawn.
  auto run = run_process(
      game("--headless --scene SaveOverlay --seconds 0.5 --seed 5 --input " + kAssets + "/overlay.input" + prefs));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  auto shown = run_process(game("save show" + prefs));
  ASSERT_EQ(shown.exit_code, 0) << shown.output;
  // With exceptions switched off, text that isn't JSON gives a discarded value, which the
  // is_object() check catches with the output shown.
  const auto record = nlohmann::ordered_json::parse(shown.output, nullptr, false);
  ASSERT_TRUE(record.is_object()) << shown.output;
  const int gold = record.value("gold", 0);
  EXPECT_GE(gold, 1);
  EXPECT_LE(gold, 999);
  EXPECT_GE(record.value("playerLevel", 0), 1);
  EXPECT_EQ(record.value("playerName", ""), "Player_0.016667");  // the frame before the press: 1/60 s
  // The fallback of -1 tells a missing member from a stored 0.
  EXPECT_EQ(record.value("MAX_SCORE", -1), 0);
  // A new process loads the record, and its snapshot must show the gold that the overlay stored.
  auto again = run_process(game("--headless --scene Save --frames 2 --snapshot " + dir.file("snap.json") + prefs));
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_NE(testing::read_text_file(dir.file("snap.json")).find("\"gold\": " + std::to_string(gold)),
            std::string::npos);
}

// Exit codes differ by cause: 2 when the store file doesn't exist or the command is incomplete, 1
// when a store opens but has no record. SQLite creates an absent file by default when it opens
// one, hence the check that none has appeared.
TEST(PersistenceScenario, InspectorsNeverCreateAStore) {
  TempDir dir;
  auto missing = run_process(game("save show --prefs " + dir.file("none.sqlite3")));
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.output.find("there is no preference store at"), std::string::npos) << missing.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.sqlite3")));
  auto usage = run_process(game("prefs"));
  EXPECT_EQ(usage.exit_code, 2) << usage.output;
  // An in-memory store always starts empty, which gives a store without a record and leaves no
  // file behind.
  auto empty = run_process(game("save show --prefs :memory:"));
  EXPECT_EQ(empty.exit_code, 1);
  EXPECT_EQ(empty.output, "error: the store holds no save record\n");
}

// The match's best score across restarts, with the bot playing the shipped match scene: a later
// match that scores less leaves the best as it was.
TEST(PersistenceScenario, ABestScoreSurvivesALowerMatchAfterARestart) {
  TempDir dir;
  const std::string match =
      kBinary + " --assets " + FLICK_ASSETS_DIR + " --headless --scene Match --autoplay --seconds 400";
  // Plays one match on the given store, then reads the best score back through a second process.
  // Returns -1 if that prints no record, which no real score can be mistaken for.
  auto best_after = [&](const std::string& store, int seed) {
    auto run = run_process(match + " --seed " + std::to_string(seed) + " --prefs " + store);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    auto shown = run_process(kBinary + " --assets " + FLICK_ASSETS_DIR + " save show --prefs " + store);
    const auto record = nlohmann::json::parse(shown.output, nullptr, false);
    return record.is_object() ? record.value("MAX_SCORE", -1) : -1;
  };
  // Two seeds whose matches score differently.
  int high_seed = -1, low_seed = -1, high = -1, low = -1;
  // Each seed plays on a store of its own, so the best score read back is that match's score and
  // not an earlier one.
  for (int seed = 1; seed <= 12 && (high_seed < 0 || low_seed < 0); ++seed) {
    const int score = best_after(dir.file("alone" + std::to_string(seed) + ".sqlite3"), seed);
    ASSERT_GE(score, 0);
    if (high_seed < 0) {
      // The first score counts as the high one for now; equal scores are skipped and the first
      // different one ends the search. Scores of 5, 5, 7 first set high to 5 and low to 7, then
      // the swap puts them right.
      high_seed = seed, high = score;
    } else if (score != high) {
      low_seed = seed, low = score;
      if (low > high) std::swap(high_seed, low_seed), std::swap(high, low);
    }
  }
  ASSERT_GE(low_seed, 0) << "every seed scored " << high;
  const std::string store = dir.file("both.sqlite3");
  // The higher match must come first, and the same seed must score as it did alone; otherwise the
  // next check would prove nothing about keeping the best.
  EXPECT_EQ(best_after(store, high_seed), high);
  EXPECT_EQ(best_after(store, low_seed), high);  // the lower match does not replace it
}

}  // namespace
}  // namespace flick
