// Count_Start.h — the count before the first ball: "3", "2", "1" on an overlay of its own while the
// match is starting (Game's state 4, its 3 s before the first ball), each number for its second.
// The match keeps its own panels hidden then; the overlay takes no input, and
// is hidden for good once the match leaves the starting state.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class UILabel;

class Count_Start : public Component {
 public:
  Ref<GameObject> Panel;  // authored: shown while the count runs
  Ref<UILabel> Number;    // authored: the number
  float Seconds = 3;      // authored: the count's length, that of the match's start (scaled time)

  static void describe(Describe<Count_Start>& d);

 protected:
  void start() override;
  void late_update() override;

 private:
  double started_at_ = 0;
  int shown_ = -1;  // the number on the label
};

}  // namespace flick
