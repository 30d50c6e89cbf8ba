/*
 * Reads the number afresh every frame and rewrites the label's text from it, keeping no copy; an
 * object without a UILabel is skipped silently.
 */
#include "match/Label_MatchScore.h"

#include <string>

#include "match/Game.h"
#include "persistence/DataManager.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Label_MatchScore::late_update() {
  auto* label = game_object().get_component<UILabel>();
  if (!label) return;
  int value = Best ? Singleton<DataManager>::Instance()->gameData.MAX_SCORE : Game::goal_int;
  label->set_text(std::to_string(value));
}

FLICK_COMPONENT(Label_MatchScore)

}  // namespace flick
