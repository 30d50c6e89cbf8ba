// Label_MatchResult.h — the game-over panel's result line, "Goals 2 / 3": the language row CSVNUM
// (in the current language's font) with "{0}" replaced by the match score (Game's goal_int) and
// "{1}" by the balls of the match (Game's remain_ball_int, at least one). It updates every frame
// after the match's own update, as the score label beside it does; the score label stays a plain
// number. A row that is not in the table leaves the label as authored.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class Label_MatchResult : public Component {
 public:
  int CSVNUM = 0;  // authored: the row with "{0}" and "{1}"

  // The row's text with its two places filled.
  static std::string fill(const std::string& row, int goals, int balls);

  static void describe(Describe<Label_MatchResult>& d);

 protected:
  void start() override;
  void late_update() override;

 private:
  std::string row_;
  bool have_row_ = false;
};

}  // namespace flick
