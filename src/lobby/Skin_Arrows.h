// Skin_Arrows.h — dims the lobby's browse arrows at the ends of the skins: "<" while skin 1 is
// shown, ">" while the last one (DataBaseScript.MAX_INDEX_SKIN) is, so the player sees there is
// nothing more that way. A dimmed arrow stays on the screen and may be pressed; the lobby's
// browsing does nothing there, as always.
//
// Dimming multiplies the alpha of the arrow's sprite and of the labels below it by DimAlpha; the
// authored alphas come back when the arrow has somewhere to go again.
#pragma once

#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

class Robby_Script;

class Skin_Arrows : public Component {
 public:
  Ref<Robby_Script> Lobby;  // authored: the lobby whose shown skin the arrows browse
  Ref<GameObject> Left;     // authored
  Ref<GameObject> Right;    // authored
  float DimAlpha = 0.35f;   // authored: the alpha of an arrow with nothing to browse to

  static void describe(Describe<Skin_Arrows>& d);

 protected:
  void late_update() override;

 private:
  struct Arrow {
    bool known = false;  // the authored alphas have been read
    bool dimmed = false;
    std::vector<float> alphas;  // the sprite's, then each label's below it, as authored
  };
  void show(const Ref<GameObject>& arrow, Arrow& state, bool dim);

  Arrow left_, right_;
};

}  // namespace flick
