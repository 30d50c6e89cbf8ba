// The faders and the timed scene changes in small scenes: when the fade ends and the next scene
// opens, the un-clamped alpha, holds, and the faults that must not stop start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/ui_sprite.h"
#include "startup/NextScene_Alpha.h"
#include "startup/NextScene_Alpha_Main.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// The tests match this against whole log lines, so it must equal the fader's own message to the
// last character.
constexpr const char* kFadeOutEnd = "페이드아웃 끝.";
constexpr const char* kFadeInEnd = "페이드인 끝.";

// The single TestWorld is shared by all passes of a loop inside a test, so log, preferences and
// time scale carry over from one pass to the next unless the test resets them.
class Fader : public ::testing::Test {
 protected:
  // A scene with one fader on a sprite (the sprite's colour is a dark blue, half transparent).
  void open(const std::string& fader_fields, bool with_sprite = true, const char* type = "NextScene_Alpha_Main") {
    // The trailing comma belongs to this piece, so that leaving the sprite out still gives valid
    // JSON with the fader as the only component.
    std::string sprite = with_sprite ? R"({"type": "UISprite", "color": [0.1, 0.2, 0.4, 0.5]},)" : "";
    // Only NextScene_Alpha_Main is given its sprite by name; NextScene_Alpha looks for a UISprite
    // on its own object.
    std::string ref = std::string(type) == "NextScene_Alpha_Main" && with_sprite ? R"("ThisSprite": "Cover", )" : "";
    w.add_scene("Fade", R"({"objects": [{"name": "Cover", "components": [)" + sprite + R"({"type": ")" + type +
                            R"(", )" + ref + fader_fields + "}]}]}");
    // Every scene a fader may open has to exist, or the change would end in an error line and the
    // scene would stay "Fade".
    for (const char* s : {"Consent", "Agreed", "Next"}) w.add_scene(s, R"({"objects": []})");
    w.load("Fade");
  }
  UISprite* sprite() { return w.engine().find("Cover")->get_component<UISprite>(); }
  template <class T>
  T* fader() {
    return w.engine().find("Cover")->get_component<T>();
  }
  int count(const std::string& line) { return static_cast<int>(std::count(w.log().begin(), w.log().end(), line)); }
  // Runs frames until the scene changes (at most `limit`); returns how many ran.
  int frames_until_scene_changes(int limit) {
    // The count starts at 1, so a change in the first frame gives 1. Callers that need only "it
    // happened" test for more than 0, which the -1 of a timeout fails.
    for (int n = 1; n <= limit; ++n) {
      w.run_frames(1);
      if (w.engine().scene_name() != "Fade") return n;
    }
    return -1;
  }
  TestWorld w;
};

// The default fade is bracketed from both sides: at 2.45 s it is still running, at 2.51 s it has
// ended. Neither time is set in the scene, so a changed default fails here.
TEST_F(Fader, DefaultsFadeTwoAndAHalfSecondsHoldOneAndAHalfThenChooseByConsent) {
  for (int agreed : {0, 1}) {
    SCOPED_TRACE(agreed);
    w.prefs().set_int("GDPR_COUNTY_AGREE", agreed);
    open(R"("NextScne": "Consent", "NextScne_Agreed": "Agreed")");
    w.run_seconds(2.45);
    EXPECT_EQ(count(kFadeOutEnd), 0);
    EXPECT_GT(sprite()->color().a, 0);
    EXPECT_FLOAT_EQ(sprite()->color().b, 0.4f) << "the colour is kept, only its alpha changes";
    w.run_seconds(0.06);
    EXPECT_EQ(count(kFadeOutEnd), 1);
    // The finished fader turns itself into R3, the holding type, which is why the end line is
    // logged once and the alpha stays put.
    EXPECT_EQ(fader<NextScene_Alpha_Main>()->ThisType, NextScene_Alpha_Main::TYPE::R3);
    // The hold: 1.5 s with the sprite at its last alpha.
    float last = sprite()->color().a;
    EXPECT_LE(last, 0);
    int frames = frames_until_scene_changes(200);
    // Two frames of tolerance cover the part of the hold already spent within the 2.51 s and the
    // frame in which the change takes effect.
    EXPECT_NEAR(frames / 60.0, 1.5, 2.0 / 60);
    EXPECT_EQ(w.engine().scene_name(), agreed ? "Agreed" : "Consent");
    EXPECT_EQ(count(kFadeOutEnd), 1);
    // The next pass expects no end line at first, so this pass's line must go.
    w.log().clear();
    w.engine().load_scene_now("Next", nullptr);
  }
}

