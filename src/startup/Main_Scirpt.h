// Main_Scirpt.h — a timed scene change: before its first frame it lets the music play ("bgm"
// 0), then Wait_Time seconds later opens Next_Scene.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class Main_Scirpt : public Component {
 public:
  std::string Next_Scene = "Robby";
  float Wait_Time = 2;

  static void describe(Describe<Main_Scirpt>& d);

 protected:
  void start() override;

 private:
  Routine WaitNext_Scene();
};

}  // namespace flick
