// AutoBackup.h — asks the device's cloud backup to leave the game's files alone. Only iOS has
// such a switch; on the platforms this game builds for there is nothing to ask, so its start-up
// step and SetiCloudNoBackupFlag() leave everything as it is.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class AutoBackup : public Component {
 public:
  // Marks the game's files as not to be backed up; nothing to do on this platform.
  void SetiCloudNoBackupFlag() {}

  static void describe(Describe<AutoBackup>& d);

 protected:
  void start() override { SetiCloudNoBackupFlag(); }
};

}  // namespace flick
