// The input script's send, pref, focus and shot verbs, through the headless player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/input_script.h"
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
  void Pick_Slot(int kind, int slot) { debug_log("ads " + std::to_string(kind) + " " + std::to_string(slot)); }
  // `std::to_string` prints a float with six decimals, so a speed sent as 1.5 is logged as
  // "1.500000"; the expected lines depend on that.
  void Tune(float speed, std::string name, int count) {
    debug_log("tune " + std::to_string(speed) + " " + name + " " + std::to_string(count));
  }
  void ClearCache() { debug_log("cache cleared"); }
  void Greet(std::string who) { debug_log("hello " + who); }
  // The script gives a path and the send turns it into the object. A path with no active object is
  // reported as an error by the send, and this method is then not called.
  void Point(GameObject* at) { debug_log("point at " + (at ? at->path() : std::string("nothing"))); }
  // Starts a routine that waits half a second of game time.
  void Later(int) { start_routine(later()); }

  // Runs each frame and logs changes, not states, so a test can read from the trace the exact
  // frame in which a focus or preference change became visible.
  void update() override {
    const Input& in = engine().input();
    if (in.focus_lost()) debug_log("focus lost");
    if (in.focus_gained()) debug_log("focus gained");
    // The default -1 equals the starting value of `language_`, so a store without the key logs
    // nothing. It also stands for an entry that is not an integer: going from 5 to a text logs
    // "Language -1".
    int language = engine().prefs().get_int("Language", -1);
    if (language != language_) debug_log("Language " + std::to_string(language));
    language_ = language;
  }
  // The strings are the names that scripts and the scene in `SetUp` use ("Later" is also the
  // button's functionName), so renaming one here means changing it there too.
  static void describe(Describe<Switchboard>& d) {
    d.operation("Pick_Slot", &Switchboard::Pick_Slot).operation("Tune", &Switchboard::Tune);
    d.message("ClearCache", &Switchboard::ClearCache).message("Greet", &Switchboard::Greet);
    d.message("Point", &Switchboard::Point).message("Later", &Switchboard::Later);
  }

 private:
  Routine later() {
    co_await wait_seconds(0.5f);
    debug_log("later");
  }
  int language_ = -1;
};
FLICK_COMPONENT(Switchboard)

class ScriptVerbs : public ::testing::Test {
 protected:
  // Box holds the `Switchboard`, Empty has no components so that a send to it finds its target but
  // no operation, and Go calls `Later` on Box when pressed. Each temporary stream closes at the
  // end of its statement, so the files are complete before a run reads them.
  void SetUp() override {
    std::filesystem::create_directories(dir.file("assets/scenes"));
    std::ofstream(dir.file("assets/settings.json")) << R"({"store_key": "k"})";
    std::ofstream(dir.file("assets/scenes/Board.scene"))
        << R"({"objects": [{"name": "Panel", "children": [{"name": "Box", "components": [{"type": "Switchboard"}]}]},
                          {"name": "Empty"},
                          {"name": "Go", "components": [{"type": "UISprite", "size": [100, 100]}, {"type": "UIControl"},
                            {"type": "UIButtonMessageInt", "target": "Panel/Box", "functionName": "Later", "trigger": "OnPress"}]}]})";
  }
  // Runs the scene for 1 s with `script` as the input and `more` arguments; the exit code, and
  // the log in `log`.
  int run(const std::string& script, const std::vector<std::string>& more = {}) {
    // Binary mode keeps the script's bytes as given: the tests pass \r\n endings, a NUL and a
    // byte-order mark, and a text-mode stream may translate line ends.
    std::ofstream(dir.file("s.input"), std::ios::binary) << script;
    // Preferences live in memory, so no run sees those written by an earlier one.
    std::vector<std::string> args = {
        "flickgame",       "--headless",        "--assets", dir.file("assets"), "--scene",
        "Board",           "--prefs",           ":memory:", "--seconds",        "1",
        "--input",         dir.file("s.input"), "--trace",  dir.file("t.txt"),  "--snapshot",
        dir.file("s.json")};
    args.insert(args.end(), more.begin(), more.end());
    // These pointers point into the strings of `args`, so `more` has to be appended first: growing
    // the vector afterwards would leave them dangling.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    Options options;
    std::string message;
    // A returned code means the command line was refused and no game is run. `log` then holds just
    // the message, while `trace` and `snapshot` keep whatever an earlier run in the same test
    // left.
    if (auto code = parse_command_line(static_cast<int>(argv.size()), argv.data(), options, message)) {
      log = {message};
      return *code;
    }
    CaptureSink sink;
    int code = run_game(options, sink);
    log = sink.lines;
    trace = read_text_file(dir.file("t.txt"));
    snapshot = read_text_file(dir.file("s.json"));
    return code;
  }
  TempDir dir;
  std::vector<std::string> log;
  std::string trace, snapshot;
};

