/*
 * Fills a result line from the match counters. start() reads the language row once, and each
 * late_update() fills a fresh copy, so the placeholders are still there for the next frame.
 * Without a row, a label or a match, the text stays untouched.
 */
#include "match/Label_MatchResult.h"

#include <algorithm>

#include "localisation/BindingSupport.h"
#include "localisation/DataTableManager.h"
#include "match/Game.h"
#include "platform/ui/ui_label.h"

namespace flick {

std::string Label_MatchResult::fill(const std::string& row, int goals, int balls) {
  std::string out = row;
  for (auto [place, value] : {std::pair{"{0}", goals}, std::pair{"{1}", balls}}) {
    std::string text = std::to_string(value);
    // The search resumes behind the inserted number, and 3 is the length of either placeholder:
    // "{0} / {1}" with 2 and 3 becomes "2 / 3".
    for (std::size_t at = out.find(place); at != std::string::npos; at = out.find(place, at + text.size()))
      out.replace(at, 3, text);
  }
  return out;
}

void Label_MatchResult::start() {
  auto row = binding::prepare_row_binding(*this);
  if (!row) return;
  if (auto text = row->tables->GetLanguageData(CSVNUM)) {
    row_ = *text;
    have_row_ = true;
  }
}

void Label_MatchResult::late_update() {
  auto* label = game_object().get_component<UILabel>();
  Game* game = Game::instance.get();
  if (!have_row_ || !label || !game) return;
  std::string text = fill(row_, Game::goal_int, std::max(1, game->remain_ball_int));
  if (text != label->text()) label->set_text(std::move(text));
}

void Label_MatchResult::describe(Describe<Label_MatchResult>& d) { d.field("CSVNUM", &Label_MatchResult::CSVNUM); }

FLICK_COMPONENT(Label_MatchResult)

}  // namespace flick
