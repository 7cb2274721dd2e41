#include "platform/WriteProbe.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/FileProblems.h"
#include "platform/posix/PosixSupport.h"

namespace platform {

namespace {

// The nearest folder that exists at or above AFolder.
std::string ExistingFolder(std::string AFolder) {
  struct stat Info;
  while (!AFolder.empty() && ::stat(AFolder.c_str(), &Info) != 0) {
    const size_t Slash = AFolder.rfind('/');
    AFolder = Slash == std::string::npos ? std::string() : AFolder.substr(0, Slash == 0 ? 1 : Slash);
  }
  return AFolder.empty() ? "." : AFolder;
}

std::string FolderOf(const std::string& APath) {
  const size_t Slash = APath.rfind('/');
  return Slash == std::string::npos ? "." : APath.substr(0, Slash == 0 ? 1 : Slash);
}

}  // namespace

// The profile writer replaces the file through a new one in its folder, so
// the folder must take a new file; a file without the owner's write bit is
// refused, also for root.
bool ProbeWritable(const Text& APath, Text& AReason) {
  std::string Path = posix::NativePath(APath);
  struct stat Info;
  if (::stat(Path.c_str(), &Info) == 0) {
    if (S_ISDIR(Info.st_mode)) {
      AReason = IsAFolderText();
      return false;
    }
    if (!S_ISREG(Info.st_mode) || (Info.st_mode & S_IWUSR) == 0) {
      AReason = u"It is read-only or not a regular file.";
      return false;
    }
    char Resolved[PATH_MAX];
    if (::realpath(Path.c_str(), Resolved) != nullptr) Path = Resolved;
  } else if (errno != ENOENT) {
    AReason = posix::ErrorText(errno);
    return false;
  }
  const std::string Folder = ExistingFolder(FolderOf(Path));
  if (::stat(Folder.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode)) {
    AReason = u"\"" + posix::FromNative(Folder) + u"\" is a file, not a folder.";
    return false;
  }
  if (::access(Folder.c_str(), W_OK | X_OK) != 0) {
    AReason = posix::ErrorText(errno);
    return false;
  }
  // A file system without a free block takes no new file; one with a few
  // may still be too small for it, which only the write finds out.
  struct statvfs Space;
  if (::statvfs(Folder.c_str(), &Space) == 0 && (::geteuid() == 0 ? Space.f_bfree : Space.f_bavail) == 0) {
    AReason = posix::ErrorText(ENOSPC);
    return false;
  }
  AReason.clear();
  return true;
}

}  // namespace platform