TEST_F(ScriptVerbs, SendCallsOperationsAndMessagesWithTheirDeclaredParameters) {
  ASSERT_EQ(run("0.1 send Panel/Box Pick_Slot 2 -7\n"
                "0.1 send Panel/Box Tune 1.5 fast 3\n"
                "0.2 send Panel/Box ClearCache\n"
                "0.2 send Panel/Box Greet Kim\n"
                "0.3 send Panel/Box Point Empty\n"
                "0.4 send Ghost ClearCache\n"
                "0.4 send Empty ClearCache\n"
                "0.4 send Panel/Box Point Nowhere\n"),
            0);
  // The last three sends fail while the game is running, because whether an object is there is
  // known only at that moment. Each gives an error line, and the exit code stays 0.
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
  // A frame lasts 16667 us, so 0.1 s is first reached in frame 6 (6 x 16667 = 100002 us; frame 5
  // is at 83335). The leading newline ties the match to the start of a line, so frame 16 could not
  // pass for 6.
  EXPECT_NE(trace.find("\n6 0.100002 send Panel/Box Pick_Slot 2 -7\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" send Panel/Box Greet Kim\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("send Ghost"), std::string::npos) << "only calls made are traced";
}

TEST_F(ScriptVerbs, PrefWritesAtThatMomentAndFocusChangesAreSeenInTheirFrame) {
  ASSERT_EQ(run("0.2 pref Language=int:5\n"
                "0.3 focus lost\n"
                "0.3 focus lost\n"
                "0.5 focus gained\n"
                "0.6 pref Language=str:not a number\n"
                "0.7 pref Language=int:2\n"),
            0);
  // A text entry read as an integer gives the default.
  std::vector<std::string> expected = {"Language 5", "focus lost", "focus gained", "Language -1", "Language 2"};
  // Comparing the whole log also shows that the second "focus lost" adds no line, since the focus
  // did not change again.
  EXPECT_EQ(log, expected);
  // The pref is written before the component's update of that same frame: 12 x 16667 = 200004 us
  // is the first frame time at or past 0.2 s.
  EXPECT_NE(trace.find("\n12 0.200004 log Language 5\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\n18 0.300006 log focus lost\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\n30 0.500010 log focus gained\n"), std::string::npos) << trace;
}

TEST_F(ScriptVerbs, AShotInAHeadlessRunIsAnErrorLineAndTheRunGoesOn) {
  EXPECT_EQ(run("0.5 shot " + dir.file("x.png") + "\n0.6 send Panel/Box Greet you\n"), 0);
  EXPECT_NE(
      std::find(log.begin(), log.end(), "error: shot: a headless run draws no picture (" + dir.file("x.png") + ")"),
      log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "hello you"), log.end()) << "the run went on";
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.png")));
}

TEST_F(ScriptVerbs, ArgumentsThatDoNotConvertAreLineErrors) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Numbers must fit their type whole: 2.5 is not truncated, 99999999999 is beyond a 32-bit int,
  // 1e39 is beyond the largest float (about 3.4e38), and nan is refused although common parsers
  // accept it.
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
    // Splits the expected text around the type name. For the first case "s.input:1: send: " is
    // looked for here, and `Pick_Slot "x" is not an integer` is left for the check below.
    if (auto dot = expected.find("Switchboard."); dot != std::string::npos) {
      EXPECT_NE(log.back().find(std::string("s.input") + expected.substr(0, dot)), std::string::npos) << c.line;
      expected = expected.substr(dot + std::string("Switchboard.").size());
    }
    EXPECT_NE(log.back().find(expected), std::string::npos) << c.line << "\n" << log.back();
  }
}

