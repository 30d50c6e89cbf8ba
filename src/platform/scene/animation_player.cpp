/*
 * Tracks which clip is playing and how far into it the player is, without posing anything itself.
 * An empty playing_ means nothing plays; play() and stop() set it and reset time_, and update()
 * moves time_ on by the frame's time multiplied by the clip's speed. Clips are looked up by name
 * on each use, while speeds_ runs parallel to clips by index.
 */
#include "platform/scene/animation_player.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace flick {

const char* FieldCodec<AnimationClip>::kind() { return "animation clip"; }

// Keys that are left out keep the values already in out. The first bad key ends the load, though
// keys before it have been stored.
void FieldCodec<AnimationClip>::load(AnimationClip& out, const Json& j, LoadContext& ctx) {
  if (!j.is_object())
    return ctx.fail("expected {\"name\": ..., \"length\": ..., \"loop\": ...}, got " + json_ops::describe(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "name" && v.is_string() && !v.get<std::string>().empty())
      out.name = v.get<std::string>();
    else if (k == "length" && v.is_number() && v.get<float>() >= 0)
      out.length = v.get<float>();
    else if (k == "loop" && v.is_boolean())
      out.loop = v.get<bool>();
    else
      return ctx.fail("clip key \"" + k + "\": unknown or not valid: " + json_ops::describe(v));
  }
  if (out.name.empty()) ctx.fail("every clip needs a \"name\"");
}

void FieldCodec<AnimationClip>::save(const AnimationClip& v, Json& j, const SaveContext& ctx) {
  j = Json::object();
  j["name"] = v.name;
  FieldCodec<float>::save(v.length, j["length"], ctx);
  j["loop"] = v.loop;
}

int AnimationPlayer::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

// Playing the clip that is already running restarts it from 0.
bool AnimationPlayer::play(std::string_view name) {
  if (index_of(name) < 0) {
    report_error("has no clip \"" + std::string(name) + "\"");
    return false;
  }
  playing_ = std::string(name);
  time_ = 0;
  engine().trace("clip", name);
  return true;
}

void AnimationPlayer::stop() {
  playing_.clear();
  time_ = 0;
}

void AnimationPlayer::set_speed(std::string_view name, float speed) {
  int i = index_of(name);
  if (i < 0) return report_error("has no clip \"" + std::string(name) + "\"");
  // Grows the list to match clips and keeps speeds set earlier. With three clips, setting the last
  // to 0.5 first gives 1, 1, 0.5.
  speeds_.resize(clips.size(), 1.0f);
  speeds_[i] = speed;
}

float AnimationPlayer::speed(std::string_view name) const {
  int i = index_of(name);
  if (i < 0) return 0;
  return static_cast<std::size_t>(i) < speeds_.size() ? speeds_[i] : 1.0f;
}

// A clip started by other code before this runs is left alone.
void AnimationPlayer::start() {
  if (!play_on_start.empty() && playing_.empty()) play(play_on_start);
}

void AnimationPlayer::update() {
  if (playing_.empty()) return;
  // play() accepts only names found in clips, so the index is valid as long as that clip stays in
  // the list.
  const AnimationClip& clip = clips[index_of(playing_)];
  time_ += static_cast<float>(engine().delta_time()) * speed(playing_);
  if (time_ < clip.length && time_ >= 0) return;
  // A looped clip of length 0 stops instead, as fmod by zero would give NaN.
  if (clip.loop && clip.length > 0) {
    // Keeps the overshoot: at length 0.8, a time of 0.9 becomes 0.1. With a negative speed, -0.1
    // becomes 0.7.
    time_ = std::fmod(time_, clip.length);
    if (time_ < 0) time_ += clip.length;
  } else {
    stop();  // a clip that is not looped ends at its last pose
  }
}

void AnimationPlayer::describe(Describe<AnimationPlayer>& d) {
  d.field("clips", &AnimationPlayer::clips)
      .field("play_on_start", &AnimationPlayer::play_on_start)
      .internal("playing", &AnimationPlayer::playing_)
      .internal("time", &AnimationPlayer::time_)
      .internal("speeds", &AnimationPlayer::speeds_);
}

FLICK_COMPONENT(AnimationPlayer)

}  // namespace flick
