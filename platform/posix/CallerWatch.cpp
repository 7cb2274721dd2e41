#include "platform/CallerWatch.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

void* WatchInput(void*) {
  char Buffer[256];
  ssize_t Got;
  while ((Got = ::read(STDIN_FILENO, Buffer, sizeof Buffer)) > 0 || (Got < 0 && errno == EINTR)) {
  }
  ::_exit(1);
}

class TPosixCallerWatch final : public TCallerWatch {
 public:
  // A thread costs next to nothing here: watched from the start.
  TPosixCallerWatch() {
    pthread_t Thread;
    if (::pthread_create(&Thread, nullptr, WatchInput, nullptr) == 0) ::pthread_detach(Thread);
  }

  void Watch() override {}

  void Check() override {
    // The watch may not have run yet: the pipe itself says whether its
    // writing end is gone.
    pollfd Input{STDIN_FILENO, POLLIN, 0};
    int Ready;
    while ((Ready = ::poll(&Input, 1, 0)) < 0 && errno == EINTR) {
    }
    if (Ready == 1 && (Input.revents & POLLHUP) != 0) ::_exit(1);
  }
};

}  // namespace

TCallerWatch& CallerWatch() {
  static TPosixCallerWatch Watch;
  return Watch;
}

}  // namespace platform
