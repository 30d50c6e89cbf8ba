// The input script's send, pref, focus and shot verbs, through the headless player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "app/player.h"
#include "platform/runtime/runtime.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// Answers operations with several parameters, and messages, by logging what it was given; logs
// the window's focus changes and the preference "Language" when it changes.
class Switchboard : public Component {
 public:
  // Logs the parameters in declared order, so swapped arguments would show: "2 -7" must give "ads
  // 2 -7".
  void Pick_Slot(int kind, int slot) { debug_log("ads " + std::to_string(kind) + " " + std::to_string(slot)); }
  void Tune(float speed, std::string name, int count) {
    // std::to_string writes a float with six decimals, so 1.5 appears as "1.500000" in the
    // expected log.
    debug_log("tune " + std::to_string(speed) + " " + name + " " + std::to_string(count));
  }
  void ClearCache() { debug_log("cache cleared"); }
  void Greet(std::string who) { debug_log("hello " + who); }
  // The script gives a path and the method receives the object. The null branch is not what a
  // wrong path leads to in these tests: "Nowhere" is expected to give an error line and no "point
  // at nothing".
  void Point(GameObject* at) { debug_log("point at " + (at ? at->path() : std::string("nothing"))); }

  void update() override {
    const Input& in = engine().input();
    if (in.focus_lost()) debug_log("focus lost");
    if (in.focus_gained()) debug_log("focus gained");
    // The default equals the starting value of language_, so a run without this preference logs
    // nothing. An entry that stops being an integer reads as -1 again and is logged as a change.
    int language = engine().prefs().get_int("Language", -1);
    if (language != language_) debug_log("Language " + std::to_string(language));
    language_ = language;
  }
  static void describe(Describe<Switchboard>& d) {
    // Methods are registered in two ways, as operations and as messages, and the script's send is
    // expected to reach both by the names given here.
    d.operation("Pick_Slot", &Switchboard::Pick_Slot).operation("Tune", &Switchboard::Tune);
    d.message("ClearCache", &Switchboard::ClearCache).message("Greet", &Switchboard::Greet);
    d.message("Point", &Switchboard::Point);
  }

 private:
  int language_ = -1;
};
FLICK_COMPONENT(Switchboard)

class ScriptVerbs : public ::testing::Test {
 protected:
  // Builds a tiny project for each test: Panel/Box carries the Switchboard, while Empty exists but
  // has no component, so that a missing object and a missing operation can be told apart.
  void SetUp() override {
    std::filesystem::create_directories(dir.file("assets/scenes"));
    std::ofstream(dir.file("assets/settings.json")) << R"({"store_key": "k"})";
    std::ofstream(dir.file("assets/scenes/Board.scene"))
        << R"({"objects": [{"name": "Panel", "children": [{"name": "Box", "components": [{"type": "Switchboard"}]}]},
                          {"name": "Empty"}]})";
  }
  // Runs the scene for 1 s with `script` as the input; the exit code, and the log in `log`.
  int run(const std::string& script) {
    // Replaces the script of an earlier call. The temporary stream closes at the end of the
    // statement, before the player opens the file.
    std::ofstream(dir.file("s.input")) << script;
    std::vector<std::string> args = {"flickgame", "--headless",        "--assets", dir.file("assets"), "--scene",
                                     "Board",     "--prefs",           ":memory:", "--seconds",        "1",
                                     "--input",   dir.file("s.input"), "--trace",  dir.file("t.txt")};
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    Options options;
    std::string message;
    // Returns before log and trace are assigned. Errors in the script itself are read from log, so
    // they have to come out of run_game().
    if (auto code = parse_command_line(static_cast<int>(argv.size()), argv.data(), options, message)) return *code;
    CaptureSink sink;
    int code = run_game(options, sink);
    log = sink.lines;
    trace = read_text_file(dir.file("t.txt"));
    return code;
  }
  TempDir dir;
  std::vector<std::string> log;
  std::string trace;
};

