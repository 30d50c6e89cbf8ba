// loading.h — the timer of the loading scenes between lobby and match: it puts the game back to
// normal speed, lets the music play, and Time_Next seconds after its first frame opens NextScene
// (once only, however long the load takes).
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class loading : public Component {
 public:
  int Time_Next = 0;      // authored: whole seconds
  std::string NextScene;  // authored

  static void describe(Describe<loading>& d);

 protected:
  void start() override;
  void update() override;

 private:
  float streamtime = 0;    // seconds since the scene started
  bool boolscene = false;  // the load is still to be asked for
};

}  // namespace flick
