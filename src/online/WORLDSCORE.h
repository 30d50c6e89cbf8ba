// WORLDSCORE.h — a world-score holder whose start-up and operation do nothing.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class WORLDSCORE : public Component {
 public:
  void worldscore() {}

  static void describe(Describe<WORLDSCORE>& d) { d.message("worldscore", &WORLDSCORE::worldscore); }
};

}  // namespace flick
