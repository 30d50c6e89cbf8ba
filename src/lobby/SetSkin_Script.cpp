/*
 * Turns a stored skin number into one that can be shown, and puts its material on a character's
 * parts. The component reads the record at start, works out the last valid skin, limits the number
 * with skin_shown_for and passes the result to dress_parts. Both free functions take the calling
 * component, so error lines come from whichever one asked.
 */
#include "lobby/SetSkin_Script.h"

#include <algorithm>
#include <string>

#include "lobby/DataBaseScript.h"
#include "match/ItemManager.h"
#include "persistence/DataManager.h"
#include "persistence/Singleton.h"
#include "platform/render/mesh_renderer.h"

namespace flick {

int skin_shown_for(Component& owner, int stored, int last) {
  if (stored <= 0) return 1;
  if (stored <= last) return stored;
  // Keeps the result at 1 or more even if `last` is 0 or negative: stored 5 with last 0 gives 1.
  const int shown = std::max(1, last);
  owner.report_error("the equipped skin " + std::to_string(stored) + " is past MAX_INDEX_SKIN " + std::to_string(last) +
                     ": skin " + std::to_string(shown) + " is shown");
  return shown;
}

bool dress_parts(Component& owner, const std::vector<Ref<GameObject>>& parts, int skin) {
  ItemManager* items = ItemManager::instance.get();
  if (!items) {
    owner.report_error("ItemManager.instance is not set: the character is not dressed");
    return false;
  }
  // Checked for a negative value before the cast, which would turn -1 into a huge index.
  if (skin < 0 || static_cast<std::size_t>(skin) >= items->playermat.size()) {
    owner.report_error("ItemManager.playermat has no material " + std::to_string(skin) + " (" +
                       std::to_string(items->playermat.size()) + " materials): the character is not dressed");
    return false;
  }
  const MaterialRef& material = items->playermat[static_cast<std::size_t>(skin)];
  for (std::size_t i = 0; i < 6; ++i) {
    if (i >= parts.size() || !parts[i]) {
      owner.report_error("playerob[" + std::to_string(i) + "] is not set");
      // A missing part is reported and passed over, so the others are still dressed and the result
      // is still true.
      continue;
    }
    if (auto* mesh = parts[i]->get_component<MeshRenderer>())
      mesh->set_material(material);
    else
      owner.report_error("playerob[" + std::to_string(i) + "] has no MeshRenderer");
  }
  return true;
}

void SetSkin_Script::wake() { Singleton<DataManager>::Instance(); }

void SetSkin_Script::start() {
  DataManager* data = Singleton<DataManager>::Instance();
  if (!data) return report_error("no save-data manager: the equipped skin is not shown");
  // The lobby's catalogue is gone in the match; its last skin is the holder's last material
  // (skins 1 to MAX_INDEX_SKIN, material 0 unused), so the kicker wears what the lobby showed.
  int last = data->gameData.Equiped_Skin;
  if (DataBaseScript* catalogue = DataBaseScript::instance.get())
    last = catalogue->MAX_INDEX_SKIN;
  else if (ItemManager* items = ItemManager::instance.get(); items && !items->playermat.empty())
    last = static_cast<int>(items->playermat.size()) - 1;
  char_num = skin_shown_for(*this, data->gameData.Equiped_Skin, last);
  setskin();
}

void SetSkin_Script::setskin() { dress_parts(*this, playerob, char_num); }

void SetSkin_Script::describe(Describe<SetSkin_Script>& d) {
  d.field("playerob", &SetSkin_Script::playerob).internal("char_num", &SetSkin_Script::char_num);
}

FLICK_COMPONENT(SetSkin_Script)

}  // namespace flick
