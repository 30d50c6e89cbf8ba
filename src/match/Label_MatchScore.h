// Label_MatchScore.h — keeps the text of the label on its object at the match score (Game's
// goal_int), or with `Best`, at the stored best score (the save record's MAX_SCORE), as the
// plain decimal number. The pause panel shows the score with it, the game-over panel the best;
// both update every frame after the match's own update, so the best is the new one in the frame
// the match ends.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Label_MatchScore : public Component {
 public:
  bool Best = false;  // authored: the stored best instead of the match score

  static void describe(Describe<Label_MatchScore>& d) { d.field("Best", &Label_MatchScore::Best); }

 protected:
  void late_update() override;
};

}  // namespace flick
