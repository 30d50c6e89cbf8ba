/*
 * Plays test scenes through the headless player and checks exit code, log, trace and snapshot.
 * Four small components turn pointer input, random draws, a surviving object and a timed scene
 * change into log lines or snapshot entries that can be compared. run() plays a scene inside the
 * test process and gathers its results, which are matched against exact text or against a second
 * run. The last test starts the built binary instead, to see exit codes, printed messages and the
 * preference file on disk. Its steps share one store file, so their order matters.
 */
#include "app/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "platform/runtime/runtime.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// Test components for the scenario scene: they report what the player hands them.
class PointerEcho : public Component {
 public:
  // Static, so the count belongs to the type and outlives the scene's objects as well as a whole
  // in-process run. The reset in wake() keeps a second run from adding to the first: without it
  // the repeat of the demo would report 4 presses instead of 2, and its snapshot would no longer
  // equal the first.
  static inline int presses = 0;
  void wake() override { presses = 0; }
  void update() override {
    const Input& in = engine().input();
    // The casts cut off fractions, so a position such as 110.6 would be logged as 110 and the
    // expected lines can hold plain whole numbers.
    auto at = [&] {
      return std::to_string(static_cast<int>(in.pointer_position().x)) + " " +
             std::to_string(static_cast<int>(in.pointer_position().y));
    };
    // Down is tested before up, so a press and release seen in the same frame would still be
    // logged in that order.
    if (in.pointer_went_down()) {
      ++presses;
      debug_log("pointer down at " + at());
    }
    if (in.pointer_came_up()) debug_log("pointer up at " + at());
    if (in.back_key_went_down()) debug_log("back key");
  }
  static void describe(Describe<PointerEcho>& d) { d.static_field("presses", &presses); }
};
FLICK_COMPONENT(PointerEcho)

class RandomSpin : public Component {
 public:
  int draw = 0;
  void start() override {
    // Both values come from the engine's generator, rotation first. Swapping the two draws or
    // adding one in between would give another number for the same seed. The number goes to the
    // log, which is how the seed tests see a difference.
    game_object().set_rotation(engine().random().rotation());
    draw = engine().random().range(0, 1000);
    debug_log("spin " + std::to_string(draw));
  }
  static void describe(Describe<RandomSpin>& d) { d.internal("draw", &RandomSpin::draw); }
};
FLICK_COMPONENT(RandomSpin)

class KeepAlive : public Component {
 public:
  // The Demo run loads a second scene before it ends, and the snapshot is still expected to list
  // "Keeper" afterwards.
  void start() override { game_object().mark_survive_scene_loads(); }
  static void describe(Describe<KeepAlive>&) {}
};
FLICK_COMPONENT(KeepAlive)

class TimedSwitch : public Component {
 public:
  float after = 1;
  std::string next;
  // The routine is started by name, so this string has to match the one given to routine() in
  // describe().
  void start() override { start_routine("Switch"); }
  Routine Switch() {
    co_await wait_seconds(after);
    // Logged before the load is requested: the scenario test looks for the "scene Next" trace line
    // after this one.
    debug_log("switching to " + next);
    engine().load_scene(next);
  }
  static void describe(Describe<TimedSwitch>& d) {
    d.field("after", &TimedSwitch::after).field("next", &TimedSwitch::next).routine("Switch", &TimedSwitch::Switch);
  }
};
FLICK_COMPONENT(TimedSwitch)

struct RunOutput {
  // Both ways out of run() overwrite this, with the parser's code or with the one run_game()
  // returns.
  int code = -1;
  std::vector<std::string> log;
  std::string trace, snapshot;
};

// Plays one game in this process with the caller's arguments added after the fixed ones. The trace
// and snapshot have fixed names inside the given folder, so runs whose files must stay apart need
// a TempDir each.
RunOutput run(std::vector<std::string> args, const TempDir& dir) {
  std::vector<std::string> all = {"flickgame", "--headless",          "--assets",   FLICK_TEST_DATA_DIR "/foundation",
                                  "--trace",   dir.file("trace.txt"), "--snapshot", dir.file("snapshot.json")};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  // The pointers refer to the strings in `all`, which must not be changed or go out of scope until
  // the command line has been parsed.
  for (auto& a : all) argv.push_back(a.c_str());
  Options options;
  std::string message;
  RunOutput out;
  // A value here means the game is not to be started. The parser's message then becomes the single
  // log entry, and trace and snapshot stay empty.
  if (auto code = parse_command_line(static_cast<int>(argv.size()), argv.data(), options, message)) {
    out.code = *code;
    out.log = {message};
    return out;
  }
  CaptureSink sink;
  out.code = run_game(options, sink);
  out.log = sink.lines;
  out.trace = read_text_file(dir.file("trace.txt"));
  out.snapshot = read_text_file(dir.file("snapshot.json"));
  return out;
}

