// SetSkin_Script.h — dresses a character model in the equipped skin of the save record when it
// starts: each of its six parts gets the skin's material from the material holder. A stored skin
// out of range is dressed as the lobby shows it (skin_shown_for).
#pragma once

#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

class SetSkin_Script : public Component {
 public:
  std::vector<Ref<GameObject>> playerob;  // authored: the model's parts; 0 to 5 are dressed

  void setskin();

  static void describe(Describe<SetSkin_Script>& d);

 protected:
  // Reaches the save-data manager, so that a manager made now loads the record (its start-up
  // runs before every other) before this component's start-up reads it.
  void wake() override;
  void start() override;

 private:
  int char_num = 0;
};

// The skin a stored number is shown as, in the lobby and the match alike: 0 or less is skin 1, a
// number past `last` (the catalogue's MAX_INDEX_SKIN) is the last skin. A number past the last is
// one error line from `owner`; the record keeps its value.
int skin_shown_for(Component& owner, int stored, int last);

// Gives parts 0 to 5 of `parts` the holder's material for `skin`. False after an error line from
// `owner` when the holder is missing or has no material at that index.
bool dress_parts(Component& owner, const std::vector<Ref<GameObject>>& parts, int skin);

}  // namespace flick
