#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/process.h"

namespace flick::testing {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Clicks through a menu of two panels by path with the real player: the operations the buttons
// reach show in the log, the panels in the snapshot, the events in the trace.
TEST(UIScenario, ClicksThroughTheMenuByPath) {
  TempDir dir;
  const std::string data = FLICK_TEST_DATA_DIR "/ui";
  ProcessResult r =
      run_process(std::string(FLICKGAME_BINARY) + " --headless --assets " + data + " --scene Menu --input " + data +
                  "/menu.input --seconds 1.65 --prefs :memory:" + " --snapshot " + dir.file("snap.json") + " --trace " +
                  dir.file("trace.txt"));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(lines_of(r.output), (std::vector<std::string>{
                                    "play pressed by Canvas/MainPanel/Play",
                                    // The options panel now covers the menu.
                                    "error: click: \"Canvas/MainPanel/Play\" is not an active control",
                                    "error: message \"NoSuchOperation\" to \"Log\" has no receiver",
                                    "picked skin 2",
                                    // Back on the menu, then the debug button hid both panels.
                                    "error: click: \"Canvas/MainPanel/Options\" is not an active control",
                                    "error: select: \"Canvas/MainPanel/Play\" is not an active control",
                                }));

  // Selecting the corner button under the controller scheme counts as hovering it: it shows the
  // options panel.
  auto snap = nlohmann::json::parse(read_text_file(dir.file("snap.json")));
  std::map<std::string, bool> active;
  for (auto& o : snap["objects"]) active[o["path"]] = o["active"];
  EXPECT_FALSE(active["Canvas/MainPanel"]);
  EXPECT_TRUE(active["Canvas/OptionsPanel"]);
  EXPECT_TRUE(active["Canvas/OptionsPanel/Skin"]);
  ASSERT_EQ(snap["gui"]["drawn"].size(), 1u);
  EXPECT_EQ(snap["gui"]["drawn"][0]["text"], "Hide panels");
  EXPECT_EQ(snap["gui"]["pending"], nlohmann::json::parse(R"(["No such button"])")) << "never drawn, never pressed";

  // A click is down in the frame of its time and up in the next; the event system clicks on the up.
  std::string trace = read_text_file(dir.file("trace.txt"));
  for (const char* expected :
       {"\n22 0.366674 ui_click Canvas/MainPanel/Play\n", "\n22 0.366674 log play pressed by",
        "\n28 0.466676 ui_click Canvas/MainPanel/Options\n", "\n58 0.966686 ui_click Canvas/OptionsPanel/Skin\n",
        "\n64 1.066688 ui_click Canvas/OptionsPanel/Back\n", "\n69 1.150023 gui_press Hide panels\n",
        "\n81 1.350027 ui_scheme controller\n", "\n84 1.400028 ui_select Canvas/Corner\n",
        "\n90 1.500030 ui_deselect Canvas/Corner\n"})
    EXPECT_NE(trace.find(expected), std::string::npos) << expected << "\n" << trace;
  EXPECT_EQ(trace.find("ui_click Canvas/MainPanel/Play", trace.find("\n28 ")), std::string::npos)
      << "the hidden button is never clicked again";
}

// Verb arguments are checked when the script is read.
TEST(UIScenario, BadVerbArgumentsStopTheRunWithTheLine) {
  TempDir dir;
  const std::string data = FLICK_TEST_DATA_DIR "/ui";
  struct Case {
    const char* script;
    const char* expected;
  };
  for (const Case& c : {Case{"0.1 click\n", "ui.input:1: click: expects a path"},
                        Case{"0.1 scheme gamepad\n", "ui.input:1: scheme: expects mouse, touch or controller"},
                        Case{"0.1 gui\n", "ui.input:1: gui: expects a button label"}}) {
    { std::ofstream(dir.file("ui.input")) << c.script; }
    ProcessResult r = run_process(std::string(FLICKGAME_BINARY) + " --headless --assets " + data +
                                  " --scene Menu --frames 2 --prefs :memory: --input " + dir.file("ui.input"));
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace flick::testing
