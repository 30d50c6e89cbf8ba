/*
 * Adds up frame time from start() on and asks for the next scene once, with boolscene marking the
 * load as due.
 */
#include "startup/loading.h"

namespace flick {

void loading::start() {
  // Frame time follows the time scale, so a scale left at 0 would stop the timer.
  engine().set_time_scale(1);
  engine().prefs().set_int("bgm", 0);
  boolscene = true;
  streamtime = 0;
}

void loading::update() {
  streamtime += static_cast<float>(engine().delta_time());
  if (streamtime >= static_cast<float>(Time_Next) && boolscene) {
    engine().load_scene(NextScene);
    boolscene = false;
  }
}

void loading::describe(Describe<loading>& d) {
  d.field("Time_Next", &loading::Time_Next)
      .field("NextScene", &loading::NextScene)
      .internal("streamtime", &loading::streamtime)
      .internal("boolscene", &loading::boolscene);
}

FLICK_COMPONENT(loading)

}  // namespace flick
