#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Services.h"
#include "process/RunningProcesses.h"
#include "tests/e2e/LaunchHarness.h"
#include "tests/e2e/LauncherProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"

namespace e2e {

namespace {

// The launcher's environment: ours, with no display (messages go to stderr)
// and a private configuration folder, which also keeps the launch lock: no
// runtime folder shared with the test's session.
std::vector<std::string> ChildEnvironment(const Text& AUserFolder) {
  std::vector<std::string> Result =
      testing_support::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"});
  Result.push_back("XDG_CONFIG_HOME=" + TextToUtf8(AUserFolder));
  return Result;
}

// The caller's ends of a tied launcher's pipes (TTie): the writing end of
// its input and the reading end of its output; -1 where there are none.
struct TCallerEnds {
  int Input = -1;
  int Output = -1;
  void Close() {
    for (int* End : {&Input, &Output})
      if (*End >= 0) {
        ::close(*End);
        *End = -1;
      }
  }
};

// The launcher as a user starts it: its input a terminal (ATerminal, a
// file name), where it asks; its messages on stderr, into AErrorPipe. Tied,
// as the Linux launcher starts the Windows one: its input and output pipes
// whose other ends ACaller gets (closed at once for a caller already gone).
pid_t StartLauncher(const TLaunchRequest& ARequest, const std::string& ATerminal, int AErrorPipe,
                    TCallerEnds& ACaller) {
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = {TextToUtf8(ARequest.Launcher)};
  if (ARequest.Argument) Spawn.Arguments.push_back(TextToNativeBytes(*ARequest.Argument));
  Spawn.Environment = ChildEnvironment(ARequest.UserFolder);
  Spawn.Folder = TextToNativeBytes(ARequest.WorkingFolder);
  Spawn.Input = testing_support::OpenedFile(ATerminal, O_RDWR);
  Spawn.Output = testing_support::OpenedFile("/dev/null", O_WRONLY);
  Spawn.Error = testing_support::SameAs(AErrorPipe);
  if (ARequest.Tie == TTie::None) return testing_support::SpawnProgram(Spawn).Pid();
  int Input[2], Output[2];
  if (::pipe2(Input, O_CLOEXEC) != 0) return -1;
  if (::pipe2(Output, O_CLOEXEC) != 0) {
    ::close(Input[0]);
    ::close(Input[1]);
    return -1;
  }
  ACaller.Input = Input[1];
  ACaller.Output = Output[0];
  if (ARequest.Tie == TTie::CallerGone) ACaller.Close();
  Spawn.Environment.push_back("KAL_HANDOVER_INPUT=1");
  Spawn.Input = testing_support::SameAs(Input[0]);
  Spawn.Output = testing_support::SameAs(Output[1]);
  const pid_t Child = testing_support::SpawnProgram(Spawn).Pid();
  ::close(Input[0]);
  ::close(Output[1]);
  return Child;
}

// "Title: text" with its line end, as the launcher writes a message.
void SplitMessage(std::string AOutput, Text& ATitle, Text& AMessage) {
  if (!AOutput.empty() && AOutput.back() == '\n') AOutput.pop_back();
  const size_t Colon = AOutput.find(": ");
  if (Colon != std::string::npos) {
    ATitle = Utf8ToText(AOutput.substr(0, Colon));
    AMessage = Utf8ToText(AOutput.substr(Colon + 2));
  } else {
    AMessage = Utf8ToText(AOutput);
  }
}

// A message reads "Title: text" and ends with a line end; a question is
// followed by its prompt, and whatever is shown after the answer by that.
void ReadMessages(std::string AOutput, TLaunchResult& AResult) {
  std::string Later;
  const size_t Prompt = AOutput.find("[Y/n] ");
  if (Prompt != std::string::npos) {
    Later = AOutput.substr(Prompt + 6);
    AOutput.erase(Prompt);
  }
  SplitMessage(AOutput, AResult.Title, AResult.Message);
  SplitMessage(Later, AResult.LastTitle, AResult.LastMessage);
}

}  // namespace

TLaunchResult RunLauncher(const TLaunchRequest& ARequest) {
  TLaunchResult Result;
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return Result;

  // An answer is typed at a terminal: the launcher's input is a pseudo-terminal.
  int Terminal = -1;
  std::string TerminalName = "/dev/null";
  if (ARequest.Answer) {
    Terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Terminal < 0 || ::grantpt(Terminal) != 0 || ::unlockpt(Terminal) != 0) return Result;
    TerminalName = ::ptsname(Terminal);
    const std::string Typed = *ARequest.Answer == platform::mrYes ? "y\n" : "n\n";
    if (::write(Terminal, Typed.data(), Typed.size()) != static_cast<ssize_t>(Typed.size())) return Result;
  }
  TCallerEnds Caller;
  const pid_t Child = StartLauncher(ARequest, TerminalName, Pipe[1], Caller);
  ::close(Pipe[1]);
  if (Child < 0) {
    ::close(Pipe[0]);
    if (Terminal >= 0) ::close(Terminal);
    return Result;
  }