// The seed's value sits at index 7, and the seed test replaces it by that index, so a new option
// belongs after it. In the last entry the text after "str:" has an "=" of its own, which must stay
// part of the value.
const std::vector<std::string> kDemoArgs = {"--scene",   "Demo",
                                            "--input",   FLICK_TEST_DATA_DIR "/foundation/demo.input",
                                            "--seconds", "1",
                                            "--seed",    "7",
                                            "--prefs",   ":memory:",
                                            "--pref",    "Language=int:3",
                                            "--pref",    "name=str:Kim=Lee"};

// The clock expected in the snapshot follows from the frame length: after 59 frames it stands at
// 59 x 0.016667 = 0.983353 s, still short of the one second asked for, and the 60th brings it to
// 1.00002 s.
TEST(HeadlessPlayer, ScenarioLogTraceAndSnapshot) {
  TempDir dir;
  RunOutput r = run(kDemoArgs, dir);
  ASSERT_EQ(r.code, 0) << (r.log.empty() ? "" : r.log.back());
  // Frame 6 starts at 0.100002 s: the first frame at or after 0.1 s.
  std::vector<std::string> expected_tail = {"pointer down at 110 260", "pointer up at 130 300", "back key",
                                            "pointer down at 60 60",   "pointer up at 60 60",   "switching to Next"};
  // Two spins from the first scene, six lines from input and the switch, and one spin from the
  // second scene. This has to be an ASSERT, since the checks below index up to r.log[8].
  ASSERT_EQ(r.log.size(), 9u);
  EXPECT_TRUE(r.log[0].rfind("spin ", 0) == 0 && r.log[1].rfind("spin ", 0) == 0);
  EXPECT_EQ(std::vector<std::string>(r.log.begin() + 2, r.log.begin() + 8), expected_tail);
  EXPECT_TRUE(r.log[8].rfind("spin ", 0) == 0) << "the next scene's object starts";

  // The trace: the first scene in frame 0, log lines in the frame they were written, the second
  // scene in its first frame. At 60 frames a second each frame lasts 16667 µs.
  EXPECT_EQ(r.trace.rfind("0 0.000000 scene Demo\n", 0), 0u) << r.trace;
  EXPECT_NE(r.trace.find("\n6 0.100002 log pointer down at 110 260\n"), std::string::npos) << r.trace;
  // 18 x 16667 µs = 300006 µs, the start of frame 18.
  EXPECT_NE(r.trace.find("\n18 0.300006 log pointer down at 60 60\n"), std::string::npos) << r.trace;
  std::size_t switch_line = r.trace.find(" log switching to Next\n");
  // The position is where the next search begins, so that "scene Next" counts only if it comes
  // after the switch was logged.
  ASSERT_NE(switch_line, std::string::npos);
  EXPECT_NE(r.trace.find("scene Next\n", switch_line), std::string::npos);
  EXPECT_NE(r.trace.find(" log spin ", r.trace.find("scene Next")), std::string::npos);

  // The snapshot: clocks, survivors, paths, statics and preference entries.
  for (const char* expected :
       {R"("scene": "Next")", R"("frames": 60)", R"("time": 1.00002)", R"("path": "Keeper")", R"("path": "Arrived")",
        R"("tag": "Finish")", R"("PointerEcho.presses": 2)", R"("key": "Language")", R"("value": "Kim=Lee")",
        R"("type": "int")", R"("target_frame_rate": 60)"})
    EXPECT_NE(r.snapshot.find(expected), std::string::npos) << expected << "\n" << r.snapshot;
  // The three-frame test below finds this same path while Demo is still loaded, so its absence
  // here shows the effect of the scene change.
  EXPECT_EQ(r.snapshot.find(R"("path": "Spinner[1]")"), std::string::npos) << "the first scene's objects are gone";
}

TEST(HeadlessPlayer, SameSeedRepeatsByteForByteAndAnotherSeedDiffers) {
  // Each run writes to a different folder, so a folder name that found its way into the log, trace
  // or snapshot would break the equality below.
  TempDir a, b, c;
  RunOutput first = run(kDemoArgs, a), second = run(kDemoArgs, b);
  EXPECT_EQ(first.log, second.log);
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(first.snapshot, second.snapshot);
  std::vector<std::string> other = kDemoArgs;
  other[7] = "8";  // --seed 8
  RunOutput third = run(other, c);
  // The spin lines carry the numbers drawn, and they are what another seed is expected to change.
  EXPECT_NE(first.log, third.log);
}

