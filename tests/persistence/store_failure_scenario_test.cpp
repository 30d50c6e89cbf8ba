// A preference store that fails under the real game binary: a damaged page, a disk too full for a
// --pref write, and an unreadable save record whose copy cannot be made. The game goes on with one
// error line where it can, and never writes over what it could not keep.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/process.h"

namespace flick::testing {
namespace {

const std::string kBinary = FLICKGAME_BINARY;
const std::string kMatch = kBinary + " --headless --assets " + FLICK_ASSETS_DIR + " --scene Match";
const std::string kReference = std::string(FLICK_TEST_DATA_DIR) + "/match/reference_swipes.input";

// A store made by a short run of the match, with `args` added.
std::string made_store(const TempDir& dir, const std::string& args = "") {
  const std::string store = dir.file("prefs.sqlite3");
  ProcessResult r = run_process(kMatch + " --frames 2 --prefs " + store + " " + args);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return store;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(StoreFailureScenario, ADamagedStoreIsErrorLinesAndTheMatchGoesOn) {
  TempDir dir;
  const std::string store = made_store(dir, "--pref fps=int:1");
  {
    // The second page holds the entries; no page starts with these bytes.
    std::fstream f(store, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    f.write(std::string(64, '\xff').data(), 64);
  }
  ProcessResult r = run_process(kMatch + " --prefs " + store + " --seconds 4 --trace " + dir.file("t.txt"));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(count(r.output,
                  "error: the preference store cannot read \"fps\": preferences: read: database disk image "
                  "is malformed; the default is used\n"),
            1)
      << r.output;
  EXPECT_EQ(count(r.output, "error: the preference store cannot write \"bgm\""), 1) << "one line, not one a frame";
  EXPECT_EQ(count(r.output, "error: the preference store cannot read \"bgm\""), 1);
  EXPECT_NE(r.output.find("saves are refused until the save record loads"), std::string::npos) << r.output;
  EXPECT_NE(read_text_file(dir.file("t.txt")).find(" spawn Ball\n"), std::string::npos) << "the first ball is made";

  // A value the run was asked to start from cannot be written: the run does not start.
  ProcessResult seeded = run_process(kMatch + " --prefs " + store + " --seconds 4 --pref fps=int:2");
  EXPECT_EQ(seeded.exit_code, 2) << seeded.output;
  EXPECT_EQ(seeded.output,
            "error: --pref: fps cannot be written: preferences: write: database disk image is malformed\n");
}

TEST(StoreFailureScenario, APrefWriteThatDoesNotFitOnTheDiskEndsTheRunAndKeepsTheStore) {
  TempDir dir;
  const std::string store = made_store(dir, "--pref keep=int:7");
  // A file-size limit stands in for a full disk (the signal it raises is ignored, so writes fail).
  const std::string big(60000, 'x');
  ProcessResult r = run_process("bash -c \"trap '' XFSZ; ulimit -f 40; exec " + kMatch + " --prefs " + store +
                                " --frames 2 --pref big=str:" + big + "\"");
  EXPECT_EQ(r.exit_code, 2) << r.output.substr(0, 300);
  EXPECT_EQ(r.output.rfind("error: --pref: big cannot be written: preferences: write: ", 0), 0u)
      << r.output.substr(0, 300);
  ProcessResult listed = run_process(kBinary + " prefs list --prefs " + store);
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_NE(listed.output.find("\nkeep: 7\n"), std::string::npos) << listed.output;
  EXPECT_EQ(listed.output.find("big"), std::string::npos);
}

TEST(StoreFailureScenario, AnUnreadableRecordThatCannotBeCopiedIsNotSavedOver) {
  TempDir dir;
  const std::string store = made_store(dir);
  const std::string before = run_process(kBinary + " save show --prefs " + store).output;
  // Another connection keeps the store's log files, so the store opens in a folder where no new
  // file can be made (for root, whom permissions do not stop, the folder is made immutable).
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM entries", nullptr, nullptr, nullptr), SQLITE_OK);
  const bool root = ::geteuid() == 0;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (root && run_process("chattr +i " + dir.path()).exit_code != 0) {
    sqlite3_close(other);
    GTEST_SKIP() << "this file system cannot make a folder immutable";
  }
  // A mistyped key setting makes the stored record unreadable; the match ends and saves.
  ProcessResult r =
      run_process(kMatch + " --prefs " + store + " --set store_key=ZQ8 --seed 1 --seconds 19.8 --input " + kReference);
  if (root) run_process("chattr -i " + dir.path());
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  sqlite3_close(other);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("error: \"_DataManager\" (DataManager): the stored save record cannot be read: the stored "
                          "text cannot be deciphered: bad padding"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("; no copy of the entry could be kept (" + dir.file("gameData-unreadable-1.txt") + ": "),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("), so saves are refused and the stored record is kept"), std::string::npos);
  EXPECT_NE(r.output.find("Gameover"), std::string::npos) << "the match reached its save";
  EXPECT_EQ(run_process(kBinary + " save show --prefs " + store).output, before) << "the record stays where it is";
}

}  // namespace
}  // namespace flick::testing
