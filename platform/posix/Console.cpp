#include "platform/Console.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/posix/PosixSupport.h"

namespace platform {

namespace {
void Write(std::FILE* AFile, const Text& AText) {
  const std::string Bytes = posix::NativePath(AText);
  std::fwrite(Bytes.data(), 1, Bytes.size(), AFile);
  std::fflush(AFile);
}
void* WatchInput(void*) {
  char Buffer[256];
  ssize_t Got;
  while ((Got = ::read(STDIN_FILENO, Buffer, sizeof Buffer)) > 0 || (Got < 0 && errno == EINTR)) {
  }
  ::_exit(1);
}
}  // namespace

void EndWithStandardInput() {
  pthread_t Thread;
  if (::pthread_create(&Thread, nullptr, WatchInput, nullptr) == 0) ::pthread_detach(Thread);
}

void WriteStandardOutput(const Text& AText) { Write(stdout, AText); }
void WriteStandardError(const Text& AText) { Write(stderr, AText); }

}  // namespace platform
