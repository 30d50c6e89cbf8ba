// Replays the fuzz corpus of the settings file's reader as an ordinary test.
#include "fuzz/replay.h"

// The fuzz target's checks are built into this test directly, so the fuzz folder needs no
// library of its own in the main build.
#include "../../fuzz/settings_check.cpp"

namespace flick::testing {
namespace {

TEST(SettingsCorpus, EverySeedKeepsTheReadersProperties) {
  EXPECT_GE(replay_corpus({kFuzzCorpus + "/settings"}, fuzz::check_settings_bytes), 5);
}

}  // namespace
}  // namespace flick::testing
