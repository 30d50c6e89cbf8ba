// A run as a frame iteration (app/player.h), driven the way the browser's animation frame drives
// it, and the ways a run ends: a limit, a quit, a signal.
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

// No pacing and no signals: what a caller whose own loop paces the frames asks for.
constexpr RunHost kHostedLoop{false, false};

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

// SIGINT and SIGTERM end a headless run at the end of its frame: the trace and the snapshot are
// written, standard output ends with a whole line, and the exit code names the signal.
TEST(GameRunProcess, ASignalEndsAHeadlessRunAtTheEndOfAFrameWithItsFilesWritten) {
  struct Case {
    const char* signal;
    int number;
  } cases[] = {{"TERM", 15}, {"INT", 2}};
  for (const Case& c : cases) {
    TempDir dir;
    // The signal is sent once the game catches it (its bit in SigCgt of /proc/PID/status).
    std::ofstream(dir.file("run.sh")) << FLICKGAME_BINARY " --headless --assets " FLICK_ASSETS_DIR
                                                          " --scene Match --prefs :memory: --seconds 100000 --trace "
                                      << dir.file("t.txt") << " --snapshot " << dir.file("s.json") << " > "
                                      << dir.file("out.txt") << " &\n"
                                      << "pid=$!\n"
                                      << "for i in $(seq 400); do\n"
                                      << "  m=$(awk '/^SigCgt/ {print $2}' /proc/$pid/status)\n"
                                      << "  [ -n \"$m\" ] && (( 0x$m & (1 << (" << c.number << " - 1)) )) && break\n"
                                      << "  sleep 0.05\n"
                                      << "done\n"
                                      << "sleep 0.2\n"
                                      << "kill -" << c.signal << " $pid\n"
                                      << "wait $pid\n"
                                      << "echo \"exit $?\"\n";
    ProcessResult r = run_process("timeout 120 bash " + dir.file("run.sh"));
    EXPECT_NE(r.output.find("exit " + std::to_string(128 + c.number)), std::string::npos) << c.signal << r.output;
    std::string out = read_text_file(dir.file("out.txt"));
    ASSERT_FALSE(out.empty()) << c.signal;
    EXPECT_EQ(out.back(), '\n') << "standard output ends with a whole line";
    EXPECT_NE(out.find(std::string("stopped by SIG") + c.signal + " after "), std::string::npos) << out;
    std::string trace = read_text_file(dir.file("t.txt"));
    EXPECT_NE(trace.find("\n0 0.000000 scene Match\n"), std::string::npos) << trace.substr(0, 200);
    EXPECT_NE(trace.find(std::string(" log stopped by SIG") + c.signal), std::string::npos);
    EXPECT_EQ(trace.back(), '\n');
    EXPECT_FALSE(nlohmann::json::parse(read_text_file(dir.file("s.json")), nullptr, false).is_discarded())
        << c.signal << ": the snapshot is whole";
  }
}

}  // namespace
}  // namespace flick::testing
