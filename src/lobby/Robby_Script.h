// Robby_Script.h — the lobby: shows the character in the browsed skin with a counter ("7/23"),
// the best score with the player's rank once the online service has sent it, and the exit panel
// that the back key asks for; its buttons browse skins without wrapping, start a match (storing
// the browsed skin as the equipped one first), open the leaderboard, stay, or quit.
//
// States (robby_state): 0 normal panel, 1 exit panel. The best score and the skin are read from
// the save record once, at start-up.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

class UILabel;

class Robby_Script : public Component {
 public:
  std::vector<Ref<GameObject>> playerob;  // authored: the character's parts; 0 to 5 are dressed
  std::vector<MaterialRef> playermat;     // authored; not read (the materials come from ItemManager)
  Ref<UILabel> scorelabel;                // authored: best score and rank
  Ref<UILabel> Label_Skin;                // authored: the skin counter
  Ref<GameObject> UI_NORMAL;              // authored: the normal panel
  Ref<GameObject> UI_EXIT;                // authored: the exit confirmation panel

  void setui();
  void SetUI_Stream();
  void setskin();
  void btn_right();
  void btn_left();
  void togame();
  void torank();
  void toresume();
  void toexit();

  int shown_skin() const { return char_num; }
  int state() const { return robby_state; }

  static void describe(Describe<Robby_Script>& d);

 protected:
  // Reaches the save-data manager, so that a manager made now loads the record (its start-up
  // runs before every other) before this component's start-up reads it.
  void wake() override;
  void start() override;
  void update() override;

 private:
  int char_num = 0;
  int robby_state = 0;
  int Max_Score = 0;
  std::string string_back;
  bool reported_no_social_ = false;
};

}  // namespace flick
