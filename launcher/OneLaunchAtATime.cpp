/*
 * Names the launch lock and asks the platform whether it is busy.
 */
#include "launcher/OneLaunchAtATime.h"

namespace Start_Kalventra {

const Text LaunchLockName = u"Kalventra.Launcher.OneLaunchAtATime";

bool AnotherLaunchInProgress() { return platform::LaunchLockBusy(LaunchLockName); }

}  // namespace Start_Kalventra
