// A run as a frame iteration (app/player.h), driven the way the browser's animation frame drives
// it, and the ways a run ends: a limit, a quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/player.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

Options parse(std::vector<std::string> args) {
  args.insert(args.begin(), "flickgame");
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  Options options;
  std::string message;
  EXPECT_FALSE(parse_command_line(static_cast<int>(argv.size()), argv.data(), options, message)) << message;
  return options;
}

// No pacing: what a caller whose own loop paces the frames asks for.
constexpr RunHost kHostedLoop{false};

TEST(GameRun, EachIterationRunsOneFrameUntilTheRunIsOverAndFinishWritesWhatItLeaves) {
  TempDir dir;
  std::ofstream(dir.file("quit.input")) << "0.05 quit\n";
  struct Case {
    std::vector<std::string> ends;
    int frames;  // iterations that return true
  } cases[] = {
      {{"--frames", "3"}, 3},
      // A quit asked for in the fourth frame (it starts at 0.050001 s) ends the run with that frame.
      {{"--input", dir.file("quit.input")}, 4},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless",
                                     "--assets",
                                     FLICK_TEST_DATA_DIR "/foundation",
                                     "--scene",
                                     "Demo",
                                     "--seed",
                                     "1",
                                     "--prefs",
                                     ":memory:",
                                     "--snapshot",
                                     dir.file("s.json")};
    args.insert(args.end(), c.ends.begin(), c.ends.end());
    std::filesystem::remove(dir.file("s.json"));
    Options o = parse(args);
    CaptureSink log;
    int code = -1;
    std::unique_ptr<GameRun> run = GameRun::start(o, log, kHostedLoop, &code);
    ASSERT_NE(run, nullptr) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_EQ(code, 0);
    int went_on = 0;
    for (int i = 0; i < c.frames; ++i) {
      bool more = run->iterate();
      went_on += more;
      EXPECT_EQ(run->engine().frame_count(), static_cast<std::uint64_t>(i + 1)) << "one frame per call";
    }
    EXPECT_EQ(went_on, c.ends[0] == "--frames" ? c.frames : c.frames - 1) << c.ends[0];
    EXPECT_FALSE(run->iterate());
    EXPECT_FALSE(run->iterate());
    EXPECT_EQ(run->engine().frame_count(), static_cast<std::uint64_t>(c.frames)) << "no frame once it is over";
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.json"))) << "the snapshot is written by finish()";
    EXPECT_EQ(run->finish(), 0);
    auto snap = nlohmann::json::parse(read_text_file(dir.file("s.json")));
    EXPECT_EQ(snap["frames"], c.frames) << c.ends[0];
  }
}

TEST(GameRun, ARunThatCannotStartSaysWhyAndGivesItsExitCode) {
  Options o = parse({"--headless", "--assets", FLICK_TEST_DATA_DIR "/foundation", "--scene", "Nowhere"});
  CaptureSink log;
  int code = -1;
  EXPECT_EQ(GameRun::start(o, log, kHostedLoop, &code), nullptr);
  EXPECT_EQ(code, 2);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("error: scene \"Nowhere\"", 0), 0u) << log.lines[0];
}

// What the composition of services writes reaches the run's log (here a bad download limit,
// which the settings' own check may also refuse at start).
TEST(GameRun, LinesWrittenWhileTheServicesAreMadeReachTheLog) {
  Options o = parse({"--headless", "--assets", FLICK_ASSETS_DIR, "--scene", "Match", "--frames", "1", "--prefs",
                     ":memory:", "--set", "http_max_redirects=-1"});
  CaptureSink log;
  run_game(o, log);
  bool named = false;
  for (const std::string& line : log.lines) named = named || line.find("http_max_redirects") != std::string::npos;
  EXPECT_TRUE(named) << "no line names the refused setting";
}

}  // namespace
}  // namespace flick::testing