TEST_F(Fader, AlphaIsNotClampedOnTheLastFadingFrame) {
  // 0.1 s at 60 frames a second: six frames of 1/6 each leave the alpha just below 0.
  open(R"("TransTime": 0.1, "WaitTime": 5, "ThisType": "FadeOut")");
  // Six frames end the fade and the ten below are about 0.17 s, far inside the 5 s hold, so the
  // fader and its sprite still exist when they are read.
  w.run_frames(6);
  ASSERT_EQ(count(kFadeOutEnd), 1);
  float alpha = fader<NextScene_Alpha_Main>()->AlphaFloat;
  EXPECT_LT(alpha, 0);
  // Only rounding may carry the alpha below 0. One step too many would leave about -0.17 and fail.
  EXPECT_GT(alpha, -0.01);
  // Exact equality is meant: sprite, AlphaFloat and ThisColor must hold the same float, with no
  // clamping on the way.
  EXPECT_EQ(sprite()->color().a, alpha);
  EXPECT_EQ(fader<NextScene_Alpha_Main>()->ThisColor.a, alpha);
  w.run_frames(10);
  EXPECT_EQ(sprite()->color().a, alpha) << "a finished fade keeps its last alpha";
}

// With WaitTime 0, a type that counted its hold would leave almost at once, so ten seconds in the
// same scene show that R3 and R4 never start one. The sprite's own alpha is 0.5, so reading 0
// proves that the fader wrote it.
TEST_F(Fader, AHoldingFaderNeverFadesNorLeavesAndDrawsAlphaZero) {
  for (const char* type : {"R3", "R4"}) {
    SCOPED_TRACE(type);
    open(std::string(R"("TransTime": 0.5, "WaitTime": 0, "ThisType": ")") + type + "\"");
    w.run_seconds(10);
    EXPECT_EQ(w.engine().scene_name(), "Fade");
    EXPECT_EQ(sprite()->color().a, 0);
    EXPECT_TRUE(w.log().empty());
    w.engine().load_scene_now("Next", nullptr);
  }
}

TEST_F(Fader, FadeThatCannotRunIsOverInItsFirstFrameEvenWhenPaused) {
  const float lengths[] = {0, -1, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (float length : lengths) {
    for (bool rising : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (rising ? " FadeIn" : " FadeOut"));
      w.log().clear();
      open(rising ? R"("ThisType": "FadeIn", "WaitTime": 0, "NextScne": "Next")"
                  : R"("ThisType": "FadeOut", "WaitTime": 0, "NextScne": "Next")");
      // JSON has no NaN or infinity, so the length is set on the loaded component, before its
      // first frame reads it.
      fader<NextScene_Alpha_Main>()->TransTime = length;
      w.engine().set_time_scale(0);
      w.run_frames(1);
      EXPECT_EQ(count(rising ? kFadeInEnd : kFadeOutEnd), 1);
      // No step is taken here, so the alpha is exactly the end value, unlike a normal fade that
      // overshoots by rounding.
      EXPECT_EQ(fader<NextScene_Alpha_Main>()->AlphaFloat, rising ? 1 : 0);
      EXPECT_GT(frames_until_scene_changes(5), 0) << "start-up goes on at time scale 0";
      // The time scale belongs to the engine and outlives the scene, so it is put back for the
      // next pass.
      w.engine().set_time_scale(1);
    }
  }
}

