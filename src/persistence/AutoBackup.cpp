/*
 * Registers SetiCloudNoBackupFlag() as a message, so it can be called by name.
 */
#include "persistence/AutoBackup.h"

namespace flick {

void AutoBackup::describe(Describe<AutoBackup>& d) {
  d.message("SetiCloudNoBackupFlag", &AutoBackup::SetiCloudNoBackupFlag);
}

FLICK_COMPONENT(AutoBackup)

}  // namespace flick
