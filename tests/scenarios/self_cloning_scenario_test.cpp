// The robustness fixture: the game's assets with a ball that clones itself at every contact
// (tests/data/robustness/Ball.template). The clones are held to the live cap and to the frame's
// budget of cloned objects, each refusal is one error line in its frame, and the autoplayed match
// still runs to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/runtime/engine.h"
#include "support/headless_run.h"

namespace flick::testing {
namespace {

namespace fs = std::filesystem;

TEST(SelfCloningScenario, ABallThatClonesItselfAtEveryContactStaysWithinTheCapAndTheMatchEnds) {
  TempDir dir;
  const std::string assets = dir.file("assets");
  fs::copy(FLICK_ASSETS_DIR, assets, fs::copy_options::recursive);
  fs::copy_file(FLICK_TEST_DATA_DIR "/robustness/Ball.template", assets + "/templates/Ball.template",
                fs::copy_options::overwrite_existing);
  // Balls that multiply score more goals than a match has balls: a board wide enough to take the score.
  fs::copy_file(FLICK_TEST_DATA_DIR "/services/wide_board.json", assets + "/services.json",
                fs::copy_options::overwrite_existing);
  HeadlessOptions options;
  options.assets = assets;
  const std::size_t cap = 1000;
  HeadlessRun run =
      run_headless("--autoplay --seed 3 --prefs :memory: --set max_live_objects=" + std::to_string(cap), options);
  ASSERT_EQ(run.process.exit_code, 0) << run.process.output.substr(0, 2000);
  // The bot played the match to its end.
  EXPECT_GE(run.count("Gameover"), 1);
  ASSERT_TRUE(run.snapshot.is_object());
  EXPECT_GT(run.snapshot["frames"].get<int>(), 500);

  std::map<long, int> spawns, errors;
  for (const TraceEvent& e : run.trace) {
    if (e.text == "spawn Ball") ++spawns[e.frame];
    if (e.text.rfind("log error: ", 0) == 0) ++errors[e.frame];
  }
  ASSERT_GT(spawns.size(), 5u) << "the fixture clones";
  int most = 0;
  for (const auto& [frame, n] : spawns) most = std::max(most, n);
  EXPECT_LE(static_cast<std::size_t>(most) * 2, Engine::kMaxClonedObjectsPerFrame) << "a ball is two objects";
  for (const auto& [frame, n] : errors) EXPECT_EQ(n, 1) << "frame " << frame;
  // Every error is a refusal (of the ball or of an effect that came when there was no room), never
  // a clone that failed to build.
  bool capped = false;
  for (const std::string& line : run.errors()) {
    const std::size_t at = line.find("\" refused: ");
    ASSERT_TRUE(line.rfind("error: clone of \"", 0) == 0 && at != std::string::npos) << line;
    if (line.find("live objects") != std::string::npos) {
      capped = true;
      EXPECT_LE(std::stoul(line.substr(at + 12)), cap) << line;
    }
  }
  EXPECT_TRUE(capped) << "the population reached the cap";
}

}  // namespace
}  // namespace flick::testing
