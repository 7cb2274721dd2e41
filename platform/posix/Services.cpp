#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProgramFormat.h"
#include "platform/Services.h"
#include "platform/posix/Dialogs.h"
#include "platform/posix/PosixSupport.h"
#include "platform/posix/ProgramRun.h"
#include "platform/posix/Processes.h"

extern char** environ;

namespace platform {

namespace {

Text TitleOf(TMsgDlgType AKind) {
  switch (AKind) {
    case TMsgDlgType::Information: return u"Information";
    case TMsgDlgType::Confirmation: return u"Confirm";
    case TMsgDlgType::Error: return u"Error";
  }
  return Text();
}

// Copies AValue with its terminator when it fits in ASize characters.
bool CopyIfFits(const Text& AValue, char16_t* ABuffer, uint32_t ASize) {
  if (AValue.empty() || AValue.size() >= ASize) return false;
  AValue.copy(ABuffer, AValue.size());
  ABuffer[AValue.size()] = u'\0';
  return true;
}

// The dynamic loader's exit status when it cannot load a program's shared
// libraries or bind a symbol from one; it says why on standard error.
constexpr int LoaderFailureStatus = 127;

// Waits until the started child has ended or StartWaitMilliseconds have
// passed. A child that ended with the loader's status never ran. One still
// alive is left to run on: the launcher does not wait for it any longer.
TStartResult SeeItStart(pid_t AChild) {
  int Status = 0;
  pid_t Ended = 0;
  const posix::TScopedFd ChildFd(static_cast<int>(::syscall(SYS_pidfd_open, AChild, 0)));
  if (ChildFd.Get() >= 0) {
    pollfd Watched{ChildFd.Get(), POLLIN, 0};
    int Ready;
    while ((Ready = ::poll(&Watched, 1, static_cast<int>(StartWaitMilliseconds))) < 0 && errno == EINTR) {
    }
    if (Ready > 0)
      while ((Ended = ::waitpid(AChild, &Status, 0)) < 0 && errno == EINTR) {
      }
  } else {
    // No pidfd (an old kernel): polled.
    for (uint32_t Waited = 0; Waited < StartWaitMilliseconds && Ended == 0; Waited += 10) {
      Ended = ::waitpid(AChild, &Status, WNOHANG);
      if (Ended == 0) {
        timespec Pause{0, 10 * 1000000L};
        ::nanosleep(&Pause, nullptr);
      }
    }
  }
  if (Ended == AChild && WIFEXITED(Status) && WEXITSTATUS(Status) == LoaderFailureStatus)
    return {false, u"The system could not load it: a shared library it needs, or a symbol in one, is missing "
                   u"(exit status 127)."};
  return {true, Text()};
}

struct TUserEntry {
  std::string Name;
  std::string Home;
};

// The effective user's entry in the user database.
std::optional<TUserEntry> EffectiveUser() {
  std::vector<char> Scratch(16384);
  passwd Entry;
  passwd* Found = nullptr;
  if (::getpwuid_r(::geteuid(), &Entry, Scratch.data(), Scratch.size(), &Found) != 0 || Found == nullptr)
    return std::nullopt;
  return TUserEntry{Found->pw_name != nullptr ? Found->pw_name : "", Found->pw_dir != nullptr ? Found->pw_dir : ""};
}

}  // namespace

Text posix::ConfigurationFolder() {
  // The XDG rules: a relative path in the variable is ignored.
  const char* Config = std::getenv("XDG_CONFIG_HOME");
  if (Config != nullptr && *Config == '/') return posix::FromNative(Config);
  const Text Home = posix::HomeFolder();
  return Home.empty() ? Text() : Home + u"/.config";
}

Text posix::HomeFolder() {
  const char* Home = std::getenv("HOME");
  if (Home != nullptr && *Home != '\0') return posix::FromNative(Home);
  // No HOME in the environment: the home folder the user database gives.
  const std::optional<TUserEntry> User = EffectiveUser();
  if (User && !User->Home.empty()) return posix::FromNative(User->Home);
  return Text();
}

namespace {

class TPosixServices final : public TSystemServices {
 public:
  int MessageDialog(const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons, int32_t, int32_t,
                    int32_t, const Text&) override {
    return posix::ShowMessage(TitleOf(AKind), AMessage, AKind, AButtons);
  }

  // A terminal has no mouse cursor to change.
  void SetBusyCursor() override {}

  TStartResult CheckProgram(const Text& AProgram) override {
    TStartResult Result;
    Result.Started = ProgramWouldStart(AProgram, Result.Reason);
    return Result;
  }

