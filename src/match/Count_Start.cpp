/*
 * Derives a countdown from the engine clock on each late update, so a slow frame cannot stretch
 * it.
 */
#include "match/Count_Start.h"

#include <cmath>
#include <string>

#include "match/Game.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Count_Start::describe(Describe<Count_Start>& d) {
  d.field("Panel", &Count_Start::Panel).field("Number", &Count_Start::Number).field("Seconds", &Count_Start::Seconds);
}

void Count_Start::start() { started_at_ = engine().time(); }

void Count_Start::late_update() {
  double left = Seconds - (engine().time() - started_at_);
  bool counting = Game::game_state == Game::kStarting && left > 0;
  if (Panel && Panel->active_self() != counting) Panel->set_active(counting);
  if (!counting || !Number) return;
  // Rounding up gives each number a full second: with Seconds 3, 2.6 left shows 3 and 0.5 left
  // shows 1.
  int number = static_cast<int>(std::ceil(left));
  // Text is set on a change alone; the initial -1 matches no count, so the first number is
  // written.
  if (number != shown_) {
    shown_ = number;
    Number->set_text(std::to_string(number));
  }
}

FLICK_COMPONENT(Count_Start)

}  // namespace flick
