// The settings a run reads, through the real binary: the shipped file, the system's, the user's
// and --set, later winning; a bad value anywhere is a usage error at start naming its place, key
// and what is allowed; the live-object cap must leave room for the scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/settings.h"
#include "support/process.h"

namespace flick::testing {
namespace {

void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An assets folder whose scene shows four settings as the texts of four objects.
class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    write(dir.file("assets/settings.json"),
          R"({"store_key": "k", "a": "shipped", "b": "shipped", "c": "shipped", "d": "shipped", "ads_fill": "1.0"})");
    std::string objects;
    for (const char* name : {"a", "b", "c", "d"})
      objects += std::string(objects.empty() ? "" : ", ") + R"({"name": ")" + name +
                 R"(", "components": [{"type": "DebugLogMessage", "text": {"setting": ")" + name + R"("}}]})";
    write(dir.file("assets/scenes/Show.scene"), R"({"objects": [)" + objects + "]}");
  }
  // Runs the scene one frame with `env` before the command; the exit code, the output and the
  // four texts ("abcd" order) in `texts`.
  ProcessResult run(const std::string& env, const std::string& args = "") {
    std::filesystem::remove(dir.file("s.json"));
    ProcessResult r =
        run_process("env " + env + " " + FLICKGAME_BINARY + " --headless --assets " + dir.file("assets") +
                    " --scene Show --frames 1 --prefs :memory: --snapshot " + dir.file("s.json") + " " + args);
    texts.clear();
    if (r.exit_code != 0) return r;
    const nlohmann::json snapshot = nlohmann::json::parse(read_text_file(dir.file("s.json")));
    for (const auto& o : snapshot["objects"]) texts.push_back(o["components"][0]["fields"]["text"].get<std::string>());
    return r;
  }
  std::string layers_env() const {
    return "FLICK_SYSTEM_CONFIG_DIR=" + dir.file("etc") + " XDG_CONFIG_HOME=" + dir.file("config");
  }
  TempDir dir;
  std::vector<std::string> texts;
};

TEST_F(Layers, TheShippedFileThenTheSystemsThenTheUsersThenSetAndTheLastWins) {
  write(dir.file("etc/settings.json"), R"({"b": "system", "c": "system", "d": "system"})");
  write(dir.file("config/flickgame/settings.json"), R"({"c": "user", "d": "user"})");
  ProcessResult r = run(layers_env(), "--set d=command");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(texts, (std::vector<std::string>{"shipped", "system", "user", "command"}));

  // Without XDG_CONFIG_HOME the user's file is ~/.config/flickgame/settings.json; absent layers
  // are no layers.
  write(dir.file("home/.config/flickgame/settings.json"), R"({"a": "home"})");
  r = run("-u XDG_CONFIG_HOME HOME=" + dir.file("home") + " FLICK_SYSTEM_CONFIG_DIR=" + dir.file("none"));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(texts, (std::vector<std::string>{"home", "shipped", "shipped", "shipped"}));
}

TEST_F(Layers, EachFileIsCheckedAsStrictlyAsTheShippedOneAndAFaultNamesItsFile) {
  const std::string system = dir.file("etc/settings.json"), user = dir.file("config/flickgame/settings.json");
  struct Case {
    std::string file, text, error;
  };
  const Case cases[] = {
      {system, R"({"e": "x"})", "error: " + system + ": \"e\" is not a setting of " + dir.file("assets/settings.json")},
      {system, R"({"ads_fill": "lots"})", "error: " + system + ": ads_fill: \"lots\" is not a number from 0 to 1"},
      {user, R"({"a": 1})", "error: " + user + ": \"a\": every setting is a text"},
      {user, "{", "error: " + user + ": not valid JSON: "},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.file("etc"));
    std::filesystem::remove_all(dir.file("config"));
    write(c.file, c.text);
    ProcessResult r = run(layers_env());
    EXPECT_EQ(r.exit_code, 2) << c.text;
    EXPECT_EQ(r.output.rfind(c.error, 0), 0u) << c.text << "\n" << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
}

