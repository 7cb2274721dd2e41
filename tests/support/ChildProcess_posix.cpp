#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"

namespace testing_support {

namespace {

using TClock = std::chrono::steady_clock;

// Milliseconds left until ADeadline, at most a second so that a notice
// missed for any reason costs a second, not the ceiling.
int SliceUntil(TClock::time_point ADeadline) {
  const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(ADeadline - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(Left, 0, 1000));
}

// Waits for AFd to become readable and drains it; false at ADeadline.
bool WaitReadable(int AFd, TClock::time_point ADeadline) {
  if (TClock::now() >= ADeadline) return false;
  pollfd Poll{AFd, POLLIN, 0};
  if (::poll(&Poll, 1, SliceUntil(ADeadline)) > 0) {
    char Events[4096];
    [[maybe_unused]] const ssize_t Ignored = ::read(AFd, Events, sizeof Events);
  }
  return true;
}

}  // namespace

bool WaitForFile(const std::filesystem::path& APath, uint32_t AMilliseconds) {
  const auto Deadline = TClock::now() + std::chrono::milliseconds(AMilliseconds);
  // Watching before looking, so that a file made in between is not missed.
  const int Notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (Notify >= 0) ::inotify_add_watch(Notify, APath.parent_path().c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
  bool Found = std::filesystem::exists(APath);
  while (!Found && Notify >= 0 && WaitReadable(Notify, Deadline)) Found = std::filesystem::exists(APath);
  if (Notify >= 0) ::close(Notify);
  return Found;
}

struct TChildProcess::TState {
  pid_t Pid = -1;
  bool Reaped = false;
};

TChildProcess::TChildProcess(const std::filesystem::path& AProgram, const std::string& AArgument)
    : FState(std::make_unique<TState>()) {
  TSpawnRequest Spawn;
  Spawn.Arguments = {AProgram.string(), AArgument};
  FState->Pid = SpawnProgram(Spawn).Pid();
}

TChildProcess::~TChildProcess() {
  if (Started() && !FState->Reaped) {
    ::kill(FState->Pid, SIGKILL);
    ::waitpid(FState->Pid, nullptr, 0);
  }
}

bool TChildProcess::Started() const { return FState->Pid > 0; }

uint32_t TChildProcess::Id() const { return static_cast<uint32_t>(FState->Pid); }

bool TChildProcess::WaitForEnd(uint32_t AMilliseconds) {
  if (FState->Reaped) return true;
  const auto Deadline = TClock::now() + std::chrono::milliseconds(AMilliseconds);
  // A process descriptor becomes readable when the program ends.
  const int Fd = static_cast<int>(::syscall(SYS_pidfd_open, FState->Pid, 0));
  if (Fd < 0) return false;
  do {
    if (::waitpid(FState->Pid, nullptr, WNOHANG) == FState->Pid) FState->Reaped = true;
  } while (!FState->Reaped && WaitReadable(Fd, Deadline));
  ::close(Fd);
  return FState->Reaped;
}

}  // namespace testing_support
