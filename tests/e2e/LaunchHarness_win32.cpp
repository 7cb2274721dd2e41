#include <fcntl.h>

#include <vector>

#include "platform/Services.h"
#include "platform/win32/WindowsSupport.h"
// After <windows.h>, which it needs.
#include <tlhelp32.h>
#include "tests/e2e/LaunchHarness.h"
#include "tests/e2e/LauncherProcess.h"
#include "tests/e2e/MessageBoxes_win32.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/TestFiles.h"

namespace e2e {

namespace {

using platform::win32::FromWide;
using platform::win32::TScopedHandle;
using platform::win32::Wide;

// A box's title and text: the first box's, or the last one's after it.
void RecordBox(HWND ABox, TLaunchResult& AResult) {
  const Text Title = boxes::WindowText(ABox);
  const Text Message = boxes::Message(ABox);
  // An empty title stands for "nothing recorded yet". From the second box on, the Last pair is
  // overwritten, so with three boxes the result holds the first and the third.
  if (AResult.Title.empty()) {
    AResult.Title = Title;
    AResult.Message = Message;
  } else {
    AResult.LastTitle = Title;
    AResult.LastMessage = Message;
  }
}

// Presses the box's only button, or the answer asked for (No unless Yes) on
// a question.
void AnswerBox(HWND ABox, const std::optional<int>& AAnswer) {
  // An empty AAnswer never compares equal to mrYes, so a question without a requested answer gets
  // No.
  boxes::Press(ABox, !boxes::IsQuestion(ABox) ? IDOK : AAnswer == platform::mrYes ? IDYES : IDNO);
}

// The caller's ends of a tied launcher's pipes (TTie): the writing end of
// its input and the reading end of its output; none where there are none.
struct TCallerEnds {
  HANDLE Input = nullptr;
  HANDLE Output = nullptr;
  // Resets each handle, so closing again is harmless: CallerGoes may come first and the destructor
  // still calls this.
  void Close() {
    for (HANDLE* End : {&Input, &Output})
      if (*End != nullptr) {
        ::CloseHandle(*End);
        *End = nullptr;
      }
  }
};

// The launcher as the shell starts it. Tied, as the Linux launcher starts
// the Windows one: its input and output pipes whose other ends ACaller gets
// (closed at once for a caller already gone).
bool StartLauncher(const TLaunchRequest& ARequest, TCallerEnds& ACaller, PROCESS_INFORMATION& AInfo) {
  testing_support::TSpawnRequest Spawn;
  // As the shell writes it: "%1", with no escapes, which the launcher knows none of.
  Spawn.CommandLine = "\"" + TextToUtf8(ARequest.Launcher) + "\"";
  if (ARequest.Argument) Spawn.CommandLine += " \"" + TextToUtf8(*ARequest.Argument) + "\"";
  Spawn.Folder = TextToUtf8(ARequest.WorkingFolder);
  HANDLE Input = nullptr, Output = nullptr;
  if (ARequest.Tie != TTie::None) {
    SECURITY_ATTRIBUTES Inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&Input, &ACaller.Input, &Inheritable, 0)) return false;
    if (!::CreatePipe(&ACaller.Output, &Output, &Inheritable, 0)) {
      ::CloseHandle(Input);
      ACaller.Close();
      return false;
    }
    // The caller's own ends stay here.
    ::SetHandleInformation(ACaller.Input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(ACaller.Output, HANDLE_FLAG_INHERIT, 0);
    if (ARequest.Tie == TTie::CallerGone) ACaller.Close();
    Spawn.Input = testing_support::SameAs(Input);
    Spawn.Output = testing_support::SameAs(Output);
    Spawn.Environment = testing_support::EnvironmentWithout({"KAL_HANDOVER_INPUT"});
    Spawn.Environment.push_back("KAL_HANDOVER_INPUT=1");
  }
  const testing_support::TSpawned Started = testing_support::SpawnProgram(Spawn);
  if (Input != nullptr) ::CloseHandle(Input);
  if (Output != nullptr) ::CloseHandle(Output);
  if (!Started.Started) return false;
  AInfo.hProcess = Started.Process;
  AInfo.hThread = Started.Thread;
  AInfo.dwProcessId = Started.Id;
  return true;
}

}  // namespace

