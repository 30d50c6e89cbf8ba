// Replays the fuzz corpus of the scene and template reader, and the shipped scenes and templates,
// as an ordinary test.
#include "fuzz/replay.h"

// The fuzz target's checks are built into this test directly, so the fuzz folder needs no
// library of its own in the main build.
#include "../../fuzz/scene_reader_check.cpp"

namespace flick::testing {
namespace {

TEST(SceneReaderCorpus, EverySeedKeepsTheReadersProperties) {
  auto check = [](std::string_view bytes) { return fuzz::check_scene_bytes(bytes, FLICK_ASSETS_DIR); };
  EXPECT_GE(
      replay_corpus({kFuzzCorpus + "/scene_reader", FLICK_ASSETS_DIR "/scenes", FLICK_ASSETS_DIR "/templates"}, check),
      15);
}

}  // namespace
}  // namespace flick::testing
