/*
 * Runs the loading screen and the music switch in small scenes built from JSON text, stepping
 * frames by hand and then reading the scene name, the preferences and the log. The loading tests
 * share a fixture whose scene waits a given time and opens another. The music test builds a new
 * world per case and compares the mute flag before and after.
 */
#include <gtest/gtest.h>

#include "match/match_fixture.h"
#include "platform/scene/audio_source.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

class LoadingScene : public ::testing::Test {
 protected:
  LoadingScene() { w.engine().set_trace(&trace); }
  void load_loading(int seconds, const std::string& next) {
    w.add_scene("Load", R"({"objects": [{"name": "L", "components": [{"type": "loading", "Time_Next": )" +
                            std::to_string(seconds) + R"(, "NextScene": ")" + next + R"("}]}]})");
    w.add_scene("Next", R"({"objects": [{"name": "N"}]})");
    w.load("Load");
  }
  // The engine keeps a pointer to this recorder, so it is declared before the world and destroyed
  // after it.
  TraceRecorder trace;
  TestWorld w;
};

TEST_F(LoadingScene, PutsTimeAndMusicBackThenOpensItsSceneAfterItsTime) {
  // Set before the load because the time scale survives a scene change; the loading scene itself
  // has to bring it back to 1.
  w.engine().set_time_scale(0);
  w.prefs().set_int("bgm", 1);
  load_loading(2, "Next");
  w.run_frames(1);
  EXPECT_EQ(w.engine().time_scale(), 1);
  EXPECT_EQ(w.prefs().get_int("bgm", 7), 0);
  // With the first frame this is about 1.92 s, short of the 2 s; the next 0.2 s passes it.
  w.run_seconds(1.9);
  EXPECT_EQ(w.engine().scene_name(), "Load");
  w.run_seconds(0.2);
  EXPECT_EQ(w.engine().scene_name(), "Next");
}

TEST_F(LoadingScene, ZeroSecondsOpensInTheFirstFrameAndAsksOnce) {
  load_loading(0, "Next");
  w.run_frames(1);
  EXPECT_EQ(w.engine().scene_name(), "Next");
  // A scene that cannot be opened is asked for once: one error line however long it waits.
  load_loading(0, "Nowhere");
  w.run_frames(100);
  EXPECT_EQ(std::count(w.log().begin(), w.log().end(), "error: scene \"Nowhere\" does not exist"), 1);
  EXPECT_EQ(w.engine().scene_name(), "Load");
}

TEST(Music, FollowsThePreferenceZeroOrOneOnly) {
  struct Case {
    std::optional<int> stored;
    bool muted_before, muted_after;
  };
  // A missing key or 0 unmutes and 1 mutes. Other values, here 2 and -1, leave the flag as the
  // scene set it, which is why 2 is tried from both states.
  const Case cases[] = {{std::nullopt, true, false}, {0, true, false}, {1, false, true}, {2, true, true},
                        {2, false, false},           {-1, true, true}};
  for (const Case& c : cases) {
    // 99 only labels the case without a stored value in a failure message.
    SCOPED_TRACE(c.stored ? *c.stored : 99);
    TestWorld w;
    if (c.stored) w.prefs().set_int("bgm", *c.stored);
    w.add_scene("S", std::string(R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "loop": true, "mute": )") +
                         (c.muted_before ? "true" : "false") + R"(},
        {"type": "bgm", "thisaudio": "Music"}]}]})");
    w.load("S");
    w.run_frames(2);
    EXPECT_EQ(w.engine().find("Music")->get_component<AudioSource>()->mute, c.muted_after);
  }
}

}  // namespace
}  // namespace flick::testing
