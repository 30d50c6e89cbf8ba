/*
 * Checks that audio sources obey the stored switches for music and effects, both when a scene
 * loads and when a switch changes later. A trace attached to the engine collects the clip of each
 * start, so the tests see what was started as well as what is playing.
 */
#include "platform/scene/audio_source.h"

#include <gtest/gtest.h>

#include "platform/core/trace.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

class SoundTrace : public Trace {
 public:
  // Keeps only the "sound" events and copies their arguments, since a view need not outlive the
  // call.
  void event(std::string_view name, std::string_view args) override {
    if (name == "sound") lines.push_back(std::string(args));
  }
  std::vector<std::string> lines;
};

// A scene with the music and an effect; the switches stored before it loads.
struct SoundScene {
  explicit SoundScene(bool music_on, bool effects_on) : w(FLICK_ASSETS_DIR) {
    // The stored keys say "off", so a switch that was never stored counts as on. They are written
    // before the load because the sources start without a call to play().
    if (!music_on) w.prefs().set_int("music_off", 1);
    if (!effects_on) w.prefs().set_int("effects_off", 1);
    // Attached before the load so that the first starts are recorded as well.
    w.engine().set_trace(&trace);
    w.add_scene("S", R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "kind": "Music"}]},
      {"name": "Kick", "components": [{"type": "AudioSource", "clip": "kick"}]}]})");
    w.load("S");
    w.run_frames(1);
  }
  // The trace is declared after the world and so destroyed before it; detaching first keeps the
  // engine from holding a dead pointer.
  ~SoundScene() { w.engine().set_trace(nullptr); }
  AudioSource& source(const char* name) { return *w.engine().find(name)->get_component<AudioSource>(); }

  TestWorld w;
  SoundTrace trace;
};

TEST(AudioSource, EveryStartIsTracedAndAKindSwitchedOffNeverStarts) {
  struct Case {
    bool music, effects;
    std::vector<std::string> traced;
  };
  for (const Case& c : {Case{true, true, {"music", "kick"}}, Case{false, true, {"kick"}}, Case{true, false, {"music"}},
                        Case{false, false, {}}}) {
    SCOPED_TRACE(std::to_string(c.music) + std::to_string(c.effects));
    SoundScene s(c.music, c.effects);
    // Compared before the play() below, which may add a line of its own.
    EXPECT_EQ(s.trace.lines, c.traced);
    EXPECT_EQ(s.source("Music").is_playing(), c.music);
    EXPECT_EQ(s.source("Kick").is_playing(), c.effects);
    s.source("Kick").play();
    EXPECT_EQ(s.source("Kick").is_playing(), c.effects) << "a later start obeys the switch too";
  }
}

TEST(AudioSource, SwitchingAKindStopsItsSourcesAndMusicComesBackWhenSwitchedOn) {
  SoundScene s(true, true);
  AudioSource::set_kind_on(s.w.engine(), AudioKind::kMusic, false);
  AudioSource::set_kind_on(s.w.engine(), AudioKind::kEffect, false);
  EXPECT_FALSE(s.source("Music").is_playing());
  EXPECT_FALSE(s.source("Kick").is_playing());
  EXPECT_EQ(s.w.prefs().get_int("music_off"), 1);
  EXPECT_FALSE(AudioSource::kind_on(s.w.engine(), AudioKind::kMusic));
  // Drops the starts from loading, so that only those caused by switching on remain.
  s.trace.lines.clear();
  AudioSource::set_kind_on(s.w.engine(), AudioKind::kMusic, true);
  AudioSource::set_kind_on(s.w.engine(), AudioKind::kEffect, true);
  EXPECT_EQ(s.trace.lines, std::vector<std::string>{"music"}) << "the looped music again, not a spent effect";
  EXPECT_TRUE(s.source("Music").is_playing());
  EXPECT_FALSE(s.source("Kick").is_playing());
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(s.w.prefs().get_int("music_off", -1), 0);
}

}  // namespace
}  // namespace flick::testing
