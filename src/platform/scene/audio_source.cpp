/*
 * Starts and stops sources under two stored switches, one for music and one for effects. Each
 * start goes through play, which consults the switch and, when it is off, only marks a looped
 * source as held. Changing a switch walks every scene object to stop the playing sources or start
 * the held ones.
 */
#include "platform/scene/audio_source.h"

#include <functional>

#include "platform/runtime/prefs.h"

namespace flick {

namespace {

std::string_view switch_key(AudioKind kind) { return kind == AudioKind::kMusic ? kMusicOffPref : kEffectsOffPref; }

void for_each_source(GameObject& object, const std::function<void(AudioSource&)>& fn) {
  for (AudioSource* s : object.get_components<AudioSource>())
    if (s->alive()) fn(*s);
  for (GameObject* child : object.children()) for_each_source(*child, fn);
}

}  // namespace

bool AudioSource::kind_on(const Engine& engine, AudioKind kind) {
  // Only the value 1 means off; an absent entry, 0 or 2 all leave the kind on.
  return engine.prefs().get_int(switch_key(kind), 0) != 1;
}

void AudioSource::set_kind_on(Engine& engine, AudioKind kind, bool on) {
  // Stored before the walk because play reads the switch again and would otherwise just hold the
  // source once more.
  engine.prefs().set_int(switch_key(kind), on ? 0 : 1);
  for (GameObject* root : std::vector<GameObject*>(engine.roots())) {
    for_each_source(*root, [&](AudioSource& s) {
      if (s.kind != kind) return;
      if (!on && s.playing_) {
        s.held_ = s.loop;  // looped music comes back when the switch does; a finished effect does not
        s.stop();
      } else if (on && s.held_) {
        s.play();
      }
    });
  }
}

void AudioSource::wake() {
  if (play_on_awake && clip) play();
}

void AudioSource::play() {
  if (!clip) return report_error("has no clip to play");
  if (!kind_on(engine(), kind)) {
    held_ = loop;
    return;
  }
  held_ = false;
  playing_ = true;
  started_at_ = engine().unscaled_time();
  engine().trace("sound", clip.name);
}

void AudioSource::stop() { playing_ = false; }

void AudioSource::describe(Describe<AudioSource>& d) {
  d.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("volume", &AudioSource::volume)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("kind", &AudioSource::kind)
      .internal("playing", &AudioSource::playing_);
}

FLICK_COMPONENT(AudioSource)

}  // namespace flick
