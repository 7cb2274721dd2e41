/*
 * Starts a second program for a Windows test and waits for its end, or for a file to appear. The
 * constructor hands the work to SpawnProgram and keeps the handles in TState; the destructor ends
 * a program still running and closes them. WaitForFile uses none of this and watches the file's
 * folder instead.
 */
#include <algorithm>
#include <vector>

#include "platform/win32/WindowsSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/TestFiles.h"

namespace testing_support {

bool WaitForFile(const std::filesystem::path& APath, uint32_t AMilliseconds) {
  const ULONGLONG Deadline = ::GetTickCount64() + AMilliseconds;
  // Watching before looking, so that a file made in between is not missed.
  const HANDLE Change = ::FindFirstChangeNotificationW(APath.parent_path().c_str(), FALSE,
                                                       FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
  bool Found = std::filesystem::exists(APath);
  // When the folder cannot be watched, the one look above decides and nothing is waited for.
  while (!Found && Change != INVALID_HANDLE_VALUE) {
    const ULONGLONG Now = ::GetTickCount64();
    // With AMilliseconds 0 the file has still been looked for once. Past this line Deadline - Now
    // is above 0, so the unsigned difference cannot wrap.
    if (Now >= Deadline) break;
    // At most a second at a time, so that a notice missed costs a second.
    if (::WaitForSingleObject(Change, static_cast<DWORD>(std::min<ULONGLONG>(Deadline - Now, 1000))) == WAIT_OBJECT_0)
      ::FindNextChangeNotification(Change);
    Found = std::filesystem::exists(APath);
  }
  if (Change != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(Change);
  return Found;
}

struct TChildProcess::TState {
  PROCESS_INFORMATION Info{};
  bool Started = false;
};

TChildProcess::TChildProcess(const std::filesystem::path& AProgram, const std::string& AArgument)
    : FState(std::make_unique<TState>()) {
  TSpawnRequest Spawn;
  Spawn.Arguments = {TextToUtf8(ToText(AProgram)), AArgument};
  const TSpawned Started = SpawnProgram(Spawn);
  FState->Started = Started.Started;
  FState->Info.hProcess = Started.Process;
  FState->Info.hThread = Started.Thread;
  FState->Info.dwProcessId = Started.Id;
}

TChildProcess::~TChildProcess() {
  // A failed start left no process to end.
  if (!Started()) return;
  // A wait of 0 only asks whether it still runs. TerminateProcess returns before the process is
  // gone, hence the second wait.
  if (::WaitForSingleObject(FState->Info.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(FState->Info.hProcess, 1);
    ::WaitForSingleObject(FState->Info.hProcess, ProgramCeilingMilliseconds);
  }
  ::CloseHandle(FState->Info.hThread);
  ::CloseHandle(FState->Info.hProcess);
}

bool TChildProcess::Started() const { return FState->Started; }

uint32_t TChildProcess::Id() const { return FState->Info.dwProcessId; }

bool TChildProcess::WaitForEnd(uint32_t AMilliseconds) {
  return ::WaitForSingleObject(FState->Info.hProcess, AMilliseconds) == WAIT_OBJECT_0;
}

}  // namespace testing_support
