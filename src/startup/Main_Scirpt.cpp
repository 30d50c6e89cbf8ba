/*
 * Stores the music setting, then changes scene from a timed routine.
 */
#include "startup/Main_Scirpt.h"

namespace flick {

void Main_Scirpt::start() {
  engine().prefs().set_int("bgm", 0);
  // Started by name, so the text must match the routine name registered in describe.
  start_routine("WaitNext_Scene");
}

Routine Main_Scirpt::WaitNext_Scene() {
  co_await wait_seconds(Wait_Time);
  engine().load_scene(Next_Scene);
}

void Main_Scirpt::describe(Describe<Main_Scirpt>& d) {
  d.field("Next_Scene", &Main_Scirpt::Next_Scene)
      .field("Wait_Time", &Main_Scirpt::Wait_Time)
      .routine("WaitNext_Scene", &Main_Scirpt::WaitNext_Scene);
}

FLICK_COMPONENT(Main_Scirpt)

}  // namespace flick