// Runs one launch to its end in a single loop: wait for the process, look for a box, record it,
// answer it. When the launcher cannot be started, the result keeps its exit code of -1 and empty
// texts.
TLaunchResult RunLauncher(const TLaunchRequest& ARequest) {
  TLaunchResult Result;
  TCallerEnds Caller;
  PROCESS_INFORMATION Info{};
  if (!StartLauncher(ARequest, Caller, Info)) return Result;
  TScopedHandle Process(Info.hProcess);
  TScopedHandle Thread(Info.hThread);

  const ULONGLONG Deadline = ::GetTickCount64() + testing_support::ProgramCeilingMilliseconds;
  HWND Answered = nullptr;
  // The 50 ms wait on the process is also the pause between two looks at the screen.
  while (::WaitForSingleObject(Process.Get(), 50) == WAIT_TIMEOUT) {
    if (::GetTickCount64() > Deadline) {
      ::TerminateProcess(Process.Get(), 255);
      break;
    }
    const HWND Box = boxes::FindOfProcess(Info.dwProcessId);
    // A box stays on the screen a moment after it was answered.
    if (Box == nullptr || Box == Answered) continue;
    // Remembers the window just handled; without it the next pass could record the same box again
    // as the last message.
    Answered = Box;
    RecordBox(Box, Result);
    AnswerBox(Box, ARequest.Answer);
  }
  // Held until the launcher is done: with TTie::CallerHere an earlier close would look like the
  // caller's death in the middle of the launch.
  Caller.Close();
  DWORD ExitCode = 0;
  ::GetExitCodeProcess(Process.Get(), &ExitCode);
  Result.ExitCode = static_cast<int>(ExitCode);
  return Result;
}

TToolResult RunTool(const Text& AProgram, const std::vector<Text>& AArguments, const Text& AWorkingFolder,
                    const Text&) {
  TToolResult Result;
  SECURITY_ATTRIBUTES Inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE ReadEnd = nullptr, WriteEnd = nullptr;
  if (!::CreatePipe(&ReadEnd, &WriteEnd, &Inheritable, 0)) return Result;
  TScopedHandle Reader(ReadEnd);
  ::SetHandleInformation(ReadEnd, HANDLE_FLAG_INHERIT, 0);
  testing_support::TSpawnRequest Spawn;
  // Each argument in double quotes, as the launcher's tools split it.
  Spawn.CommandLine = "\"" + TextToUtf8(AProgram) + "\"";
  for (const Text& Argument : AArguments) Spawn.CommandLine += " \"" + TextToUtf8(Argument) + "\"";
  Spawn.Folder = TextToUtf8(AWorkingFolder);
  Spawn.Input = testing_support::OpenedFile("NUL", O_RDONLY);
  Spawn.Output = testing_support::SameAs(WriteEnd);
  Spawn.NoConsoleWindow = true;
  const testing_support::TSpawned Started = testing_support::SpawnProgram(Spawn);
  ::CloseHandle(WriteEnd);
  if (!Started.Started) return Result;
  TScopedHandle Process(Started.Process);
  TScopedHandle Thread(Started.Thread);
  char Chunk[4096];
  DWORD Got = 0;
  while (::ReadFile(Reader.Get(), Chunk, sizeof Chunk, &Got, nullptr) && Got > 0)
    Result.Output.append(Chunk, Got);
  ::WaitForSingleObject(Process.Get(), testing_support::ProgramCeilingMilliseconds);
  DWORD ExitCode = 0;
  ::GetExitCodeProcess(Process.Get(), &ExitCode);
  Result.ExitCode = static_cast<int>(ExitCode);
  return Result;
}

std::optional<Text> WaitForBoxOf(uint32_t AProcessId, uint32_t AMilliseconds) {
  const ULONGLONG Deadline = ::GetTickCount64() + AMilliseconds;
  for (;;) {
    if (const HWND Box = boxes::FindOfProcess(AProcessId)) return boxes::Message(Box);
    if (::GetTickCount64() >= Deadline) return std::nullopt;
    ::Sleep(50);
  }
}

bool AnswerBoxOf(uint32_t AProcessId, int AAnswer) {
  const HWND Box = boxes::FindOfProcess(AProcessId);
  const int Button = AAnswer == platform::mrYes ? IDYES : AAnswer == platform::mrNo ? IDNO : IDCANCEL;
  return Box != nullptr && boxes::Press(Box, Button);
}

std::vector<Text> ProcessFiles() {
  std::vector<Text> Files;
  const TScopedHandle Snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!Snapshot.IsValid()) return Files;
  PROCESSENTRY32W Entry{};
  // The size must be filled in before the first call, or Process32FirstW fails and the list stays
  // empty.
  Entry.dwSize = sizeof(Entry);
  for (BOOL More = ::Process32FirstW(Snapshot.Get(), &Entry); More; More = ::Process32NextW(Snapshot.Get(), &Entry)) {
    // The image name the system keeps, readable before the process ran.
    const TScopedHandle Process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Entry.th32ProcessID));
    // Size goes in as the room in characters, 260 * 4 = 1040, and comes back as the length of the
    // name. A process that cannot be opened or named is left out of the list.
    wchar_t Name[MAX_PATH * 4] = {};
    DWORD Size = MAX_PATH * 4;
    if (Process.IsValid() && ::QueryFullProcessImageNameW(Process.Get(), 0, Name, &Size))
      Files.push_back(FromWide(Name, Size));
  }
  return Files;
}


