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
#include "platform/posix/ProfileText.h"

namespace platform {

namespace {

using posix::TScopedFd;

bool HoldsLineBreakOrNul(const Text& AText) { return AText.find_first_of(u"\r\n\0", 0, 3) != Text::npos; }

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

std::string EncodeUtf16Le(const std::u16string& AText) {
  std::string Result;
  Result.reserve(AText.size() * 2);
  for (const char16_t Unit : AText) {
    Result += static_cast<char>(Unit & 0xFF);
    Result += static_cast<char>(Unit >> 8);
  }
  return Result;
}

std::u16string DecodeUtf16Le(const std::string& ABytes) {
  std::u16string Result;
  for (size_t I = 0; I + 1 < ABytes.size(); I += 2)
    Result += static_cast<char16_t>(static_cast<unsigned char>(ABytes[I]) | (static_cast<unsigned char>(ABytes[I + 1]) << 8));
  return Result;
}

// The new content: a file that starts with the UTF-16 LE byte-order mark
// stays UTF-16 LE; any other is edited as 8-bit text (UTF-8 here).
std::string NewContent(const std::string& AOld, const Text& ASection, const Text& AKey, const Text& AValue) {
  if (AOld.size() >= 2 && AOld[0] == '\xFF' && AOld[1] == '\xFE')
    return "\xFF\xFE" + EncodeUtf16Le(posix::EditProfileText(DecodeUtf16Le(AOld.substr(2)), ASection, AKey, AValue));
  return posix::EditProfileText(AOld, TextToUtf8(ASection), TextToUtf8(AKey), TextToUtf8(AValue));
}

mode_t NewFileMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

// Replaces APath with AContent in one step: a crash or a full disk leaves
// either the old file or the new one, never a part.
bool ReplaceFile(const std::string& APath, const std::string& AContent, mode_t AMode) {
  const size_t Slash = APath.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : APath.substr(0, Slash == 0 ? 1 : Slash);
  std::string Temporary = (Slash == std::string::npos ? std::string() : APath.substr(0, Slash + 1)) + "." +
                          APath.substr(Slash == std::string::npos ? 0 : Slash + 1) + ".XXXXXX";
  TScopedFd Fd(::mkstemp(Temporary.data()));
  if (Fd.Get() < 0) return false;
  const bool Written = WriteAll(Fd.Get(), AContent) && ::fchmod(Fd.Get(), AMode) == 0 && ::fsync(Fd.Get()) == 0;
  if (!Written || ::close(Fd.Release()) != 0 || ::rename(Temporary.c_str(), APath.c_str()) != 0) {
    ::unlink(Temporary.c_str());
    return false;
  }
  TScopedFd Directory(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Directory.Get() >= 0) ::fsync(Directory.Get());
  return true;
}

}  // namespace

bool native::WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue) {
  // A line break in any of them would add lines of its own to the file.
  if (HoldsLineBreakOrNul(ASection) || HoldsLineBreakOrNul(AKey) || HoldsLineBreakOrNul(AValue)) return false;
  std::string Path = posix::NativePath(AFileName);
  std::string Old;
  mode_t Mode = NewFileMode();
  struct stat Info;
  if (::stat(Path.c_str(), &Info) == 0) {
    // A read-only file (no owner write bit) is refused, as Windows refuses
    // one with the read-only attribute; root too.
    if (!S_ISREG(Info.st_mode) || (Info.st_mode & S_IWUSR) == 0) return false;
    // Through a link, the file it names is the one replaced.
    char Resolved[PATH_MAX];
    if (::realpath(Path.c_str(), Resolved) == nullptr) return false;
    Path = Resolved;
    TScopedFd Fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
    if (Fd.Get() < 0 || !ReadAll(Fd.Get(), Old)) return false;
    Mode = Info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }
  return ReplaceFile(Path, NewContent(Old, ASection, AKey, AValue), Mode);
}

}  // namespace platform
