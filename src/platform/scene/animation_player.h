// animation_player.h — plays named clips on a scene object: one clip at a time, each with its own
// speed. The clip list is authored with each clip's length; the player keeps the playing clip
// and its time, so headless runs, snapshots and the renderer all see the same pose. Starting a
// clip is traced as "clip NAME".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

struct AnimationClip {
  std::string name;
  float length = 1;   // seconds at speed 1
  bool loop = false;  // starts again at its end; otherwise it stops there
  bool operator==(const AnimationClip&) const = default;
};

// Authored as {"name": "shot", "length": 0.8, "loop": false}.
template <>
struct FieldCodec<AnimationClip> {
  static const char* kind();
  static void load(AnimationClip& out, const Json& j, LoadContext& ctx);
  static void save(const AnimationClip& value, Json& j, const SaveContext&);
};

class AnimationPlayer : public Component {
 public:
  std::vector<AnimationClip> clips;  // authored
  std::string play_on_start;         // authored: a clip started before the first frame, or ""

  // Plays the clip from its start and stops every other clip. An unknown name is an error line
  // and nothing changes. Returns whether it plays.
  bool play(std::string_view name);
  // Stops every clip.
  void stop();
  // The speed the clip plays at, now and in later plays (1 until set).
  void set_speed(std::string_view name, float speed);
  float speed(std::string_view name) const;
  bool has_clip(std::string_view name) const { return index_of(name) >= 0; }
  bool is_playing(std::string_view name) const { return !playing_.empty() && playing_ == name; }
  // The playing clip's name, "" when none.
  const std::string& playing() const { return playing_; }
  // Seconds into the playing clip.
  float clip_time() const { return time_; }

  static void describe(Describe<AnimationPlayer>& d);

 protected:
  void start() override;
  void update() override;

 private:
  int index_of(std::string_view name) const;
  std::vector<float> speeds_;  // by clip index
  std::string playing_;
  float time_ = 0;
};

}  // namespace flick
