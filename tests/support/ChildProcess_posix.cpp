#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

extern char** environ;

namespace testing_support {

struct TChildProcess::TState {
  pid_t Pid = -1;
  bool Reaped = false;
};

TChildProcess::TChildProcess(const std::filesystem::path& AProgram, const std::string& AArgument)
    : FState(std::make_unique<TState>()) {
  std::string Program = AProgram.string();
  std::string Argument = AArgument;
  char* Argv[] = {Program.data(), Argument.data(), nullptr};
  if (::posix_spawn(&FState->Pid, Program.c_str(), nullptr, nullptr, Argv, environ) != 0) FState->Pid = -1;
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
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
  while (!FState->Reaped) {
    if (::waitpid(FState->Pid, nullptr, WNOHANG) == FState->Pid) FState->Reaped = true;
    else if (std::chrono::steady_clock::now() >= Deadline) return false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace testing_support
