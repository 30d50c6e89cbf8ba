/*
 * Runs SdlAudio inside a test world and judges it by the samples it writes, the voices it counts
 * and the lines it logs. SDL's driver is chosen through environment variables, which have to be
 * set before the SdlAudio object is created.
 */
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/scene/audio_source.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick {
namespace {

using testing::TempDir;
using testing::TestWorld;

// Runs a scene with the mixer writing its real output to a file (SDL's disk driver), for a
// little over a third of a second, and returns the loudest sample it wrote.
int loudest_sample(const char* scene, const std::string& file, TestWorld& w) {
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  w.add_scene("S", scene);
  w.load("S");
  int loudest = 0;
  {
    // The inner scope destroys the mixer before the file is read, so that its output is complete
    // by then.
    SdlAudio audio(w.engine());
    w.engine().provide<SdlAudio>(&audio);
    EXPECT_TRUE(audio.has_device());
    for (int i = 0; i < 24; ++i) {
      w.run_frames(1);
      // The pause lets real time pass, since the audio device runs by the clock and not by the
      // world's frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // This holds for the muted scene too: a muted source still occupies a voice.
    EXPECT_EQ(audio.voices_playing(), 1);
    // The engine was given a pointer to a local object, so it is withdrawn before that object goes
    // away.
    w.engine().provide<SdlAudio>(nullptr);
  }
  std::string raw = testing::read_text_file(file);
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    // Joins two bytes, low one first, and the cast to 16 bits restores the sign: 0x00 0x80 becomes
    // -32768. Keeping it in an int lets std::abs return 32768.
    int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | (static_cast<std::uint8_t>(raw[i + 1]) << 8));
    loudest = std::max(loudest, std::abs(v));
  }
  // Without this, an empty file would also give a loudest sample of 0 and pass for a muted source.
  EXPECT_GT(raw.size(), 1000u);
  ::unsetenv("SDL_DISKAUDIOFILE");
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  return loudest;
}

TEST(SdlAudio, PlaysTheMusicSourceAndAMutedOneStaysSilent) {
  TempDir dir;
  TestWorld playing(FLICK_TEST_DATA_DIR "/window_assets");
  int loud = loudest_sample(
      R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "beep", "loop": true}]}]})",
      dir.file("on.raw"), playing);
  EXPECT_GT(loud, 2000);
  TestWorld muted(FLICK_TEST_DATA_DIR "/window_assets");
  int quiet = loudest_sample(
      R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "beep", "loop": true, "mute": true}]}]})",
      dir.file("off.raw"), muted);
  EXPECT_EQ(quiet, 0);
}

TEST(SdlAudio, AMissingClipIsOneErrorLineAndNoSoundDeviceIsNoFault) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestWorld w(FLICK_TEST_DATA_DIR "/window_assets");
  w.add_scene("S", R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "beep"}]}]})");
  w.load("S");
  SdlAudio& audio = w.add_service(std::make_unique<SdlAudio>(w.engine()));
  // The clip's file disappears from under the source: one error line, silence, no crash.
  w.engine().find("Music")->get_component<AudioSource>()->clip.name = "gone";
  // Several frames run so that an error repeated on each frame would be counted more than once.
  w.run_frames(3);
  int errors = 0;
  for (const std::string& line : w.log())
    if (line.find("error: audio: cannot read the clip") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(audio.voices_playing(), 0);
}

}  // namespace
}  // namespace flick