TEST_F(ScriptVerbs, SendCallsOperationsAndMessagesWithTheirDeclaredParameters) {
  // The last three sends cannot be carried out: no such object, no such operation on the object,
  // no object for the argument. Each becomes an error line in the log, and the run still ends with
  // 0.
  ASSERT_EQ(run("0.1 send Panel/Box Pick_Slot 2 -7\n"
                "0.1 send Panel/Box Tune 1.5 fast 3\n"
                "0.2 send Panel/Box ClearCache\n"
                "0.2 send Panel/Box Greet Kim\n"
                "0.3 send Panel/Box Point Empty\n"
                "0.4 send Ghost ClearCache\n"
                "0.4 send Empty ClearCache\n"
                "0.4 send Panel/Box Point Nowhere\n"),
            0);
  std::vector<std::string> expected = {
      "ads 2 -7",
      "tune 1.500000 fast 3",
      "cache cleared",
      "hello Kim",
      "point at Empty",
      "error: send: no active object at \"Ghost\"",
      "error: send: no component of \"Empty\" has an operation \"ClearCache\"",
      "error: send: Switchboard.Point on \"Panel/Box\" no active object at \"Nowhere\"",
  };
  EXPECT_EQ(log, expected);
  // The trace repeats the call with its arguments, in the frame that made it: 6 x 16667 µs =
  // 0.100002 s.
  EXPECT_NE(trace.find("\n6 0.100002 send Panel/Box Pick_Slot 2 -7\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" send Panel/Box Greet Kim\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("send Ghost"), std::string::npos) << "only calls made are traced";
}

TEST_F(ScriptVerbs, PrefWritesAtThatMomentAndFocusChangesAreSeenInTheirFrame) {
  // Six verbs but five log lines, because the second "focus lost" changes nothing and must not be
  // reported again.
  ASSERT_EQ(run("0.2 pref Language=int:5\n"
                "0.3 focus lost\n"
                "0.3 focus lost\n"
                "0.5 focus gained\n"
                "0.6 pref Language=str:not a number\n"
                "0.7 pref Language=int:2\n"),
            0);
  // A text entry read as an integer gives the default.
  std::vector<std::string> expected = {"Language 5", "focus lost", "focus gained", "Language -1", "Language 2"};
  EXPECT_EQ(log, expected);
  // 12 x 16667 µs = 0.200004 s, the first frame at or after 0.2 s. The component logs the new
  // value in that same frame, so the write has to come before its update().
  EXPECT_NE(trace.find("\n12 0.200004 log Language 5\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\n18 0.300006 log focus lost\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\n30 0.500010 log focus gained\n"), std::string::npos) << trace;
}

TEST_F(ScriptVerbs, AShotInAHeadlessRunIsAnErrorLineAndTheRunGoesOn) {
  // The later send proves that the run was not cut short, as the exit code alone could not show
  // it.
  EXPECT_EQ(run("0.5 shot " + dir.file("x.png") + "\n0.6 send Panel/Box Greet you\n"), 0);
  EXPECT_NE(
      std::find(log.begin(), log.end(), "error: shot: a headless run draws no picture (" + dir.file("x.png") + ")"),
      log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "hello you"), log.end()) << "the run went on";
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.png")));
}

// Faults that can be seen in the script's text end the run with 2, unlike a missing object, which
// is a log line in a run that ends with 0. Among the numbers, 99999999999 is above the 32-bit
// limit of 2147483647, and 1e39 is above the largest float, about 3.4e38.
TEST_F(ScriptVerbs, ArgumentsThatDoNotConvertAreLineErrors) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"0 send Panel/Box Pick_Slot 1 x", ":1: send: Switchboard.Pick_Slot \"x\" is not an integer"},
      {"0 send Panel/Box Pick_Slot 1 2.5", ":1: send: Switchboard.Pick_Slot \"2.5\" is not an integer"},
      {"0 send Panel/Box Pick_Slot 1 99999999999", ":1: send: Switchboard.Pick_Slot \"99999999999\" is not an integer"},
      {"0 send Panel/Box Pick_Slot 1", ":1: send: Switchboard.Pick_Slot takes an int, an int, got 1 argument"},
      {"0 send Panel/Box Tune nan fast 1", ":1: send: Switchboard.Tune \"nan\" is not a float"},
      {"0 send Panel/Box Tune 1e39 fast 1", ":1: send: Switchboard.Tune \"1e39\" is not a float"},
      {"0 send Panel/Box ClearCache now", ":1: send: Switchboard.ClearCache takes no arguments, got 1 argument"},
      {"0 send Panel/Box Nothing", ":1: send: no component type has an operation \"Nothing\""},
      {"0 send Panel/Box", ":1: send: expects PATH OPERATION [ARG ...]"},
      {"0 pref Language=int:x", ":1: pref: \"x\" is not a 32-bit integer"},
      {"0 pref Language", ":1: pref: expected KEY=int:N or KEY=str:TEXT"},
      {"0 focus sideways", ":1: focus: expects \"focus lost\" or \"focus gained\""},
      {"0 shot", ":1: shot: expects FILE"},
      {"0 shot a.png b.png", ":1: shot: expects FILE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string(c.line) + "\n"), 2) << c.line;
    ASSERT_FALSE(log.empty()) << c.line;
    // The type named is whichever registers the operation first (several game types share names
    // such as ClearCache): the line and what is wrong must be there.
    std::string expected = c.error;
    // Checks such a message in two parts and leaves the type name out. For the "nan" case,
    // "s.input:1: send: " is looked for here, then expected is cut down to the text from "Tune" on
    // for the check below.
    if (auto dot = expected.find("Switchboard."); dot != std::string::npos) {
      EXPECT_NE(log.back().find(std::string("s.input") + expected.substr(0, dot)), std::string::npos) << c.line;
      expected = expected.substr(dot + std::string("Switchboard.").size());
    }
    EXPECT_NE(log.back().find(expected), std::string::npos) << c.line << "\n" << log.back();
  }
}

}  // namespace
}  // namespace flick::testing