// A bad value is refused when the settings load, before anything plays or touches the store:
// once the download limits fell back to their defaults without a word, and the live-object cap
// failed only when first used.
TEST(RunSettings, ABadValueIsAUsageErrorAtStartNamingTheKeyAndTheRange) {
  TempDir dir;
  const std::pair<const char*, const char*> cases[] = {
      {"max_live_objects=lots", "max_live_objects: \"lots\" is not a whole number from 1 to 1000000000"},
      {"http_request_timeout=-5", "http_request_timeout: \"-5\" is not a number from 0.001 to 3600"},
      {"http_request_timeout=nan", "http_request_timeout: \"nan\" is not a number from 0.001 to 3600"},
      {"http_max_redirects=-1", "http_max_redirects: \"-1\" is not a whole number from 0 to 20"},
      {"http_low_speed_limit=abc", "http_low_speed_limit: \"abc\" is not a number from 0 to 1000000000000"},
      {"http_max_text_bytes=-1", "http_max_text_bytes: \"-1\" is not a whole number from 0 to 1073741824"},
  };
  for (const auto& [set, error] : cases) {
    ProcessResult r = run_process(std::string(FLICKGAME_BINARY) + " --headless --assets " + FLICK_ASSETS_DIR +
                                  " --scene Match --frames 5 --prefs " + dir.file("p.db") + " --set " + set);
    EXPECT_EQ(r.exit_code, 2) << set;
    EXPECT_EQ(r.output, std::string("error: --set: ") + error + "\n") << set;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("p.db")));
}

// A cap below what a scene needs would refuse the match's first ball, and the match would wait
// for it forever: while a scene is loaded the cap is at least what the scene makes, said once per
// scene, so a whole match plays with no clone refused.
TEST(RunSettings, ALiveObjectCapBelowAScenesOwnObjectsIsRaisedToThemWhileTheSceneIsLoaded) {
  ProcessResult low =
      run_process(std::string(FLICKGAME_BINARY) + " --headless --assets " + FLICK_ASSETS_DIR +
                  " --prefs :memory: --seed 2 --autoplay --matches 2 --seconds 300 --set max_live_objects=1");
  EXPECT_EQ(low.exit_code, 0) << low.output.substr(0, 2000);
  EXPECT_NE(low.output.find("Gameover"), std::string::npos) << "the match ended";
  EXPECT_EQ(low.output.find("refused"), std::string::npos) << "no clone was refused";
  const std::string told = "error: setting max_live_objects: 1 is below the ";
  std::size_t lines = 0, match = 0;
  for (std::size_t at = low.output.find(told); at != std::string::npos; at = low.output.find(told, at + 1)) {
    ++lines;
    const std::string line = low.output.substr(at, low.output.find('\n', at) - at);
    if (line.find("scene \"Match\"") != std::string::npos) {
      ++match;
      EXPECT_NE(line.find("while it is loaded"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(match, 1u) << "once for the match, though it is loaded twice: " << low.output.substr(0, 2000);
  EXPECT_GE(lines, 2u) << "the other scenes of the path are told too";
}

// A publisher copies the example to /etc/flickgame/settings.json and edits it: it lists every
// setting with the shipped default, and loads as a later layer.
TEST(RunSettings, ThePackagingExampleListsEveryShippedSettingWithItsDefault) {
  const std::string example = read_text_file(FLICK_SOURCE_DIR "/packaging/settings.json.example");
  EXPECT_EQ(nlohmann::json::parse(example), nlohmann::json::parse(read_text_file(FLICK_ASSETS_DIR "/settings.json")))
      << "packaging/settings.json.example and assets/settings.json must list the same settings and defaults";
  Settings s;
  std::string error;
  ASSERT_TRUE(s.load_file(FLICK_ASSETS_DIR "/settings.json", &error)) << error;
  EXPECT_TRUE(s.load_text("settings.json.example", example, &error, Settings::Layer::kLater)) << error;
}

}  // namespace
}  // namespace flick::testing