  TStartResult StartProgram(const TProgramStart& AStart) override {
    // The child changes folder before it runs the program; a relative path
    // still means what it means for the launcher, as it does on Windows.
    std::string Executable = posix::NativePath(AStart.Executable);
    if (Executable.find('/') != std::string::npos && Executable.front() != '/') {
      char Folder[4096];
      if (::getcwd(Folder, sizeof Folder) != nullptr) Executable = std::string(Folder) + "/" + Executable;
    }
    const std::string OpenArgument = posix::NativePath(AStart.OpenArgument);
    posix_spawn_file_actions_t Actions;
    if (const int Error = ::posix_spawn_file_actions_init(&Actions); Error != 0) return {false, posix::ErrorText(Error)};
    // The folder is set in the child only; an empty one fails the start,
    // as it does on Windows, rather than leaving the launcher's own.
    ::posix_spawn_file_actions_addchdir_np(&Actions, posix::NativePath(AStart.CurrentFolder).c_str());
    // The program lives on its own, as it does on Windows: a session of its
    // own (no controlling terminal, no hang-up when the launcher's terminal
    // closes), nothing of ours to read, and no signal mask or handling of ours.
    ::posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t Attributes;
    posix::InitOwnSessionAttributes(Attributes);
    char* Argv[] = {const_cast<char*>(Executable.c_str()), const_cast<char*>(OpenArgument.c_str()), nullptr};
    pid_t Child;
    // The C library reports a failed change of folder or exec as the result.
    const int Error = ::posix_spawn(&Child, Executable.c_str(), &Actions, &Attributes, Argv, environ);
    ::posix_spawnattr_destroy(&Attributes);
    ::posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0) return {false, posix::ErrorText(Error)};
    return SeeItStart(Child);
  }

  // execve either replaces the child or fails: there is no created but
  // held program to keep. Nothing is created; StartProgram starts it later,
  // after ProgramWouldStart foresaw what execve would say.
  TStartResult HoldProgram(const TProgramStart&, THeldProgram& AHeld) override {
    AHeld = THeldProgram{};
    return {true, Text()};
  }
  TStartResult ReleaseProgram(const THeldProgram&) override { return {true, Text()}; }
  void AbandonProgram(const THeldProgram&) override {}

  TRunResult RunToEnd(const TProgramRun& ARun) override { return posix::RunToEnd(ARun); }

  void ReportApplicationError(const Text& AKind, const Text& AMessage) override {
    posix::ShowMessage(u"Application Error", AKind + u": " + AMessage, TMsgDlgType::Error, mbOK);
  }

  uint32_t ReadWindowsFolder(char16_t* ABuffer, uint32_t ASize) override {
    const Text Folder = posix::ConfigurationFolder();
    if (Folder.empty()) return 0;
    if (Folder.size() >= ASize) return static_cast<uint32_t>(Folder.size() + 1);
    CopyIfFits(Folder, ABuffer, ASize);
    return static_cast<uint32_t>(Folder.size());
  }

  bool ReadLoginName(char16_t* ABuffer, uint32_t ASize) override {
    const std::optional<TUserEntry> User = EffectiveUser();
    return User && CopyIfFits(Utf8ToText(User->Name), ABuffer, ASize);
  }

  bool ReadComputerName(char16_t* ABuffer, uint32_t ASize) override {
    char Name[256] = {};
    if (::gethostname(Name, sizeof Name - 1) != 0) return false;
    return CopyIfFits(Utf8ToText(Name), ABuffer, ASize);
  }

  bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) override {
    return posix::EnumProcesses(AIds, ASizeBytes, ABytesReturned);
  }
  TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId, const Text& AExpected) override {
    return posix::OpenProcess(AAccess, AProcessId, AExpected);
  }
  void CloseProcess(TProcessHandle AProcess) override { posix::CloseProcess(AProcess); }
  bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes,
                          uint32_t& ABytesNeeded) override {
    return posix::EnumProcessModules(AProcess, AModules, ASizeBytes, ABytesNeeded);
  }
  bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer, uint32_t ASize) override {
    return posix::ReadModuleFileName(AProcess, AModule, ABuffer, ASize);
  }
  void RequestClose(TProcessHandle AProcess, uint32_t) override { posix::RequestClose(AProcess); }
  TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds) override {
    return posix::WaitForProcess(AProcess, AMilliseconds);
  }
  bool KillProcess(TProcessHandle AProcess, uint32_t) override { return posix::KillProcess(AProcess); }
  // A close request is a signal here, and a program's windows, if any, are
  // its display server's business.
  std::optional<std::vector<uintptr_t>> VisibleWindows(uint32_t) override { return std::nullopt; }

  void Sleep(uint32_t AMilliseconds) override {
    timespec Rest{static_cast<time_t>(AMilliseconds / 1000), static_cast<long>(AMilliseconds % 1000) * 1000000L};
    while (::nanosleep(&Rest, &Rest) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

std::unique_ptr<TSystemServices> CreateSystemServices() { return std::make_unique<TPosixServices>(); }

}  // namespace platform
