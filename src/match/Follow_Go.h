// Follow_Go.h — the camera's target holder: at every physics step it moves to the ball in play
// (OB_FOLLOW) and keeps its own rotation, so the camera behind it keeps a fixed heading however
// the ball spins. After the ball is gone it stays where the ball last was.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Follow_Go : public Component {
 public:
  Ref<GameObject> OB_FOLLOW;  // authored, then set by the match for every ball

  void SetOB(GameObject* OB_SET_) { OB_FOLLOW = OB_SET_; }

  static void describe(Describe<Follow_Go>& d) {
    d.field("OB_FOLLOW", &Follow_Go::OB_FOLLOW).message("SetOB", &Follow_Go::SetOB);
  }

 protected:
  void fixed_step() override {
    if (GameObject* ball = OB_FOLLOW.get()) game_object().set_position(ball->position());
  }
};

}  // namespace flick
