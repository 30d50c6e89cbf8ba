// Single_Dondes.h — keeps its scene object (with its children) alive across scene loads. Each
// object that carries it survives on its own; no copy is looked for or removed.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Single_Dondes : public Component {
 public:
  static void describe(Describe<Single_Dondes>&) {}

 protected:
  void start() override { game_object().mark_survive_scene_loads(); }
};

}  // namespace flick
