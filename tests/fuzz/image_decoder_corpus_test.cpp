// Replays the image decoder's fuzz corpus, and the shipped textures, as an ordinary test, through
// the decoder the windowed game uses.
#include "backends/sdl/sdl_image_decoder.h"
#include "fuzz/replay.h"

// The fuzz target's checks are built into this test directly, so the fuzz folder needs no
// library of its own in the main build.
#include "../../fuzz/image_decoder_check.cpp"

namespace flick::testing {
namespace {

TEST(ImageDecoderCorpus, EverySeedKeepsTheDecodersProperties) {
  SdlImageDecoder decoder;
  auto check = [&](std::string_view bytes) { return fuzz::check_image_bytes(decoder, bytes); };
  EXPECT_GE(replay_corpus({kFuzzCorpus + "/image_decoder", FLICK_ASSETS_DIR "/textures"}, check), 15);
}

}  // namespace
}  // namespace flick::testing
