// audio_source.h — plays an audio clip from a scene object: once or looped, with a mute switch
// that silences it without stopping it (music keeps its place while muted). The audio backend
// mixes what the sources say; headless runs keep the same state, visible in the snapshot.
//
// Every start is traced "sound CLIP" (the clip's asset name). The player's two sound switches,
// music and effects, are preferences ("music_off", "effects_off": 1 turns that kind off, absent
// or 0 leaves it on): a source of a kind that is off does not start at all, so nothing is traced
// for it; turning the kind off stops its sources, and turning music on again starts the looped
// music that was kept from playing.
#pragma once

#include <string_view>

#include "platform/runtime/runtime.h"

namespace flick {

// Which of the player's sound switches governs a source.
enum class AudioKind { kEffect = 0, kMusic = 1 };

inline constexpr std::string_view kMusicOffPref = "music_off";
inline constexpr std::string_view kEffectsOffPref = "effects_off";

class AudioSource : public Component {
 public:
  AudioClipRef clip;                    // authored
  bool loop = false;                    // authored
  bool mute = false;                    // authored: the starting state
  float volume = 1;                     // authored: 0 to 1
  bool play_on_awake = true;            // authored: starts when it wakes
  AudioKind kind = AudioKind::kEffect;  // authored: the switch that governs it

  void play();
  void stop();
  bool is_playing() const { return playing_; }
  void set_mute(bool on) { mute = on; }
  // Seconds since the clip started, counting unscaled time (pausing the match keeps music going).
  double played_seconds() const { return playing_ ? engine().unscaled_time() - started_at_ : 0; }

  // Whether the player has this kind of sound on (the preference store's switch).
  static bool kind_on(const Engine& engine, AudioKind kind);
  // Stores the switch and applies it at once to every source of that kind.
  static void set_kind_on(Engine& engine, AudioKind kind, bool on);

  static void describe(Describe<AudioSource>& d);

 protected:
  void wake() override;

 private:
  bool playing_ = false;
  bool held_ = false;  // a looped start kept back by the switch: it starts when the kind is on again
  double started_at_ = 0;
};

}  // namespace flick

FLICK_ENUM_NAMES(flick::AudioKind, {"Effect", 0}, {"Music", 1})
