/*
 * Takes the clip's name, sets that clip's speed and then plays it by name; without an
 * AnimationPlayer it reports an error and plays nothing.
 */
#include "match/UI_MOVE.h"

#include "platform/scene/animation_player.h"

namespace flick {

void UI_MOVE::became_active() {
  // Overwrites the field itself, so later activations already find 1.
  if (Animation_Speed == 0) Animation_Speed = 1;
  Animation_Name = Animation_Move.name;
  auto* player = game_object().get_component<AnimationPlayer>();
  if (!player) return report_error("the object has no AnimationPlayer to play \"" + Animation_Name + "\"");
  player->set_speed(Animation_Name, Animation_Speed);
  player->play(Animation_Name);  // stops every other clip of the player
}

void UI_MOVE::describe(Describe<UI_MOVE>& d) {
  d.field("Animation_Move", &UI_MOVE::Animation_Move)
      .field("Animation_Speed", &UI_MOVE::Animation_Speed)
      .internal("Animation_Name", &UI_MOVE::Animation_Name);
}

FLICK_COMPONENT(UI_MOVE)

}  // namespace flick
