#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Exceptions.h"
#include "core/Format.h"
#include "platform/FileProblems.h"
#include "platform/Files.h"
#include "platform/NativeFiles.h"
#include "platform/PathText.h"
#include "platform/posix/PosixSupport.h"

namespace platform {

namespace posix {

Text ErrorText(int AErrno) { return Utf8ToText(std::strerror(AErrno)); }

TScopedFd::~TScopedFd() {
  if (FFd >= 0) ::close(FFd);
}

}  // namespace posix

namespace {

using posix::NativePath;
using posix::TScopedFd;

class TPosixFileStream final : public TStream {
 public:
  TPosixFileStream(int AFd, Text APath) : FFd(AFd), FPath(std::move(APath)) {}

  int32_t Read(void* ABuffer, int32_t ACount) override {
    int32_t Done = 0;
    // One read may return less than asked, so it repeats until ACount is reached or the file ends:
    // a short count means the end.
    while (Done < ACount) {
      const ssize_t Got = ::read(FFd.Get(), static_cast<char*>(ABuffer) + Done, static_cast<size_t>(ACount - Done));
      if (Got < 0 && errno == EINTR) continue;
      // A failure is not the file's end.
      if (Got < 0) throw EReadError(Format(u"Cannot read file \"%s\". %s", {FPath, posix::ErrorText(errno)}));
      if (Got == 0) break;
      Done += static_cast<int32_t>(Got);
    }
    return Done;
  }

  // Opened for reading only.
  int32_t Write(const void*, int32_t) override { return 0; }

  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    const int Whence = AOrigin == TSeekOrigin::Beginning ? SEEK_SET
                       : AOrigin == TSeekOrigin::Current ? SEEK_CUR
                                                         : SEEK_END;
    return ::lseek(FFd.Get(), AOffset, Whence);
  }

  int64_t Size() override {
    struct stat Info;
    return ::fstat(FFd.Get(), &Info) == 0 ? Info.st_size : 0;
  }

 private:
  TScopedFd FFd;
  Text FPath;
};

[[noreturn]] void RaiseOpenError(const Text& APath, const Text& AReason) {
  throw EFOpenError(platform::CannotOpenFileText(APath, AReason));
}

}  // namespace

bool native::FileExists(const Text& APath) {
  struct stat Info;
  // Whatever is not a folder counts, a FIFO or device included; stat follows links, so a dangling
  // link does not exist here.
  return ::stat(NativePath(APath).c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

Text MatchFileNameCase(const Text& APath) {
  struct stat Info;
  // With lstat, a link of the exact name counts even when its target is gone.
  if (::lstat(NativePath(APath).c_str(), &Info) == 0) return APath;
  const Text Folder = ExtractFilePath(APath);
  const Text Name = ExtractFileName(APath);
  DIR* Dir = ::opendir(Folder.empty() ? "." : NativePath(Folder).c_str());
  if (Dir == nullptr) return APath;
  // Several spellings may exist; the smallest keeps the choice stable.
  Text Best;
  while (const dirent* Entry = ::readdir(Dir)) {
    const Text Candidate = posix::FromNative(Entry->d_name);
    if (SameTextAscii(Candidate, Name) && (Best.empty() || Candidate < Best)) Best = Candidate;
  }
  ::closedir(Dir);
  return Best.empty() ? APath : Folder + Best;
}

bool native::CreateNewFile(const Text& APath) {
  const int Fd = ::open(NativePath(APath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return Fd >= 0 && ::close(Fd) == 0;
}

bool native::MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) {
  const std::string From = NativePath(AFrom), To = NativePath(ATo);
  {
    // The content on the disk before the name: a crash leaves no part of it under ATo.
    TScopedFd Fd(::open(From.c_str(), O_RDONLY | O_CLOEXEC));
    if (Fd.Get() < 0 || ::fsync(Fd.Get()) != 0) return false;
  }
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename so: a second name, which cannot take
    // one in use either, then the first removed.
    if (::link(From.c_str(), To.c_str()) != 0) return false;
    ::unlink(From.c_str());
  }
  const size_t Slash = To.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : To.substr(0, Slash == 0 ? 1 : Slash);
  TScopedFd Directory(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Directory.Get() >= 0) ::fsync(Directory.Get());
  return true;
}

std::unique_ptr<TStream> native::OpenFileForReading(const Text& APath) {
  // Non-blocking, so that a FIFO of that name cannot hang the open.
  TScopedFd Fd(::open(NativePath(APath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (Fd.Get() < 0) RaiseOpenError(APath, posix::ErrorText(errno));
  struct stat Info;
  // Checked on the open descriptor, not the path, so the file tested is the one that gets read.
  if (::fstat(Fd.Get(), &Info) != 0) RaiseOpenError(APath, posix::ErrorText(errno));
  if (!S_ISREG(Info.st_mode)) RaiseOpenError(APath, platform::NotARegularFileText());
  // Writers take an exclusive lock; a shared one keeps them out while we read.
  if (::flock(Fd.Get(), LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) RaiseOpenError(APath, u"The file is locked by another process.");
    RaiseOpenError(APath, posix::ErrorText(errno));
  }
  // Only the open had to be non-blocking; the flag is cleared before the stream reads.
  const int Flags = ::fcntl(Fd.Get(), F_GETFL);
  ::fcntl(Fd.Get(), F_SETFL, Flags & ~O_NONBLOCK);
  // The lock belongs to the open file, so it lasts until the stream closes its descriptor.
  return std::make_unique<TPosixFileStream>(Fd.Release(), APath);
}

}  // namespace platform