  // Read stderr to its end (the launcher's own end, or the ceiling).
  std::string Output;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing_support::ProgramCeilingMilliseconds);
  char Buffer[4096];
  while (std::chrono::steady_clock::now() < Deadline) {
    pollfd Poll{Pipe[0], POLLIN, 0};
    if (::poll(&Poll, 1, 100) <= 0) continue;
    const ssize_t Got = ::read(Pipe[0], Buffer, sizeof Buffer);
    if (Got <= 0) break;
    Output.append(Buffer, static_cast<size_t>(Got));
  }
  ::close(Pipe[0]);
  if (Terminal >= 0) ::close(Terminal);
  Caller.Close();
  int Status = 0;
  if (::waitpid(Child, &Status, WNOHANG) == 0) {
    ::kill(Child, SIGKILL);
    ::waitpid(Child, &Status, 0);
  }
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;

  ReadMessages(Output, Result);
  return Result;
}

TToolResult RunTool(const Text& AProgram, const std::vector<Text>& AArguments, const Text& AWorkingFolder,
                    const Text& AUserFolder) {
  TToolResult Result;
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return Result;
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = {TextToNativeBytes(AProgram)};
  for (const Text& Argument : AArguments) Spawn.Arguments.push_back(TextToNativeBytes(Argument));
  Spawn.Environment = ChildEnvironment(AUserFolder);
  Spawn.Folder = TextToNativeBytes(AWorkingFolder);
  Spawn.Input = testing_support::OpenedFile("/dev/null", O_RDONLY);
  Spawn.Output = testing_support::SameAs(Pipe[1]);
  const pid_t Child = testing_support::SpawnProgram(Spawn).Pid();
  ::close(Pipe[1]);
  if (Child < 0) {
    ::close(Pipe[0]);
    return Result;
  }
  char Buffer[4096];
  ssize_t Got;
  while ((Got = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0 || (Got < 0 && errno == EINTR))
    if (Got > 0) Result.Output.append(Buffer, static_cast<size_t>(Got));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Result;
}

struct TLauncherProcess::TState {
  pid_t Pid = -1;
  int Output = -1;    // the read end of its stderr
  int Terminal = -1;  // where an answer is typed
  TCallerEnds Caller;
  std::string Shown;
  std::optional<int> Status;

  // Reads what it wrote, waiting up to AMilliseconds for it; false when
  // there was nothing to read. A started program may hold the pipe open
  // after the launcher ended, so the end is told by the launcher's exit.
  bool ReadSome(int AMilliseconds) {
    pollfd Poll{Output, POLLIN, 0};
    if (::poll(&Poll, 1, AMilliseconds) <= 0) return false;
    char Buffer[4096];
    const ssize_t Got = ::read(Output, Buffer, sizeof Buffer);
    if (Got <= 0) return false;
    Shown.append(Buffer, static_cast<size_t>(Got));
    return true;
  }

  // Everything written so far.
  void Drain() {
    while (ReadSome(0)) {
    }
  }

  bool Ended() {
    int Result = 0;
    if (!Status && ::waitpid(Pid, &Result, WNOHANG) == Pid) Status = Result;
    return Status.has_value();
  }
};

TLauncherProcess::TLauncherProcess(const TLaunchRequest& ARequest) : FState(std::make_unique<TState>()) {
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return;
  FState->Output = Pipe[0];
  // A question is asked at a terminal: the launcher's input is a pseudo-terminal.
  FState->Terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FState->Terminal < 0 || ::grantpt(FState->Terminal) != 0 || ::unlockpt(FState->Terminal) != 0) {
    ::close(Pipe[1]);
    return;
  }
  char TerminalName[256];
  if (::ptsname_r(FState->Terminal, TerminalName, sizeof TerminalName) != 0) {
    ::close(Pipe[1]);
    return;
  }
  if (ARequest.Answer) Answer(*ARequest.Answer);
  FState->Pid = StartLauncher(ARequest, TerminalName, Pipe[1], FState->Caller);
  ::close(Pipe[1]);
}