struct TLauncherProcess::TState {
  PROCESS_INFORMATION Info{};
  TCallerEnds Caller;
  // The answer from the request; when it is empty, a question is left open until the test calls
  // Answer.
  std::optional<int> AutoAnswer;
  TLaunchResult Result;
  // The box that was last read, and whether it was answered.
  HWND Box = nullptr;
  bool Answered = false;

  // Whatever is not a timeout counts as ended, a failed wait too, so the loops that ask cannot go
  // on with a handle that cannot be waited for.
  bool Ended(DWORD AMilliseconds) const { return ::WaitForSingleObject(Info.hProcess, AMilliseconds) != WAIT_TIMEOUT; }

  // Reads a box not seen before and, with an answer to give at once, answers it.
  void LookAtBoxes() {
    const HWND Found = boxes::FindOfProcess(Info.dwProcessId);
    // A box stays on the screen a moment after it was answered.
    if (Found == nullptr || Found == Box) return;
    Box = Found;
    Answered = false;
    RecordBox(Box, Result);
    // A box that is no question has only one way on, so it is pressed at once; left open, it would
    // hold the launcher until the ceiling.
    if (AutoAnswer || !boxes::IsQuestion(Box)) Answer(AutoAnswer);
  }

  void Answer(const std::optional<int>& AAnswer) {
    // Nothing is pressed before a box was read, nor twice on the same box. LookAtBoxes clears
    // Answered when a new box comes.
    if (Box == nullptr || Answered) return;
    AnswerBox(Box, AAnswer);
    Answered = true;
  }
};

TLauncherProcess::TLauncherProcess(const TLaunchRequest& ARequest) : FState(std::make_unique<TState>()) {
  FState->AutoAnswer = ARequest.Answer;
  // A null process handle is the mark Started goes by, so a failed start leaves the whole
  // structure cleared.
  if (!StartLauncher(ARequest, FState->Caller, FState->Info)) FState->Info = PROCESS_INFORMATION{};
}

TLauncherProcess::~TLauncherProcess() {
  // Kill waits for the process through its handle, so it has to run before the handles are closed.
  Kill();
  if (FState->Info.hProcess != nullptr) ::CloseHandle(FState->Info.hProcess);
  if (FState->Info.hThread != nullptr) ::CloseHandle(FState->Info.hThread);
  FState->Caller.Close();
}

bool TLauncherProcess::Started() const { return FState->Info.hProcess != nullptr; }

std::optional<Text> TLauncherProcess::WaitForQuestion(uint32_t AMilliseconds) {
  if (!Started()) return std::nullopt;
  const ULONGLONG Deadline = ::GetTickCount64() + AMilliseconds;
  while (::GetTickCount64() < Deadline) {
    const bool Ended = FState->Ended(50);
    FState->LookAtBoxes();
    if (FState->Box != nullptr && boxes::IsQuestion(FState->Box))
      return testing_support::WithLineFeeds(FState->Result.LastTitle.empty() ? FState->Result.Message
                                                                            : FState->Result.LastMessage);
    if (Ended) return std::nullopt;
  }
  return std::nullopt;
}

void TLauncherProcess::Answer(int AAnswer) { FState->Answer(AAnswer); }

TLaunchResult TLauncherProcess::WaitForEnd() {
  if (!Started()) return TLaunchResult{};
  const ULONGLONG Deadline = ::GetTickCount64() + testing_support::ProgramCeilingMilliseconds;
  while (!FState->Ended(50)) {
    if (::GetTickCount64() > Deadline) {
      Kill();
      // Kill leaves 255 as the process's exit code; -1 is what tells the test that the ceiling was
      // reached.
      FState->Result.ExitCode = -1;
      return FState->Result;
    }
    FState->LookAtBoxes();
  }
  DWORD ExitCode = 0;
  ::GetExitCodeProcess(FState->Info.hProcess, &ExitCode);
  FState->Result.ExitCode = static_cast<int>(ExitCode);
  return FState->Result;
}

void TLauncherProcess::Kill() {
  if (!Started() || FState->Ended(0)) return;
  ::TerminateProcess(FState->Info.hProcess, 255);
  ::WaitForSingleObject(FState->Info.hProcess, INFINITE);
}

void TLauncherProcess::CallerGoes() { FState->Caller.Close(); }

// A child process gets a copy of our environment, so the launcher passes the variable on to what
// it starts. Launchers started before this call do not have it.
void KeepStartedProgramsRunning() { ::SetEnvironmentVariableW(L"KAL_SUITE_STAYS", L"1"); }

}  // namespace e2e
