// ItemManager.h — holds the character skins' materials, indexed by skin number, for the lobby's
// skin display. It does nothing else.
#pragma once

#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

class ItemManager : public Component {
 public:
  // The holder that woke last; replaced, never cleared.
  static inline Ref<ItemManager> instance;

  std::vector<MaterialRef> playermat;    // authored: by skin number
  std::vector<Ref<GameObject>> OB_DUST;  // authored; not read
  TemplateRef FX_HIT;                    // authored; not read

  static void describe(Describe<ItemManager>& d);

 protected:
  void wake() override { instance = this; }
};

}  // namespace flick