TLauncherProcess::~TLauncherProcess() {
  if (Started() && !FState->Ended()) Kill();
  if (FState->Output >= 0) ::close(FState->Output);
  if (FState->Terminal >= 0) ::close(FState->Terminal);
  FState->Caller.Close();
}

bool TLauncherProcess::Started() const { return FState->Pid > 0; }

std::optional<Text> TLauncherProcess::WaitForQuestion(uint32_t AMilliseconds) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
  size_t Prompt;
  while ((Prompt = FState->Shown.find("[Y/n] ")) == std::string::npos) {
    if (!Started() || std::chrono::steady_clock::now() >= Deadline) return std::nullopt;
    if (FState->Ended()) {
      FState->Drain();
      if (FState->Shown.find("[Y/n] ") == std::string::npos) return std::nullopt;
    } else {
      FState->ReadSome(50);
    }
  }
  Text Title, Message;
  SplitMessage(FState->Shown.substr(0, Prompt), Title, Message);
  return Message;
}

void TLauncherProcess::Answer(int AAnswer) {
  const std::string Typed = AAnswer == platform::mrYes ? "y\n" : "n\n";
  [[maybe_unused]] const ssize_t Ignored = ::write(FState->Terminal, Typed.data(), Typed.size());
}

TLaunchResult TLauncherProcess::WaitForEnd() {
  TLaunchResult Result;
  if (!Started()) return Result;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing_support::ProgramCeilingMilliseconds);
  while (!FState->Ended() && std::chrono::steady_clock::now() < Deadline) FState->ReadSome(50);
  if (!FState->Ended()) Kill();
  // What it wrote before it ended is in the pipe.
  FState->Drain();
  Result.ExitCode = FState->Status && WIFEXITED(*FState->Status) ? WEXITSTATUS(*FState->Status) : -1;
  ReadMessages(FState->Shown, Result);
  return Result;
}

void TLauncherProcess::Kill() {
  if (!Started() || FState->Ended()) return;
  ::kill(FState->Pid, SIGKILL);
  int Status = 0;
  if (::waitpid(FState->Pid, &Status, 0) == FState->Pid) FState->Status = Status;
}

void TLauncherProcess::CallerGoes() { FState->Caller.Close(); }

std::vector<Text> ProcessFiles() {
  std::vector<Text> Files;
  const TRunningProcesses Processes;
  for (int32_t I = 0; I < Processes.Count(); ++I) Files.push_back(Processes.ProcessList(I)->Filename);
  return Files;
}

void KeepStartedProgramsRunning() { ::setenv("KAL_SUITE_STAYS", "1", 1); }

// A session's close request is a signal here: it shows no box of its own.
std::optional<Text> WaitForBoxOf(uint32_t, uint32_t) { return std::nullopt; }
bool AnswerBoxOf(uint32_t, int) { return false; }

}  // namespace e2e
