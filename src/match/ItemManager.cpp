/*
 * Registers the skin holder's fields and its shared instance with the engine under their own
 * names.
 */
#include "match/ItemManager.h"

namespace flick {

void ItemManager::describe(Describe<ItemManager>& d) {
  d.field("playermat", &ItemManager::playermat)
      .field("OB_DUST", &ItemManager::OB_DUST)
      .field("FX_HIT", &ItemManager::FX_HIT)
      .static_field("instance", &ItemManager::instance);
}

FLICK_COMPONENT(ItemManager)

}  // namespace flick
