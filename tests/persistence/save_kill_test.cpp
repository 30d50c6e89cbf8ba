// A save that returns is on the device: a process saving a changing record in a loop is killed
// with SIGKILL at random moments, and after every kill the stored record is the last one saved
// or the one being saved, and reads back whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "backends/sqlite/sqlite_pref_store.h"
#include "persistence/DataManager.h"
#include "persistence/SecurePrefsPro2.h"
#include "persistence/game_run.h"
#include "support/process.h"

namespace flick {
namespace {

constexpr int kKills = 250;

void write_line(int fd, char what, int n) {
  char line[32];
  const int size = std::snprintf(line, sizeof line, "%c %d\n", what, n);
  if (::write(fd, line, static_cast<std::size_t>(size)) != size) ::_exit(3);
}

// The child: loads the record, then saves it again and again, one higher each time, and says on
// `fd` when each save begins ("b N") and when it has returned ("d N"). Never returns.
[[noreturn]] void save_forever(const std::string& path, int fd) {
  std::string error;
  auto prefs = SqlitePrefStore::open(path, &error);
  if (!prefs) ::_exit(2);
  testing::GameRun run(*prefs);
  run.add_scene("Main", R"({"objects": [{"name": "Save", "components": [{"type": "DataManager"}]}]})");
  run.load("Main");
  run.run_frames(1);
  DataManager* data = run.engine().find_object_of_type<DataManager>();
  if (!data || !data->loaded()) ::_exit(4);
  for (int n = data->gameData.MAX_SCORE + 1;; ++n) {
    data->gameData.MAX_SCORE = n;
    data->gameData.gold = n;  // every member of one save changes together
    data->gameData.cash = -n;
    data->gameData.playerName = "save " + std::to_string(n);
    write_line(fd, 'b', n);
    data->SaveData();
    write_line(fd, 'd', n);
  }
}

struct Reports {
  int begun = -1;
  int done = -1;
  int count_done = 0;
  std::string partial;
  void feed(const char* bytes, std::size_t n) {
    partial.append(bytes, n);
    std::size_t end;
    while ((end = partial.find('\n')) != std::string::npos) {
      const std::string line = partial.substr(0, end);
      partial.erase(0, end + 1);
      const int value = std::atoi(line.c_str() + 2);
      if (line[0] == 'b') begun = value;
      if (line[0] == 'd') {
        done = value;
        ++count_done;
      }
    }
  }
};

TEST(SaveKill, ASaveThatReturnedSurvivesSigkillAndNoneIsHalfWritten) {
  testing::TempDir dir;
  const std::string path = dir.file("prefs.sqlite3");
  std::mt19937 random(2024);
  int expected_at_least = 0;  // the stored score after the previous kill
  int kept_in_flight = 0;     // kills after a save had written but before it reported back

  for (int kill = 0; kill < kKills; ++kill) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      save_forever(path, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);

    // Let a random number of saves go by, then a random fraction of a save, and kill.
    Reports reports;
    const int saves_before_kill = std::uniform_int_distribution<int>(0, 6)(random);
    char buffer[256];
    while (reports.count_done < saves_before_kill) {
      const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
      ASSERT_GT(n, 0) << "the saving process ended by itself";
      reports.feed(buffer, static_cast<std::size_t>(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit status " << status;
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) reports.feed(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);

    // The record on disk: readable, whole, and either the last returned save or the one under way.
    std::string error;
    auto prefs = SqlitePrefStore::open(path, &error);
    ASSERT_TRUE(prefs) << error;
    testing::GameRun check(*prefs);
    (void)check;  // makes the store current for the record operations
    SecurePrefsPro2::Init("ZQ8P");
    GameData stored;
    ASSERT_NO_THROW(stored = SecurePrefsPro2::GetClass<GameData>("gameData")) << "after kill " << kill;
    const int last_done = reports.done >= 0 ? reports.done : expected_at_least;
    if (stored.MAX_SCORE != last_done) {
      ASSERT_EQ(stored.MAX_SCORE, reports.begun) << "after kill " << kill;
      ASSERT_EQ(reports.begun, last_done + 1);
      ++kept_in_flight;
    }
    if (stored.MAX_SCORE > 0) {
      EXPECT_EQ(stored.gold, stored.MAX_SCORE);
      EXPECT_EQ(stored.cash, -stored.MAX_SCORE);
      EXPECT_EQ(stored.playerName, "save " + std::to_string(stored.MAX_SCORE));
    }
    expected_at_least = stored.MAX_SCORE;
  }
  std::printf("[ SaveKill ] %d kills; %d landed after a save's write and before it reported back\n", kKills,
              kept_in_flight);
}

}  // namespace
}  // namespace flick
