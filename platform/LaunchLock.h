#pragma once
// One launch at a time in the user's session. A launcher holds the lock from
// the moment it looks at the running programs until it has started one, or
// given up, so that a second launcher waits and then sees what the first one
// started. Whatever the holder does in between, a question to the user or a
// hand-over to another launcher, the lock wraps it. The system releases the
// lock when its holder ends, however it ends.
// Windows: a named mutex in the session's own namespace. Linux: flock on a
// file in $XDG_RUNTIME_DIR, or in the configuration folder where that is not
// an absolute path.
#include <functional>
#include <memory>

#include "core/Text.h"

namespace platform {

class TLaunchLock {
 public:
  // Waits for as long as another holder in the session keeps the lock of
  // that name (no time limit: the other launch decides), then holds it.
  explicit TLaunchLock(const Text& AName);
  ~TLaunchLock();
  TLaunchLock(const TLaunchLock&) = delete;
  TLaunchLock& operator=(const TLaunchLock&) = delete;

  // False when the system gave no lock at all (no place for the lock file,
  // no mutex); the launch then goes ahead as it would without one.
  bool Held() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// Whether another holder has the lock of that name now. Never waits: a free
// lock is taken and released at once, and nothing is created.
bool LaunchLockBusy(const Text& AName);

// While one is alive, a lock about to wait for another holder runs
// ABeforeWait first: a process tied to its caller watches for the caller's
// end then (CallerTie.h). The one before it is back when it ends.
class TScopedLaunchLockWait {
 public:
  explicit TScopedLaunchLockWait(std::function<void()> ABeforeWait);
  ~TScopedLaunchLockWait();
  TScopedLaunchLockWait(const TScopedLaunchLockWait&) = delete;
  TScopedLaunchLockWait& operator=(const TScopedLaunchLockWait&) = delete;

 private:
  std::function<void()> FPrevious;
};

// For the platform's lock: what the TScopedLaunchLockWait in force runs
// before a wait; nothing when there is none.
void BeforeLaunchLockWait();

}  // namespace platform