// The 0.1 s fade takes six frames, which leaves six of the twelve for the change. Falling back to
// the default hold of 1.5 s would need about 96 and fail.
TEST_F(Fader, HoldThatCannotBeWaitedOutIsNoHold) {
  for (float hold : {-3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(hold);
    open(R"("TransTime": 0.1, "NextScne": "Next")");
    fader<NextScene_Alpha_Main>()->WaitTime = hold;
    EXPECT_GT(frames_until_scene_changes(12), 0);
  }
}

// The fade still takes its time without a sprite: 0.2 s and a 0.1 s hold make about 18 frames. A
// count of one shows that the error is not repeated each frame.
TEST_F(Fader, MissingSpriteIsOneErrorAndTheHandOverStillHappens) {
  open(R"("TransTime": 0.2, "WaitTime": 0.1, "NextScne": "Consent")", /*with_sprite=*/false);
  int frames = frames_until_scene_changes(60);
  EXPECT_NEAR(frames / 60.0, 0.3, 2.0 / 60);
  EXPECT_EQ(w.engine().scene_name(), "Consent");
  EXPECT_EQ(count("error: \"Cover\" (NextScene_Alpha_Main): ThisSprite is not set: nothing is faded, the next scene "
                  "still opens"),
            1);
  EXPECT_EQ(count(kFadeOutEnd), 1);

  // The log is not cleared in between; the two errors stay apart because each names its component
  // type.
  open(R"("TransTime": 0.2, "WaitTime": 0.1, "NextScne": "Next", "ThisType": "FadeOut")", false, "NextScene_Alpha");
  EXPECT_GT(frames_until_scene_changes(60), 0);
  EXPECT_EQ(w.engine().scene_name(), "Next");
  EXPECT_EQ(count("error: \"Cover\" (NextScene_Alpha): no UISprite on this object: nothing is faded, the next scene "
                  "still opens"),
            1);
}

TEST_F(Fader, SingleSceneFadeInOpensInTheFrameItsAlphaReachesOne) {
  // A fade-in of this type does not hold: if the 30 s wait applied, the loop would stop at its 100
  // frames with "Fade" still open.
  open(R"("TransTime": 0.5, "WaitTime": 30, "NextScne": "Next", "ThisType": "FadeIn")", true, "NextScene_Alpha");
  // Frame by frame: the alpha climbs by 1/30; the frame that reaches 1 logs and asks for the scene,
  // which replaces this one at the end of that same frame.
  float alpha = 0;
  int frames = 0;
  while (w.engine().scene_name() == "Fade" && frames < 100) {
    // The alpha is read before the frame runs, because that frame may replace the scene and
    // destroy the fader.
    alpha = fader<NextScene_Alpha>()->AlphaFloat;
    w.run_frames(1);
    ++frames;
  }
  EXPECT_EQ(w.engine().scene_name(), "Next");
  EXPECT_LT(alpha, 1.0f) << "the frame before had not reached 1";
  // One more step of (1/60) / 0.5 = 1/30 must reach 1; the 1e-4 allows for rounding summed over
  // some 30 steps.
  EXPECT_GE(alpha + static_cast<float>(1.0 / 60) / 0.5f, 1.0f - 1e-4f) << "the scene went in the frame that did";
  EXPECT_NEAR(frames, 30, 1);
  EXPECT_EQ(count(kFadeInEnd), 1);
}

TEST_F(Fader, SingleSceneFadeOutHoldsThenOpensItsSceneWhateverTheConsent) {
  // Consent is given on purpose: this type has to open NextScne all the same, after 0.5 s of fade
  // and 1 s of hold.
  w.prefs().set_int("GDPR_COUNTY_AGREE", 1);
  open(R"("TransTime": 0.5, "WaitTime": 1, "NextScne": "Next", "ThisType": "FadeOut")", true, "NextScene_Alpha");
  int frames = frames_until_scene_changes(200);
  EXPECT_NEAR(frames / 60.0, 1.5, 2.0 / 60);
  EXPECT_EQ(w.engine().scene_name(), "Next");
}

TEST(TimedSceneChange, MainScirptLetsTheMusicPlayThenOpensItsSceneAfterItsTime) {
  TestWorld w;
  w.prefs().set_int("bgm", 1);
  w.add_scene("Logo", R"({"objects": [{"name": "M", "components": [{"type": "Main_Scirpt", "Next_Scene": "Next"}]}]})");
  w.add_scene("Next", R"({"objects": []})");
  w.load("Logo");
  w.run_frames(1);
  // The fallback 7 tells a stored 0 from a key that is missing.
  EXPECT_EQ(w.prefs().get_int("bgm", 7), 0);
  // One frame and 1.95 s make about 1.97 s, just short of the default 2 s; the next 0.1 s passes
  // it.
  w.run_seconds(1.95);
  EXPECT_EQ(w.engine().scene_name(), "Logo");
  w.run_seconds(0.1);
  EXPECT_EQ(w.engine().scene_name(), "Next");
  // With the defaults it goes to the lobby, which this build does not have: one error line.
  w.add_scene("Default", R"({"objects": [{"name": "M", "components": [{"type": "Main_Scirpt"}]}]})");
  w.load("Default");
  w.run_seconds(3);
  EXPECT_TRUE(w.logged("error: scene \"Robby\" does not exist"));
}

TEST(ConsentChoiceButton, OpensTheAgreedSceneOnceConsentIsDone) {
  // Any value other than 0 counts as consent done, so -1 must lead to "Agreed" too.
  for (int agreed : {0, 1, -1}) {
    SCOPED_TRACE(agreed);
    TestWorld w;
    w.prefs().set_int("GDPR_COUNTY_AGREE", agreed);
    w.add_scene("S", R"({"objects": [{"name": "B", "components": [
        {"type": "GDPR_YET_SCENE", "NextScne": "Consent", "NextScne_Agreed": "Agreed"}]}]})");
    w.add_scene("Consent", R"({"objects": []})");
    w.add_scene("Agreed", R"({"objects": []})");
    w.load("S");
    w.run_frames(1);
    w.engine().find("B")->send_message("toscene_go");
    // The message only asks for the scene; the change is seen after the next frame.
    w.run_frames(1);
    EXPECT_EQ(w.engine().scene_name(), agreed != 0 ? "Agreed" : "Consent");
  }
}

}  // namespace
}  // namespace flick::testing
