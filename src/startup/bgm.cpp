/*
 * Applies the stored switch to the music source each frame; unknown values return before the check
 * for a missing source.
 */
#include "startup/bgm.h"

#include "platform/scene/audio_source.h"

namespace flick {

void bgm::update() {
  int value = engine().prefs().get_int("bgm", 0);
  if (value != 0 && value != 1) return;
  if (!thisaudio) return report_error("thisaudio is not set");
  thisaudio->set_mute(value == 1);
}

void bgm::describe(Describe<bgm>& d) { d.field("thisaudio", &bgm::thisaudio); }

FLICK_COMPONENT(bgm)

}  // namespace flick
