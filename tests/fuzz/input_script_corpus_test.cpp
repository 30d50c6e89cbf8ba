// Replays the fuzz corpus of the input script's reader as an ordinary test.
#include "fuzz/replay.h"

// The fuzz target's checks are built into this test directly, so the fuzz folder needs no
// library of its own in the main build.
#include "../../fuzz/input_script_check.cpp"

namespace flick::testing {
namespace {

TEST(InputScriptCorpus, EverySeedKeepsTheReadersProperties) {
  EXPECT_GE(replay_corpus({kFuzzCorpus + "/input_script"}, fuzz::check_input_script_bytes), 5);
}

}  // namespace
}  // namespace flick::testing
