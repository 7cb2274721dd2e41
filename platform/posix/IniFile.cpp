#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/NativeFiles.h"
#include "platform/posix/PosixSupport.h"
#include "platform/ProfileText.h"

namespace platform {

namespace {

using posix::TScopedFd;


bool ReadAll(int AFd, std::string& AContent) {
  char Buffer[65536];
  while (true) {
    const ssize_t Got = ::read(AFd, Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return false;
    if (Got == 0) return true;
    AContent.append(Buffer, static_cast<size_t>(Got));
  }
}

bool WriteAll(int AFd, const std::string& AContent) {
  size_t Done = 0;
  while (Done < AContent.size()) {
    const ssize_t Put = ::write(AFd, AContent.data() + Done, AContent.size() - Done);
    if (Put < 0 && errno == EINTR) continue;
    if (Put <= 0) return false;
    Done += static_cast<size_t>(Put);
  }
  return true;
}

// The 8-bit text of a name or value: UTF-8, this system's ANSI code page.
std::string EightBit(const Text& AText) { return TextToUtf8(AText); }

mode_t NewFileMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

// Replaces APath with AContent in one step: a crash or a full disk leaves
// either the old file or the new one, never a part. False with the
// system's reason.
bool ReplaceFile(const std::string& APath, const std::string& AContent, mode_t AMode, Text& AReason) {
  const size_t Slash = APath.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : APath.substr(0, Slash == 0 ? 1 : Slash);
  std::string Temporary = (Slash == std::string::npos ? std::string() : APath.substr(0, Slash + 1)) + "." +
                          APath.substr(Slash == std::string::npos ? 0 : Slash + 1) + ".XXXXXX";
  TScopedFd Fd(::mkstemp(Temporary.data()));
  if (Fd.Get() < 0) {
    AReason = posix::ErrorText(errno);
    return false;
  }
  const bool Written = WriteAll(Fd.Get(), AContent) && ::fchmod(Fd.Get(), AMode) == 0 && ::fsync(Fd.Get()) == 0;
  if (!Written || ::close(Fd.Release()) != 0 || ::rename(Temporary.c_str(), APath.c_str()) != 0) {
    AReason = posix::ErrorText(errno);
    ::unlink(Temporary.c_str());
    return false;
  }
  TScopedFd Directory(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Directory.Get() >= 0) ::fsync(Directory.Get());
  return true;
}

// The file a path names, through links; false with the reason.
bool ResolvedPath(std::string& APath, Text& AReason) {
  char Resolved[PATH_MAX];
  if (::realpath(APath.c_str(), Resolved) == nullptr) {
    AReason = posix::ErrorText(errno);
    return false;
  }
  APath = Resolved;
  return true;
}

}  // namespace

bool native::WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                           TProfileWrite& AWrite) {
  AWrite = TProfileWrite{};
  std::string Path = posix::NativePath(AFileName);
  mode_t Mode = NewFileMode();
  struct stat Info;
  if (::stat(Path.c_str(), &Info) == 0) {
    // A read-only file (no owner write bit) is refused, as Windows refuses
    // one with the read-only attribute; root too.
    if (!S_ISREG(Info.st_mode) || (Info.st_mode & S_IWUSR) == 0) {
      AWrite.Reason = u"It is read-only or not a regular file.";
      return false;
    }
    // Through a link, the file it names is the one replaced.
    if (!ResolvedPath(Path, AWrite.Reason)) return false;
    TScopedFd Fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
    if (Fd.Get() < 0 || !ReadAll(Fd.Get(), AWrite.OldBytes)) {
      AWrite.Reason = posix::ErrorText(errno);
      AWrite.OldBytes.clear();
      return false;
    }
    AWrite.Existed = true;
    Mode = Info.st_mode & 07777;
  } else if (errno != ENOENT) {
    AWrite.Reason = posix::ErrorText(errno);
    return false;
  }
  return ReplaceFile(Path, EditProfileFile(AWrite.OldBytes, ASection, AKey, AValue, EightBit), Mode, AWrite.Reason);
}

bool native::PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) {
  std::string Path = posix::NativePath(AFileName);
  if (!AWrite.Existed) {
    if (::unlink(Path.c_str()) == 0 || errno == ENOENT) return true;
    AReason = posix::ErrorText(errno);
    return false;
  }
  mode_t Mode = NewFileMode();
  struct stat Info;
  if (::stat(Path.c_str(), &Info) == 0) {
    if (!ResolvedPath(Path, AReason)) return false;
    Mode = Info.st_mode & 07777;
  }
  return ReplaceFile(Path, AWrite.OldBytes, Mode, AReason);
}

}  // namespace platform
