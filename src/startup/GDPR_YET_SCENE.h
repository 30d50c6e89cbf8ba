// GDPR_YET_SCENE.h — a button's way on from a start-up screen: toscene_go opens NextScne_Agreed
// once the consent step is done ("GDPR_COUNTY_AGREE" non-zero), NextScne while it is not.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class GDPR_YET_SCENE : public Component {
 public:
  static inline Ref<GDPR_YET_SCENE> instance;  // the one that woke last

  std::string NextScne;
  std::string NextScne_Agreed;

  void toscene_go();

  static void describe(Describe<GDPR_YET_SCENE>& d);

 protected:
  void wake() override { instance = this; }
};

}  // namespace flick
