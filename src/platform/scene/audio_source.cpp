/*
 * Records whether a source plays and when it started, from which its position is worked out.
 * Without a clip, play() reports an error and changes nothing; calling it while playing restarts
 * the count.
 */
#include "platform/scene/audio_source.h"

namespace flick {

void AudioSource::wake() {
  if (play_on_awake && clip) play();
}

void AudioSource::play() {
  if (!clip) return report_error("has no clip to play");
  playing_ = true;
  started_at_ = engine().unscaled_time();
}

void AudioSource::stop() { playing_ = false; }

void AudioSource::describe(Describe<AudioSource>& d) {
  d.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("volume", &AudioSource::volume)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .internal("playing", &AudioSource::playing_);
}

FLICK_COMPONENT(AudioSource)

}  // namespace flick