// Text from outside the game (a script's words, the command line's values) in an error line: its
// control characters escaped, long words cut, so the refusal stays one short line.
TEST_F(ScriptVerbs, TextFromOutsideInAnErrorLineIsEscapedAndCutToOneShortLine) {
  const std::string digits(100'000, '7');
  struct Case {
    std::string script;
    std::vector<std::string> args;
    std::string error;
  };
  // The script with a NUL is built with an explicit length, as a string made from the bare literal
  // would end at that byte. Of 100,000 sevens the message may show 200, followed by "...".
  const Case cases[] = {
      {std::string("0.5 qu\0it\n", 11), {}, "s.input:1: unknown verb \"qu\\x00it\""},
      {"\x01 down 1 2\n", {}, "s.input:1: \"\\x01\" is not a time in seconds"},
      {"0 down 1 \x1b[31m\n", {}, "s.input:1: down: \"\\x1b[31m\" is not a number"},
      {"0 pref Language=int:\x07\n", {}, "pref: \"\\x07\" is not a 32-bit integer (in \"Language=int:\\x07\")"},
      {"0 send Panel/Box No\x1bpe\n", {}, "send: no component type has an operation \"No\\x1bpe\""},
      {"0 send Panel/Box Pick_Slot 1 \x1b\n", {}, "\"\\x1b\" is not an integer"},
      {"0 pref Language=int:" + digits + "\n", {}, "pref: \"" + std::string(200, '7') + "...\" is not a 32-bit"},
      {"", {"--pref", "a\nb=int:q"}, "error: --pref: \"q\" is not a 32-bit integer (in \"a\\nb=int:q\")"},
      {"", {"--pref", "Language=int:" + digits}, "error: --pref: \"" + std::string(200, '7') + "...\" is not a 32-bit"},
      {"", {"--set", "no\x1bsuch=1"}, "error: --set: \"no\\x1bsuch\" is not a setting of "},
      {"", {"--set", "store_key"}, "error: --set: expected NAME=VALUE, got \"store_key\""},
      {"", {"--seed", "\x1b"}, "error: --seed: expected a whole number from 0 to 18446744073709551615, got \"\\x1b\""},
      {"", {"--bogus\r\n" + digits}, "error: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.script, c.args), 2) << c.error;
    ASSERT_EQ(log.size(), 1u) << c.error;
    const std::string& line = log.front();
    EXPECT_NE(line.find(c.error), std::string::npos) << c.error << "\n" << line.substr(0, 600);
    // A script error starts with the script's path, so the limit grows with the temporary folder's
    // name; the 100 leaves room for the file name and fixed words.
    EXPECT_LE(line.size(), kMostScriptErrorBytes + dir.path().size() + 100) << c.error;
    // Where `char` is signed, bytes from 0x80 up are negative. Without `ch >= 0` they would count
    // as control characters.
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) { return ch >= 0 && ch < 0x20; }))
        << line.substr(0, 600);
  }
}

// A pref's text is the rest of its line as written; a byte-order mark before the first line (as
// some editors write) is no part of it.
TEST_F(ScriptVerbs, APrefTextIsTheRestOfItsLineAsWrittenAndAByteOrderMarkIsSkipped) {
  // The mark is a literal of its own because a hex escape takes in every hex digit after it:
  // written together, the "0" of "0.1" would become part of \xBF.
  ASSERT_EQ(run("\xEF\xBB\xBF"
                "0.1 pref Language=int:4\r\n"
                "0.2 pref   Name=str:a  b\t\tc \r\n"
                "0.3 pref Empty=str:\n"
                "0.4 pref Tail=str: x # not part of it\n"),
            0)
      << (log.empty() ? "" : log.back());
  EXPECT_EQ(log, std::vector<std::string>{"Language 4"});
  nlohmann::json prefs = nlohmann::json::parse(snapshot)["prefs"];
  // The "(none)" result tells a key that was not stored from one stored with an empty text, which
  // the Empty case needs.
  auto text_of = [&](const std::string& key) {
    for (const auto& p : prefs)
      if (p["key"] == key) return p["value"].get<std::string>();
    return std::string("(none)");
  };
  EXPECT_EQ(text_of("Name"), "a  b\t\tc ");
  EXPECT_EQ(text_of("Empty"), "");
  EXPECT_EQ(text_of("Tail"), " x ");
}

// A routine that a send starts counts its wait from the same frame's time as one a button starts:
// both end in the same frame, 0.5 s of game time later.
TEST_F(ScriptVerbs, ARoutineASendStartsWaitsAsLongAsOneAButtonStarts) {
  // Finds the number at the start of the "log later" line, which is its frame. If that line is the
  // first, `rfind` gives npos and adding 1 wraps to 0, the start of the text. Without such a line
  // the result is -1.
  auto frame_of_later = [&](const std::string& script) {
    EXPECT_EQ(run(script), 0) << script;
    std::size_t at = trace.find(" log later\n");
    if (at == std::string::npos) return -1L;
    std::size_t line = trace.rfind('\n', at) + 1;
    return std::stol(trace.substr(line, trace.find(' ', line) - line));
  };
  long by_button = frame_of_later("0.1 click Go\n");
  long by_send = frame_of_later("0.1 send Panel/Box Later 0\n");
  // The wait ends at 116669 + 500000 = 616669 us. Frame 35 steps the clock to 36 x 16667 = 600012,
  // too early; frame 36 steps it to 616679. Counted from the unstepped 100002 us, the wait would
  // already end in frame 35.
  EXPECT_EQ(by_button, 6 + 30) << "pressed in frame 6, whose clock has stepped to 7 x 16667 us";
  EXPECT_EQ(by_send, by_button);
}

}  // namespace
}  // namespace flick::testing