TEST(HeadlessPlayer, FramesLimitAndSpawnedSceneObjectsInSnapshot) {
  TempDir dir;
  // Three frames last about 0.05 s, so the run ends with the first scene still loaded.
  RunOutput r = run({"--scene", "Demo", "--frames", "3", "--seed", "1", "--prefs", ":memory:"}, dir);
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.snapshot.find(R"("frames": 3)"), std::string::npos);
  EXPECT_NE(r.snapshot.find(R"("path": "Spinner[1]")"), std::string::npos);
  auto snap = nlohmann::json::parse(r.snapshot);
  EXPECT_EQ(snap["objects"][2]["path"], "Spinner[1]");
  // Compared as JSON values and not as text, so 2 and 2.0 count as equal.
  EXPECT_EQ(snap["objects"][2]["position"], nlohmann::json::parse("[0, 2, 0]"));
  EXPECT_EQ(snap["objects"][2]["components"][0]["type"], "RandomSpin");
}

// The command line through the real binary: bad input gets one clear line and exit code 2, and a
// run that fails to start writes nothing to the preference store.
TEST(HeadlessPlayerProcess, BadInputExitsWithTwoAndNamesTheFault) {
  TempDir dir;
  const std::string bin = FLICKGAME_BINARY;
  const std::string broken = std::string(FLICK_TEST_DATA_DIR) + "/broken";
  const std::string plain = std::string(FLICK_TEST_DATA_DIR) + "/plain";
  {
    std::ofstream(dir.file("bad.input")) << "0.5 down 1 2\n\n0.7 jump 3\n";
    std::ofstream(dir.file("hex.input")) << "0x1 down 1 2\n";
    std::ofstream(dir.file("late.input")) << "1 down 1 2\n1e300 up 1 2\n";
    std::ofstream(dir.file("overflow.input")) << "9300000000000 down 1 2\n";
    // A million digits and a final x: the message must quote the first 200 characters and "..."
    // instead of the whole word.
    std::ofstream(dir.file("long.input")) << "1 down 1 " << std::string(1'000'000, '7') << "x\n";
    std::filesystem::create_directories(dir.file("overflowing_settings"));
    // 1e400 is beyond the range of a double, so the JSON library itself refuses the file.
    std::ofstream(dir.file("overflowing_settings/settings.json")) << R"({"store_key": "ZQ8P", "x": 1e400})";
  }
  // `args` is pasted into one command string, hence the quotes around an empty path. `expected` is
  // a part of the output, not all of it.
  struct Case {
    std::string args;
    std::string expected;
  };
  const Case cases[] = {
      {"--headless --frobnicate", "--frobnicate"},
      {"--headless --screen 720by1280", "error: --screen: expected WxH"},
      {"--headless --assets " + plain + " --scene Empty --input " + dir.file("bad.input"),
       "bad.input:3: unknown verb \"jump\""},
      {"--headless --assets " + plain + " --scene Missing", "error: scene \"Missing\" does not exist"},
      {"--headless --assets " + plain + " --scene Empty --pref Language=int:x", "error: --pref: \"x\" is not"},
      {"--headless --assets " + plain + " --scene Empty --set nonsense=1",
       "error: --set: \"nonsense\" is not a setting"},
      {"--headless --assets " + broken + " --scene Broken --prefs " + dir.file("p.db") + " --pref Language=int:1",
       "Broken.scene: Stage/Prop: NoSuchComponent: unknown component type"},
      {"--validate --assets " + broken, "Broken.scene: Stage/Prop: NoSuchComponent: unknown component type"},
      {"--headless --assets " + plain + " --scene Empty --seconds nan", "error: --seconds"},
      {"--headless --assets " + plain + " --scene Empty --input " + dir.file("hex.input"),
       "hex.input:1: \"0x1\" is not a time in seconds"},
      {"--headless --assets " + plain + " --scene Empty --pref Language=int:+3", "error: --pref: \"+3\" is not"},
      // Numbers out of range are refused, never wrapped, and the message says what is allowed.
      {"--headless --assets " + plain + " --scene Empty --seed -1",
       "error: --seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
      {"--headless --assets " + plain + " --scene Empty --seed 18446744073709551616",
       "error: --seed: expected a whole number from 0 to 18446744073709551615, got \"18446744073709551616\""},
      {"--headless --assets " + plain + " --scene Empty --seed 1e23", "error: --seed: expected a whole number"},
      {"--headless --autoplay --matches 0",
       "error: --matches: expected a whole number of matches, 1 to 2147483647, "
       "got \"0\""},
      {"--headless --assets " + plain + " --scene Empty --seconds -1",
       "error: --seconds: expected a number of seconds, 0 or more, got \"-1\""},
      {"--headless --assets " + plain + " --scene Empty --frames 1e23",
       "error: --frames: expected a whole number of frames, 0 to 9223372036854775807, got \"1e23\""},
      {"--headless --assets " + plain + " --scene Empty --prefs ''",
       "error: --prefs: expected the store's file, or :memory:, got an empty path"},
      {"--headless --assets " + plain + " --scene Empty --input " + dir.file("late.input"),
       "late.input:2: \"1e300\" is not a time in seconds from 0 to 1000000000"},
      {"--headless --assets " + plain + " --scene Empty --input " + dir.file("overflow.input"),
       "overflow.input:1: \"9300000000000\" is not a time in seconds from 0 to 1000000000"},
      {"--headless --assets " + plain + " --scene Empty --input " + dir.file("long.input"),
       "long.input:1: down: \"" + std::string(200, '7') + "...\" is not a number\n"},
      {"--headless --assets " + dir.file("overflowing_settings") + " --scene Empty",
       "overflowing_settings/settings.json: not valid JSON: [json.exception.out_of_range.406] number overflow"},
      // The trace cannot be written: the run stops before the store is opened.
      {"--headless --assets " + plain + " --scene Empty --prefs " + dir.file("p.db") + " --trace " +
           dir.file("no/such/folder/t.txt"),
       "error: --trace: cannot write"},
  };
  for (const Case& c : cases) {
    ProcessResult r = run_process(bin + " " + c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args << "\n" << r.output.substr(0, 1000);
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.args << "\n" << r.output.substr(0, 1000);
    // Together with the million-digit case this bounds how much of the bad input a message may
    // repeat.
    EXPECT_LT(r.output.size(), 1000u) << c.args << ": one short line";
  }
  // Two of the cases name p.db, the unknown component and the unwritable trace. This has to be
  // looked at before the successful run below, which creates that file.
  std::ifstream store(dir.file("p.db"));
  EXPECT_FALSE(store.good()) << "a run that failed to start must not touch the preference store";

  ProcessResult help = run_process(bin + " --help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("--snapshot"), std::string::npos);
  ProcessResult ok = run_process(bin + " --headless --assets " + plain + " --scene Empty --frames 2 --prefs " +
                                 dir.file("p.db") + " --pref Language=int:1 --snapshot " + dir.file("s.json"));
  EXPECT_EQ(ok.exit_code, 0) << ok.output;
  EXPECT_NE(read_text_file(dir.file("s.json")).find(R"("path": "Stage/Marker")"), std::string::npos);
  // The store is a real file: a second run reads what the first wrote.
  ProcessResult again = run_process(bin + " --headless --assets " + plain + " --scene Empty --frames 1 --prefs " +
                                    dir.file("p.db") + " --snapshot " + dir.file("s2.json"));
  EXPECT_EQ(again.exit_code, 0) << again.output;
  // The second run is given no --pref, so the entry can only have come from the file.
  EXPECT_NE(read_text_file(dir.file("s2.json")).find(R"("key": "Language")"), std::string::npos);
  // A key may hold "=": it ends where the value's type begins.
  ProcessResult eq_key = run_process(bin + " --headless --assets " + plain + " --scene Empty --frames 1 --prefs " +
                                     dir.file("p.db") + " --pref 'a=b=str:x=str:y' --snapshot " + dir.file("s3.json"));
  EXPECT_EQ(eq_key.exit_code, 0) << eq_key.output;
  nlohmann::json prefs = nlohmann::json::parse(read_text_file(dir.file("s3.json")))["prefs"];
  // Looks for the whole entry, so key, type and value must all match. The argument is split at the
  // first "=str:": "a=b" before it, "x=str:y" after it.
  EXPECT_NE(
      std::find(prefs.begin(), prefs.end(), nlohmann::json{{"key", "a=b"}, {"type", "string"}, {"value", "x=str:y"}}),
      prefs.end())
      << prefs.dump();
  // A run whose snapshot cannot be written has not ended normally.
  ProcessResult no_snapshot = run_process(bin + " --headless --assets " + plain + " --scene Empty --frames 1 --prefs " +
                                          ":memory: --snapshot " + dir.file("no/such/folder/s.json"));
  EXPECT_EQ(no_snapshot.exit_code, 2);
  EXPECT_NE(no_snapshot.output.find("error: --snapshot: cannot write"), std::string::npos);
  EXPECT_EQ(run_process(bin + " --validate --assets " + plain).exit_code, 0);
}

}  // namespace
}  // namespace flick::testing
