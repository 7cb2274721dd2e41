#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Services.h"
#include "platform/posix/Dialogs.h"
#include "platform/posix/PosixSupport.h"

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

class TPosixServices final : public TSystemServices {
 public:
  int MessageDialog(const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons, int32_t, int32_t,
                    int32_t, const Text&) override {
    return posix::ShowMessage(TitleOf(AKind), AMessage, AKind, AButtons);
  }

  // A terminal has no mouse cursor to change.
  void SetBusyCursor() override {}

  void StartProgram(const TProgramStart& AStart) override {
    // The child changes folder before it runs the program; a relative path
    // still means what it means for the launcher, as it does on Windows.
    std::string Executable = posix::NativePath(AStart.Executable);
    if (Executable.find('/') != std::string::npos && Executable.front() != '/') {
      char Folder[4096];
      if (::getcwd(Folder, sizeof Folder) != nullptr) Executable = std::string(Folder) + "/" + Executable;
    }
    const std::string OpenArgument = posix::NativePath(AStart.OpenArgument);
    posix_spawn_file_actions_t Actions;
    if (::posix_spawn_file_actions_init(&Actions) != 0) return;
    // The folder is set in the child only; an empty one fails the start,
    // as it does on Windows, rather than leaving the launcher's own.
    ::posix_spawn_file_actions_addchdir_np(&Actions, posix::NativePath(AStart.CurrentFolder).c_str());
    char* Argv[] = {const_cast<char*>(Executable.c_str()), const_cast<char*>(OpenArgument.c_str()), nullptr};
    pid_t Child;
    ::posix_spawn(&Child, Executable.c_str(), &Actions, nullptr, Argv, environ);
    ::posix_spawn_file_actions_destroy(&Actions);
  }

  void ReportApplicationError(const Text& AKind, const Text& AMessage) override {
    posix::ShowMessage(u"Application Error", AKind + u": " + AMessage, TMsgDlgType::Error, mbOK);
  }

  void Sleep(uint32_t AMilliseconds) override {
    timespec Rest{static_cast<time_t>(AMilliseconds / 1000), static_cast<long>(AMilliseconds % 1000) * 1000000L};
    while (::nanosleep(&Rest, &Rest) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

std::unique_ptr<TSystemServices> CreateSystemServices() { return std::make_unique<TPosixServices>(); }

}  // namespace platform
