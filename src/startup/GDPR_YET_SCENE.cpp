/*
 * Chooses the scene after a start-up button from the stored consent flag, read afresh on each
 * call.
 */
#include "startup/GDPR_YET_SCENE.h"

namespace flick {

void GDPR_YET_SCENE::toscene_go() {
  // A flag that was never stored reads as 0, so NextScne opens.
  engine().load_scene(engine().prefs().get_int("GDPR_COUNTY_AGREE", 0) != 0 ? NextScne_Agreed : NextScne);
}

void GDPR_YET_SCENE::describe(Describe<GDPR_YET_SCENE>& d) {
  d.field("NextScne", &GDPR_YET_SCENE::NextScne)
      .field("NextScne_Agreed", &GDPR_YET_SCENE::NextScne_Agreed)
      .static_field("instance", &GDPR_YET_SCENE::instance)
      .message("toscene_go", &GDPR_YET_SCENE::toscene_go);
}

FLICK_COMPONENT(GDPR_YET_SCENE)

}  // namespace flick
