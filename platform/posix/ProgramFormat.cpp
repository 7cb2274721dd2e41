#include "platform/ProgramFormat.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/posix/PosixSupport.h"

namespace platform {

const bool RunsWindowsPrograms = false;

namespace {

// The first bytes of a file; empty when it cannot be read.
std::string Head(const std::string& APath, size_t ASize) {
  std::ifstream File(APath, std::ios::binary);
  std::string Bytes(ASize, '\0');
  // A file shorter than ASize makes read fail, but gcount still tells how many bytes arrived; a
  // file that did not open gives 0.
  File.read(Bytes.data(), static_cast<std::streamsize>(ASize));
  Bytes.resize(static_cast<size_t>(File.gcount()));
  return Bytes;
}

// An ELF file's class, byte order and machine: what must match this
// process's own for the kernel to run it without help.
std::string ElfKind(const std::string& AHead) {
  // Offset 19 is the last byte needed below, hence 20. The literal is split because "\x7fE" would
  // be read as one longer hex escape.
  if (AHead.size() < 20 || AHead.compare(0, 4, "\x7f" "ELF") != 0) return std::string();
  return AHead.substr(4, 2) + AHead.substr(18, 2);
}

std::string FromHex(const std::string& AHex) {
  std::string Bytes;
  for (size_t I = 0; I + 1 < AHex.size(); I += 2) Bytes += static_cast<char>(std::strtol(AHex.substr(I, 2).c_str(), nullptr, 16));
  return Bytes;
}

// Whether a format registered with binfmt_misc takes the file: by magic
// bytes at an offset (under an optional mask) or by extension.
bool BinfmtTakes(const std::string& APath, const std::string& AHead) {
  const std::string Folder = "/proc/sys/fs/binfmt_misc";
  std::ifstream Status(Folder + "/status");
  std::string Word;
  if (!(Status >> Word) || Word != "enabled") return false;
  DIR* Entries = ::opendir(Folder.c_str());
  if (Entries == nullptr) return false;
  bool Taken = false;
  while (const dirent* Entry = ::readdir(Entries)) {
    const std::string Name = Entry->d_name;
    if (Name == "." || Name == ".." || Name == "status" || Name == "register") continue;
    std::ifstream Format(Folder + "/" + Name);
    std::string Line, Magic, Mask, Extension;
    bool Enabled = false;
    size_t Offset = 0;
    while (std::getline(Format, Line)) {
      if (Line == "enabled") Enabled = true;
      if (Line.rfind("offset ", 0) == 0) Offset = std::strtoul(Line.c_str() + 7, nullptr, 10);
      if (Line.rfind("magic ", 0) == 0) Magic = FromHex(Line.substr(6));
      if (Line.rfind("mask ", 0) == 0) Mask = FromHex(Line.substr(5));
      // Cuts after "extension " and keeps the dot, so ".foo" takes "a.foo" but not "afoo".
      if (Line.rfind("extension .", 0) == 0) Extension = Line.substr(10);
    }
    if (!Enabled) continue;
    if (!Extension.empty()) {
      Taken = APath.size() > Extension.size() &&
              APath.compare(APath.size() - Extension.size(), Extension.size(), Extension) == 0;
    } else if (!Magic.empty() && AHead.size() >= Offset + Magic.size()) {
      Taken = true;
      for (size_t I = 0; I < Magic.size() && Taken; ++I) {
        // Bytes the mask does not cover count in full, so a format without a mask needs an exact
        // match. With mask 0xfe, magic 0x02 takes both 0x02 and 0x03.
        const char Bits = I < Mask.size() ? Mask[I] : '\xff';
        Taken = (AHead[Offset + I] & Bits) == (Magic[I] & Bits);
      }
    }
    if (Taken) break;
  }
  ::closedir(Entries);
  return Taken;
}

// What the kernel says to executing the file: 0 when it takes it, else
// its error; -1 when it cannot be asked. The file is executed traced, so
// it stops as the kernel has taken it, before any of its instructions (or
// its loader's) ran, and is killed there.
int KernelExecResult(const std::string& APath) {
  int Report[2];
  if (::pipe2(Report, O_CLOEXEC) != 0) return -1;
  // Ready before the fork: the child makes system calls only.
  char* const Arguments[] = {const_cast<char*>(APath.c_str()), nullptr};
  char* const Environment[] = {nullptr};
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Report[0]);
    int Error = -1;
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
      ::execve(APath.c_str(), Arguments, Environment);
      Error = errno;
    }
    [[maybe_unused]] const ssize_t Written = ::write(Report[1], &Error, sizeof Error);
    ::_exit(127);
  }
  ::close(Report[1]);
  if (Child < 0) {
    ::close(Report[0]);
    return -1;
  }
  int Error = 0;
  ssize_t Got;
  do Got = ::read(Report[0], &Error, sizeof Error);
  while (Got < 0 && errno == EINTR);
  ::close(Report[0]);
  // Nothing came: the pipe closed with the exec, which went ahead.
  if (Got == 0) Error = 0;
  else if (Got != sizeof Error) Error = -1;
  ::kill(Child, SIGKILL);
  int Status = 0;
  while (::waitpid(Child, &Status, 0) == Child && !WIFEXITED(Status) && !WIFSIGNALED(Status)) {
  }
  return Error;
}

}  // namespace

bool ProgramWouldStart(const Text& APath, Text& AReason) {
  const std::string Path = posix::NativePath(APath);
  struct stat Info;
  if (::stat(Path.c_str(), &Info) != 0) {
    AReason = posix::ErrorText(errno);
    return false;
  }
  // The kernel runs regular files only, and only with an execute bit
  // (also for root).
  if (!S_ISREG(Info.st_mode) || ::access(Path.c_str(), X_OK) != 0) {
    AReason = posix::ErrorText(EACCES);
    return false;
  }
  const std::string FileHead = Head(Path, 256);
  const std::string Kind = ElfKind(FileHead);
  if (!Kind.empty() && Kind == ElfKind(Head("/proc/self/exe", 20))) return true;
  if (FileHead.rfind("#!", 0) == 0) {
    const size_t Start = FileHead.find_first_not_of(" \t", 2);
    const size_t End = FileHead.find_first_of(" \t\n", Start);
    const std::string Interpreter = Start == std::string::npos ? std::string() : FileHead.substr(Start, End - Start);
    if (!Interpreter.empty() && ::access(Interpreter.c_str(), X_OK) == 0) return true;
    AReason = u"its interpreter \"" + posix::FromNative(Interpreter) + u"\": " + posix::ErrorText(ENOENT);
    return false;
  }
  if (BinfmtTakes(Path, FileHead)) return true;
  // An ELF file for another machine that this kernel runs all the same (a
  // 32-bit program on a 64-bit kernel that runs them): only the kernel knows.
  if (!Kind.empty()) {
    const int Result = KernelExecResult(Path);
    if (Result == 0) return true;
    if (Result > 0) {
      AReason = posix::ErrorText(Result);
      return false;
    }
  }
  AReason = posix::ErrorText(ENOEXEC);
  return false;
}

}  // namespace platform
