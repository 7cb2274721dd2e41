#include "platform/LaunchLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/Folders.h"
#include "platform/posix/PosixSupport.h"

namespace platform {

namespace {

// The runtime folder belongs to the login session and only its user may use
// it; without one, the configuration folder is the user's own. AMake makes
// the configuration folder, which a fresh account may not have yet.
Text LockFolder(bool AMake) {
  const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
  if (Runtime != nullptr && Runtime[0] == '/') return posix::FromNative(Runtime);
  const Text Config = posix::ConfigurationFolder();
  if (AMake && !Config.empty()) ForceFolder(Config);
  return Config;
}

std::string LockFile(const Text& AFolder, const Text& AName) {
  std::string Path = posix::NativePath(AFolder);
  if (Path.empty() || Path.back() != '/') Path += '/';
  return Path + posix::NativePath(AName) + ".lock";
}

}  // namespace

struct TLaunchLock::TState {
  explicit TState(int AFile) : File(AFile) {}
  posix::TScopedFd File;
};

TLaunchLock::TLaunchLock(const Text& AName) : FState(std::make_unique<TState>(-1)) {
  const Text Folder = LockFolder(true);
  if (Folder.empty()) return;
  // The file stays: removing it would let a waiter lock a file that a later
  // launcher no longer finds. Not inherited, or a started program would keep
  // the lock for as long as it runs.
  posix::TScopedFd File(::open(LockFile(Folder, AName).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (File.Get() < 0) return;
  int Result = ::flock(File.Get(), LOCK_EX | LOCK_NB);
  if (Result != 0 && errno == EWOULDBLOCK) {
    // Another launch holds it, for as long as it takes.
    BeforeLaunchLockWait();
    // A signal may interrupt the wait before the lock is free.
    while ((Result = ::flock(File.Get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
  }
  if (Result == 0) FState = std::make_unique<TState>(File.Release());
}

TLaunchLock::~TLaunchLock() = default;

bool TLaunchLock::Held() const { return FState->File.Get() >= 0; }

bool LaunchLockBusy(const Text& AName) {
  const Text Folder = LockFolder(false);
  if (Folder.empty()) return false;
  // No file: no launch has held the lock here yet.
  const posix::TScopedFd File(::open(LockFile(Folder, AName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (File.Get() < 0) return false;
  if (::flock(File.Get(), LOCK_EX | LOCK_NB) == 0) {
    ::flock(File.Get(), LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

}  // namespace platform
