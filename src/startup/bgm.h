// bgm.h — keeps a scene's music muted while the preference "bgm" holds 1 and playing while it
// holds 0, read every frame; any other value leaves the mute state as it is.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class AudioSource;

class bgm : public Component {
 public:
  Ref<AudioSource> thisaudio;  // authored: the scene's music

  static void describe(Describe<bgm>& d);

 protected:
  void update() override;
};

}  // namespace flick
