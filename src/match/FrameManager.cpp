/*
 * Reads the stored choice on waking and at each SetFrame call, so a changed preference takes
 * effect only at the next call.
 */
#include "match/FrameManager.h"

namespace flick {

int FrameManager::frames_per_second(int choice) {
  switch (choice) {
    case 1:
      return 30;
    case 2:
      return 15;
    default:
      return 60;
  }
}

void FrameManager::wake() {
  instance = this;
  SetFrame();
}

void FrameManager::SetFrame() {
  // The fallback 0 lands in the default branch, giving 60.
  int fps = frames_per_second(engine().prefs().get_int("fps", 0));
  engine().set_vsync_count(0);  // the target frame rate governs
  engine().set_target_frame_rate(fps);
  engine().set_sleep_timeout(Engine::kSleepNever);
}

void FrameManager::describe(Describe<FrameManager>& d) {
  d.static_field("instance", &FrameManager::instance).message("SetFrame", &FrameManager::SetFrame);
}

FLICK_COMPONENT(FrameManager)

}  // namespace flick
