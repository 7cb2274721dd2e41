#pragma once
// Launches in one user session go one at a time: two double-clicks in a row
// must not each find no suite program running and each start one.
#include "core/Text.h"
#include "platform/LaunchLock.h"

namespace Start_Kalventra {

// The lock every launcher version and build takes, so they wait for one
// another.
extern const Text LaunchLockName;

// Held from before the launch looks at the running programs until the
// program was started or the launch ended. Waits as long as another launch
// holds it; what was decided before the wait is never reused, since the
// decisions come after.
class TOneLaunchAtATime {
 public:
  TOneLaunchAtATime() : FLock(LaunchLockName) {}

 private:
  platform::TLaunchLock FLock;
};

// Whether another launch holds the lock now; takes no lock.
bool AnotherLaunchInProgress();

}  // namespace Start_Kalventra
