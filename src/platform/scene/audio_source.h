// audio_source.h — plays an audio clip from a scene object: once or looped, with a mute switch
// that silences it without stopping it (music keeps its place while muted). The audio backend
// mixes what the sources say; headless runs keep the same state, visible in the snapshot.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class AudioSource : public Component {
 public:
  AudioClipRef clip;          // authored
  bool loop = false;          // authored
  bool mute = false;          // authored: the starting state
  float volume = 1;           // authored: 0 to 1
  bool play_on_awake = true;  // authored: starts when it wakes

  void play();
  void stop();
  bool is_playing() const { return playing_; }
  void set_mute(bool on) { mute = on; }
  // Seconds since the clip started, counting unscaled time (pausing the match keeps music going).
  double played_seconds() const { return playing_ ? engine().unscaled_time() - started_at_ : 0; }

  static void describe(Describe<AudioSource>& d);

 protected:
  void wake() override;

 private:
  bool playing_ = false;
  double started_at_ = 0;
};

}  // namespace flick
