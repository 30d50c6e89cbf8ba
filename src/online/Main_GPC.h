// Main_GPC.h — the play-services marker of the start-up scene; its start-up does nothing.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Main_GPC : public Component {
 public:
  static void describe(Describe<Main_GPC>&) {}
};

}  // namespace flick
