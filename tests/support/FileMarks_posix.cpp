/*
 * Makes special test files with POSIX and Linux calls, and throws or returns false when one is
 * refused. TUndeletable sets the inode's immutable flag when built and clears it when destroyed,
 * provided that setting it worked.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/FileMarks.h"

namespace testing_support {

void MarkHidden(const std::filesystem::path& APath) {
  if (APath.filename().string().front() != '.') throw std::logic_error("hidden names start with a dot here");
}

void CreateSystemEntry(const std::filesystem::path& APath) {
  if (::mkfifo(APath.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

bool SetSparseSize(const std::filesystem::path& APath, uint64_t ASize) {
  // Growing a file this way leaves a hole that reads as zeros.
  return ::truncate(APath.c_str(), static_cast<off_t>(ASize)) == 0;
}

bool CreateFolderLink(const std::filesystem::path& ATarget, const std::filesystem::path& ALink) {
  std::error_code Error;
  std::filesystem::create_directory_symlink(ATarget, ALink, Error);
  return !Error;
}

namespace {
bool SetImmutable(const std::filesystem::path& APath, bool AOn) {
  // Reading access is enough for the flag calls, and an immutable file could not be opened for
  // writing to undo the mark.
  const int Fd = ::open(APath.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  int Flags = 0;
  bool Done = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
  if (Done) {
    // The set call replaces the whole flag word, so the other flags are read first and kept.
    Flags = AOn ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
    Done = ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
  }
  ::close(Fd);
  return Done;
}
}  // namespace

TUndeletable::TUndeletable(const std::filesystem::path& APath) : FPath(APath), FHeld(SetImmutable(APath, true)) {}

TUndeletable::~TUndeletable() {
  if (FHeld) SetImmutable(FPath, false);
}

}  // namespace testing_support
