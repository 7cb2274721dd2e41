/*
 * Takes an exclusive flock on an existing file and keeps the descriptor until destruction, with -1
 * for a lock not held.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/support/FileLock.h"

namespace testing_support {

struct THeldForWriting::TState {
  int Fd = -1;
};

THeldForWriting::THeldForWriting(const Text& APath) : FState(std::make_unique<TState>()) {
  FState->Fd = ::open(TextToUtf8(APath).c_str(), O_RDWR | O_CLOEXEC);
  // LOCK_NB makes a file locked elsewhere fail at once instead of blocking.
  if (FState->Fd >= 0 && ::flock(FState->Fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(FState->Fd);
    FState->Fd = -1;
  }
}

THeldForWriting::~THeldForWriting() {
  if (FState->Fd >= 0) ::close(FState->Fd);
}

bool THeldForWriting::Held() const { return FState->Fd >= 0; }

}  // namespace testing_support
