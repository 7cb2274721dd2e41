#include "platform/LaunchLock.h"

#include <utility>

namespace platform {

namespace {
std::function<void()> BeforeWait;
}

TScopedLaunchLockWait::TScopedLaunchLockWait(std::function<void()> ABeforeWait)
    : FPrevious(std::exchange(BeforeWait, std::move(ABeforeWait))) {}

TScopedLaunchLockWait::~TScopedLaunchLockWait() { BeforeWait = std::move(FPrevious); }

void BeforeLaunchLockWait() {
  if (BeforeWait) BeforeWait();
}

}  // namespace platform
