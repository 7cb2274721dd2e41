#pragma once
// Helpers shared by the Linux implementations.
#include <string>
#include <string_view>

#include "core/Text.h"

namespace platform::posix {

// Names keep their bytes both ways, UTF-8 or not.
inline std::string NativePath(const Text& APath) { return TextToNativeBytes(APath); }
inline Text FromNative(std::string_view AName) { return NativeBytesToText(AName); }

// $HOME, else the home folder the user database gives; empty when neither
// names one.
Text HomeFolder();

// The user's configuration folder, which stands in for the Windows folder:
// $XDG_CONFIG_HOME, else the home folder's .config; empty when there is none.
Text ConfigurationFolder();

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
