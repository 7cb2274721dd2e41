#pragma once
// Helpers shared by the Linux implementations.
#include <string>

#include "core/Text.h"

namespace platform::posix {

inline std::string NativePath(const Text& APath) { return TextToUtf8(APath); }

// The text of an errno value.
Text ErrorText(int AErrno);

// A file descriptor closed on scope exit.
class TScopedFd {
 public:
  explicit TScopedFd(int AFd = -1) : FFd(AFd) {}
  ~TScopedFd();
  TScopedFd(const TScopedFd&) = delete;
  TScopedFd& operator=(const TScopedFd&) = delete;
  int Get() const { return FFd; }
  int Release() {
    const int Fd = FFd;
    FFd = -1;
    return Fd;
  }

 private:
  int FFd;
};

}  // namespace platform::posix
