// The whole loop played many times by the bot in one process (Opening, the lobby, the match, back
// through the lobby's button and the interstitial), ads and downloads on, from an empty store: the
// world it leaves at each game over stays the same size, and the run writes no error line. The
// memory figures of the same lines are measured by scripts/bench-soak.sh, not here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "support/process.h"

namespace flick {
namespace {

using testing::read_text_file;
using testing::run_process;
using testing::TempDir;

struct GameOver {
  int match = 0;
  std::map<std::string, long long> figures;  // objects, components, routines, rss_kib, ...
};

std::vector<GameOver> read_memory_stats(const std::string& text) {
  std::vector<GameOver> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    long long value = 0;
    GameOver g;
    while (words >> name >> value) g.figures[name] = value;
    g.match = static_cast<int>(g.figures["match"]);
    lines.push_back(g);
  }
  return lines;
}

TEST(Soak, TwentyMatchesThroughTheLobbyLeaveTheWorldTheSameSizeAndNoErrorLine) {
  TempDir dir;
  constexpr int kMatches = 20, kBaseline = 10;
  auto r = run_process(std::string(FLICKGAME_BINARY) +
                       " --headless --assets " FLICK_ASSETS_DIR
                       " --autoplay --scene Opening --seed 1 --network-country us --matches " +
                       std::to_string(kMatches) + " --prefs " + dir.file("prefs.sqlite3") + " --memory-stats " +
                       dir.file("memory.txt") + " --trace " + dir.file("trace.txt"));
  ASSERT_EQ(r.exit_code, 0) << r.output.substr(0, 2000);
  EXPECT_EQ(r.output.find("error: "), std::string::npos) << r.output.substr(r.output.find("error: "), 400);

  // The loop really went through the lobby and the ads each time.
  std::string trace = read_text_file(dir.file("trace.txt"));
  auto count = [&](const std::string& needle) {
    int n = 0;
    for (std::size_t at = trace.find(needle); at != std::string::npos; at = trace.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(" scene Robby\n"), kMatches);
  EXPECT_EQ(count(" scene Match\n"), kMatches);
  EXPECT_GE(count(" ad dismissed interstitial\n"), kMatches / 2 - 1);
  EXPECT_EQ(count(" http_fail "), 0);

  std::vector<GameOver> overs = read_memory_stats(read_text_file(dir.file("memory.txt")));
  ASSERT_EQ(overs.size(), static_cast<std::size_t>(kMatches));
  for (int i = 0; i < kMatches; ++i) EXPECT_EQ(overs[i].match, i + 1);
  // The first game over follows the start-up screens, and any game over may catch a ball or an
  // effect still going; what something left behind by every match raises is the floor: the fewest
  // live at a game over after the baseline may not be more than the fewest before it.
  for (const char* what : {"objects", "components", "routines"}) {
    long long before = -1, after = -1;
    for (const GameOver& g : overs) {
      if (g.match < 2) continue;
      long long& fewest = g.match <= kBaseline ? before : after;
      long long n = g.figures.at(what);
      if (fewest < 0 || n < fewest) fewest = n;
    }
    if (std::string(what) != "routines") {
      EXPECT_GT(before, 0) << what;
    }
    EXPECT_LE(after, before) << what << " grow from match to match";
  }
  EXPECT_GT(overs.back().figures.at("peak_kib"), 0);
}

TEST(Soak, MemoryStatsNeedsTheBotAndAWritableFile) {
  TempDir dir;
  const std::string game =
      std::string(FLICKGAME_BINARY) + " --headless --assets " FLICK_ASSETS_DIR " --prefs :memory: ";
  struct Case {
    std::string args, says;
  } cases[] = {
      {"--frames 1 --memory-stats " + dir.file("m.txt"), "--memory-stats: needs --autoplay"},
      {"--autoplay --memory-stats " + dir.file("missing/m.txt"), "--memory-stats: cannot write"},
  };
  for (const Case& c : cases) {
    auto r = run_process(game + c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace flick
