/*
 * Lists processes and their mapped files from /proc, and ends processes on request. A caller
 * collects ids, opens one to get a handle, uses the handle for module names or for signals and
 * waiting, and must close it in the end. The handle is a pointer to a heap record holding the id,
 * an optional pidfd and the modules last read. Where the kernel has no pidfds, signals and waiting
 * work by the id alone.
 */
#include "platform/posix/Processes.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/PosixSupport.h"

namespace platform::posix {

namespace {

struct TModule {
  uintptr_t Address;
  std::string Path;
};

struct TProcess {
  pid_t Pid = 0;
  int PidFd = -1;  // only when opened for ending
  std::vector<TModule> Modules;
  // Set once the caller has listed the modules; name lookups by address then use that same list.
  bool ModulesRead = false;
};

TProcess* Get(TProcessHandle AProcess) { return reinterpret_cast<TProcess*>(AProcess); }

std::string ProcPath(pid_t APid, const char* AWhat) { return "/proc/" + std::to_string(APid) + "/" + AWhat; }

bool ReadExecutable(pid_t APid, std::string& APath) {
  const std::string Link = ProcPath(APid, "exe");
  char Buffer[4096];
  const ssize_t Length = ::readlink(Link.c_str(), Buffer, sizeof Buffer);
  // A result that fills the buffer may have been cut, so it is refused.
  if (Length <= 0 || static_cast<size_t>(Length) >= sizeof Buffer) return false;
  APath.assign(Buffer, static_cast<size_t>(Length));
  // An executable replaced or removed while it runs (a package upgrade
  // renames the new file over it) reads as "PATH (deleted)": the process
  // still runs the program that was at PATH.
  static const std::string Deleted = " (deleted)";
  struct stat Info;
  // A file's real name may end this way, so the suffix is cut only when the running file has no
  // name left on disk. stat through the /proc link reaches that very file, even after it was
  // removed.
  if (APath.size() > Deleted.size() && APath.compare(APath.size() - Deleted.size(), Deleted.size(), Deleted) == 0 &&
      ::stat(Link.c_str(), &Info) == 0 && Info.st_nlink == 0)
    APath.resize(APath.size() - Deleted.size());
  return true;
}

// Mapped files in the order of their first mapping, with its address.
std::vector<TModule> ReadModules(pid_t APid) {
  std::vector<TModule> Modules;
  std::ifstream Maps(ProcPath(APid, "maps"));
  std::string Line;
  while (std::getline(Maps, Line)) {
    // Anonymous memory and entries such as [heap] have no " /" and are skipped. The path runs to
    // the line's end, so blanks in it survive.
    const size_t Path = Line.find(" /");
    if (Path == std::string::npos) continue;
    const std::string File = Line.substr(Path + 1);
    // A file is mapped in several segments; only the first counts.
    if (std::any_of(Modules.begin(), Modules.end(), [&](const TModule& M) { return M.Path == File; })) continue;
    // A line starts with "START-END" in hexadecimal, and the parse stops at the dash, leaving the
    // start.
    Modules.push_back({static_cast<uintptr_t>(std::strtoull(Line.c_str(), nullptr, 16)), File});
  }
  return Modules;
}

bool CopyName(const std::string& AName, char16_t* ABuffer, uint32_t ASize) {
  const Text Name = FromNative(AName);
  // Must come before the subtraction below, which would wrap around at 0. The size includes the
  // closing zero: with 5, "/bin/sh" becomes "/bin".
  if (ASize == 0) return false;
  // Like the Windows call, a name that does not fit is cut.
  const size_t Length = std::min<size_t>(Name.size(), ASize - 1);
  Name.copy(ABuffer, Length);
  ABuffer[Length] = u'\0';
  return true;
}

int PidFdOpen(pid_t APid) { return static_cast<int>(::syscall(SYS_pidfd_open, APid, 0)); }

bool Signal(const TProcess& AProcess, int ASignal) {
  // A pidfd keeps meaning the same process even if its id is given out again; kill goes by the id.
  if (AProcess.PidFd >= 0) return ::syscall(SYS_pidfd_send_signal, AProcess.PidFd, ASignal, nullptr, 0) == 0;
  return ::kill(AProcess.Pid, ASignal) == 0;
}

// Without a pidfd: gone, or a zombie waiting for its parent, counts as ended.
bool HasEnded(pid_t APid) {
  std::ifstream Stat(ProcPath(APid, "stat"));
  std::string Content;
  if (!std::getline(Stat, Content)) return true;
  // The program's name stands in parentheses and may itself contain ")", so the last one is taken.
  // The state letter follows after one blank.
  const size_t Close = Content.rfind(')');
  return Close != std::string::npos && Close + 2 < Content.size() && Content[Close + 2] == 'Z';
}

}  // namespace

bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) {
  DIR* Proc = ::opendir("/proc");
  if (Proc == nullptr) return false;
  std::vector<uint32_t> Ids;
  while (const dirent* Entry = ::readdir(Proc)) {
    char* End = nullptr;
    const unsigned long Id = std::strtoul(Entry->d_name, &End, 10);
    // Only names made of digits are processes: "self" gives no number at all, and "12x" stops
    // before its end.
    if (End != Entry->d_name && *End == '\0') Ids.push_back(static_cast<uint32_t>(Id));
  }
  ::closedir(Proc);
  std::sort(Ids.begin(), Ids.end());
  const size_t Fit = std::min<size_t>(Ids.size(), ASizeBytes / sizeof(uint32_t));
  std::copy_n(Ids.begin(), Fit, AIds);
  // The bytes copied, not the bytes needed: room for 10 bytes takes two ids and reports 8. A full
  // buffer may therefore mean that there are more.
  ABytesReturned = static_cast<uint32_t>(Fit * sizeof(uint32_t));
  return true;
}

TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId, const Text& AExpectedExecutable) {
  const auto Pid = static_cast<pid_t>(AProcessId);
  // To kill, 0 or a negative id would mean a whole group of processes.
  if (Pid <= 0) return 0;
  // Listing needs nothing held: a process gone meanwhile fails its name read.
  if (AAccess == TProcessAccess::List) {
    auto Process = std::make_unique<TProcess>();
    Process->Pid = Pid;
    return reinterpret_cast<TProcessHandle>(Process.release());
  }
  struct stat Info;
  if (::stat(ProcPath(Pid, "").c_str(), &Info) != 0) return 0;
  auto Process = std::make_unique<TProcess>();
  Process->Pid = Pid;
  // The pidfd holds on to this very process; the executable tells that the
  // id still names the process that was listed.
  Process->PidFd = PidFdOpen(Pid);
  // Only a kernel without the call may go on without a pidfd; any other error means the process
  // cannot be held.
  if (Process->PidFd < 0 && errno != ENOSYS) return 0;
  std::string Executable;
  // Checked after the pidfd is open: done earlier, the id could pass to another process between
  // check and opening. An empty expected path skips the check.
  if (!AExpectedExecutable.empty() &&
      (!ReadExecutable(Pid, Executable) || Executable != NativePath(AExpectedExecutable))) {
    // The record does not close its descriptor itself.
    if (Process->PidFd >= 0) ::close(Process->PidFd);
    return 0;
  }
  return reinterpret_cast<TProcessHandle>(Process.release());
}

// Frees the handle and leaves the process running. A null handle is accepted.
void CloseProcess(TProcessHandle AProcess) {
  TProcess* Process = Get(AProcess);
  if (Process == nullptr) return;
  if (Process->PidFd >= 0) ::close(Process->PidFd);
  delete Process;
}

bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes, uint32_t& ABytesNeeded) {
  TProcess* Process = Get(AProcess);
  if (Process == nullptr) return false;
  Process->Modules = ReadModules(Process->Pid);
  Process->ModulesRead = true;
  // Processes with no mapped file, or whose map cannot be read, count as a failure.
  if (Process->Modules.empty()) return false;
  const size_t Fit = std::min<size_t>(Process->Modules.size(), ASizeBytes / sizeof(uintptr_t));
  for (size_t I = 0; I < Fit; ++I) AModules[I] = Process->Modules[I].Address;
  // The size of the whole list, even when less was copied: three modules with 8-byte addresses and
  // room for 16 bytes give two entries and 24 here.
  ABytesNeeded = static_cast<uint32_t>(Process->Modules.size() * sizeof(uintptr_t));
  return true;
}

bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer, uint32_t ASize) {
  TProcess* Process = Get(AProcess);
  if (Process == nullptr) return false;
  std::string Path;
  // Address 0 stands for the program itself.
  if (AModule == 0) {
    if (!ReadExecutable(Process->Pid, Path)) return false;
    return CopyName(Path, ABuffer, ASize);
  }
  if (!Process->ModulesRead) Process->Modules = ReadModules(Process->Pid);
  for (const TModule& Module : Process->Modules)
    if (Module.Address == AModule) return CopyName(Module.Path, ABuffer, ASize);
  return false;
}

// Only asks: a program may handle or ignore SIGTERM, and nothing here waits for it to end.
void RequestClose(TProcessHandle AProcess) {
  TProcess* Process = Get(AProcess);
  if (Process == nullptr) return;
  // A stopped program must run to act on the request.
  if (Signal(*Process, SIGTERM)) Signal(*Process, SIGCONT);
}

TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds) {
  TProcess* Process = Get(AProcess);
  if (Process == nullptr) return TWaitResult::Failed;
  if (Process->PidFd >= 0) {
    // A pidfd becomes readable when its process ends.
    pollfd Poll{Process->PidFd, POLLIN, 0};
    int Result;
    while ((Result = ::poll(&Poll, 1, static_cast<int>(AMilliseconds))) < 0 && errno == EINTR) {
    }
    return Result > 0 ? TWaitResult::Ended : Result == 0 ? TWaitResult::TimedOut : TWaitResult::Failed;
  }
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
  // The process is checked before the deadline, so a wait of 0 milliseconds still notices one that
  // has ended.
  while (!HasEnded(Process->Pid)) {
    if (std::chrono::steady_clock::now() >= Deadline) return TWaitResult::TimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return TWaitResult::Ended;
}

// True means only that the signal was sent; the end itself is seen by waiting.
bool KillProcess(TProcessHandle AProcess) {
  TProcess* Process = Get(AProcess);
  return Process != nullptr && Signal(*Process, SIGKILL);
}

}  // namespace platform::posix
