// Replays the fuzz corpus of the save record's reader as an ordinary test.
#include "fuzz/replay.h"

// The fuzz target's checks are built into this test directly, so the fuzz folder needs no
// library of its own in the main build.
#include "../../fuzz/save_record_check.cpp"

namespace flick::testing {
namespace {

TEST(SaveRecordCorpus, EverySeedKeepsTheReadersProperties) {
  EXPECT_GE(replay_corpus({kFuzzCorpus + "/save_record"}, fuzz::check_save_record_bytes), 5);
}

}  // namespace
}  // namespace flick::testing
