/*
 * Steps an animation player through equal frames and checks looping, speed, ending and the error
 * for an unknown clip.
 */
#include "platform/scene/animation_player.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace flick::testing {
namespace {

TEST(AnimationPlayer, PlaysOneClipAtATimeAndEndsOrLoopsIt) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [{"name": "P", "components": [{"type": "AnimationPlayer",
      "clips": [{"name": "run", "length": 0.5, "loop": true}, {"name": "kick", "length": 0.25}]}]}]})");
  w.load("S");
  auto* p = w.engine().find("P")->get_component<AnimationPlayer>();
  EXPECT_TRUE(p->play("run"));
  // Twelve frames of 1/16 s make 0.75 s; less one full loop of 0.5 s, the clip stands at 0.25 s.
  for (int i = 0; i < 12; ++i) w.engine().run_frame(62'500);  // 0.75 s
  EXPECT_TRUE(p->is_playing("run"));
  EXPECT_FLOAT_EQ(p->clip_time(), 0.25f) << "a looped clip starts again";
  p->set_speed("kick", 0.5f);
  EXPECT_TRUE(p->play("kick"));
  EXPECT_FALSE(p->is_playing("run"));
  // At half speed seven frames cover 7 × 0.03125 = 0.21875 s of the clip; the eighth reaches 0.25
  // s, and reaching the length ends it.
  for (int i = 0; i < 7; ++i) w.engine().run_frame(62'500);
  EXPECT_TRUE(p->is_playing("kick")) << "half speed: 0.25 s of clip take 0.5 s";
  w.engine().run_frame(62'500);
  EXPECT_EQ(p->playing(), "") << "a clip that does not loop ends";
  EXPECT_FALSE(p->play("dance"));
  EXPECT_TRUE(w.logged("error: \"P\" (AnimationPlayer): has no clip \"dance\""));
}

}  // namespace
}  // namespace flick::testing
