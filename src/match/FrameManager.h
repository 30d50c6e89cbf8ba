// FrameManager.h — applies the player's frame-rate choice (the preference "fps": 0 → 60 frames
// per second, 1 → 30, 2 → 15, anything else → 60) with vertical sync off, and keeps the screen
// from sleeping while the game runs. The match calls SetFrame() again when it starts.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class FrameManager : public Component {
 public:
  // The setter that woke last; replaced, never cleared.
  static inline Ref<FrameManager> instance;

  void SetFrame();
  // The frame rate a stored choice stands for.
  static int frames_per_second(int choice);

  static void describe(Describe<FrameManager>& d);

 protected:
  void wake() override;
};

}  // namespace flick
