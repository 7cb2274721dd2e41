#include <algorithm>
#include <vector>

#include "platform/ProgramFormat.h"
#include "platform/Services.h"
#include "platform/win32/ProgramRun.h"
#include "platform/win32/Processes.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

// A message box with Yes and No has no Cancel button, so Windows ignores
// Escape there. The confirmation box is subclassed as it opens, and the
// Cancel command that Escape sends answers No.
HHOOK ConfirmHook = nullptr;
WNDPROC ConfirmOriginalProc = nullptr;

LRESULT CALLBACK ConfirmProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == WM_COMMAND && LOWORD(AWParam) == IDCANCEL) {
    ::EndDialog(AWindow, IDNO);
    return 0;
  }
  return ::CallWindowProcW(ConfirmOriginalProc, AWindow, AMessage, AWParam, ALParam);
}

LRESULT CALLBACK ConfirmCbtHook(int ACode, WPARAM AWParam, LPARAM ALParam) {
  if (ACode == HCBT_ACTIVATE && ConfirmHook != nullptr) {
    const HWND Window = reinterpret_cast<HWND>(AWParam);
    ConfirmOriginalProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ConfirmProc)));
    const HHOOK Hook = ConfirmHook;
    ConfirmHook = nullptr;
    ::UnhookWindowsHookEx(Hook);
    return 0;
  }
  return ::CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

// A program that never ran ends at once; the wait is only a bound.
constexpr DWORD AbandonWaitMilliseconds = 10000;

bool SetJobLimits(HANDLE AJob, DWORD ALimits) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
  Limits.BasicLimitInformation.LimitFlags = ALimits;
  return ::SetInformationJobObject(AJob, JobObjectExtendedLimitInformation, &Limits, sizeof(Limits)) != FALSE;
}

// A job that kills the held program should the launcher end while it is
// held (killed, or crashed at its question): a suspended program would
// otherwise stay for good. Its own children break away from the job. None
// where the system refuses one (a launcher in a job that forbids it); the
// hold then works without it.
HANDLE KillOnCloseJobFor(HANDLE AProcess) {
  const HANDLE Job = ::CreateJobObjectW(nullptr, nullptr);
  if (Job == nullptr) return nullptr;
  if (SetJobLimits(Job, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK) &&
      ::AssignProcessToJobObject(Job, AProcess))
    return Job;
  ::CloseHandle(Job);
  return nullptr;
}

// The exit statuses with which the system's loader ends a program it could
// not prepare to run: such a program never ran a line of its own.
struct TLoaderStatus {
  DWORD Status;
  const char16_t* Words;
};
constexpr TLoaderStatus LoaderStatuses[] = {
    {0xC0000135, u"A DLL it needs was not found"},
    {0xC0000139, u"A function it needs was not found in a DLL it loads"},
    {0xC0000138, u"A function it needs, by its ordinal, was not found in a DLL it loads"},
    {0xC000007B, u"It, or a DLL it needs, is not a valid program for this system"},
    {0xC000012F, u"It, or a DLL it needs, is not a Windows program"},
    {0xC0000142, u"A DLL it needs could not be initialised"},
    {0xC0000018, u"It, or a DLL it needs, could not be placed in memory"},
    {0xC0150002, u"Its side-by-side configuration is not valid"},
};

Text HexStatus(DWORD AStatus) {
  Text Digits;
  for (int Shift = 28; Shift >= 0; Shift -= 4) Digits += u"0123456789ABCDEF"[(AStatus >> Shift) & 0xF];
  return u"0x" + Digits;
}

// How long this launcher took from its creation to its first service: a
// machine that was slow to start it (an emulated one, a busy one) is as slow
// to get a program through its loader.
ULONGLONG OwnStartMilliseconds() {
  FILETIME Creation, Exit, Kernel, User, Now;
  if (!::GetProcessTimes(::GetCurrentProcess(), &Creation, &Exit, &Kernel, &User)) return 0;
  ::GetSystemTimeAsFileTime(&Now);
  const auto Ticks = [](const FILETIME& ATime) {
    return (static_cast<ULONGLONG>(ATime.dwHighDateTime) << 32) | ATime.dwLowDateTime;
  };
  return Ticks(Now) > Ticks(Creation) ? (Ticks(Now) - Ticks(Creation)) / 10000 : 0;
}

// Watches the program just let run until it waits for input, has stayed
// alive long enough (a console program never waits for input) or has ended.
// Ended with a loader's status, it never ran. Long enough is
// StartWaitMilliseconds, or a few times what this launcher's own start
// took where that was slow, within a ceiling.
TStartResult SeeItStart(HANDLE AProcess, ULONGLONG AOwnStart) {
  constexpr ULONGLONG Ceiling = 30000;
  const ULONGLONG Bound = std::min(Ceiling, std::max<ULONGLONG>(StartWaitMilliseconds, 4 * AOwnStart));
  const ULONGLONG Deadline = ::GetTickCount64() + Bound;
  while (::WaitForInputIdle(AProcess, 0) != 0) {
    const DWORD Waited = ::WaitForSingleObject(AProcess, 10);
    if (Waited == WAIT_OBJECT_0) {
      DWORD ExitCode = 0;
      if (!::GetExitCodeProcess(AProcess, &ExitCode)) break;
      for (const TLoaderStatus& Each : LoaderStatuses)
        if (Each.Status == ExitCode) return {false, Text(Each.Words) + u" (" + HexStatus(ExitCode) + u")."};
      break;
    }
    if (Waited != WAIT_TIMEOUT || ::GetTickCount64() >= Deadline) break;
  }
  return {true, Text()};
}

int ShowBox(const Text& AMessage, const wchar_t* ATitle, UINT AStyle) {
  // Without an owner the box is centred on the screen.
  return ::MessageBoxW(nullptr, win32::Wide(AMessage), ATitle, AStyle | MB_TASKMODAL | MB_SETFOREGROUND);
}

class TWin32Services final : public TSystemServices {
 public:
  TWin32Services() : FOwnStart(OwnStartMilliseconds()) {}

  int MessageDialog(const Text& AMessage, TMsgDlgType AKind, TMsgDlgButtons AButtons, int32_t, int32_t,
                    int32_t, const Text&) override {
    const UINT Buttons = (AButtons & mbYes) != 0 ? MB_YESNO | MB_DEFBUTTON1 : MB_OK;
    switch (AKind) {
      case TMsgDlgType::Information:
        return ShowBox(AMessage, L"Information", Buttons | MB_ICONINFORMATION);
      case TMsgDlgType::Error:
        return ShowBox(AMessage, L"Error", Buttons | MB_ICONERROR);
      case TMsgDlgType::Confirmation:
        break;
    }
    if ((AButtons & mbYes) != 0)
      ConfirmHook = ::SetWindowsHookExW(WH_CBT, &ConfirmCbtHook, nullptr, ::GetCurrentThreadId());
    const int Result = ShowBox(AMessage, L"Confirm", Buttons | MB_ICONQUESTION);
    if (ConfirmHook != nullptr) {
      ::UnhookWindowsHookEx(ConfirmHook);
      ConfirmHook = nullptr;
    }
    return Result;
  }

  void SetBusyCursor() override { ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }

  TStartResult CheckProgram(const Text& AProgram) override {
    TStartResult Result;
    Result.Started = ProgramWouldStart(AProgram, Result.Reason);
    return Result;
  }

  TStartResult StartProgram(const TProgramStart& AStart) override {
    THeldProgram Held;
    const TStartResult Created = HoldProgram(AStart, Held);
    return Created.Started ? ReleaseProgram(Held) : Created;
  }

  TStartResult HoldProgram(const TProgramStart& AStart, THeldProgram& AHeld) override {
    std::vector<wchar_t> CommandLine(AStart.CommandLine.begin(), AStart.CommandLine.end());
    CommandLine.push_back(L'\0');
    STARTUPINFOW StartupInfo{};
    StartupInfo.cb = sizeof(StartupInfo);
    // Shown as the desktop shell shows a program it opens.
    StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    StartupInfo.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION ProcessInfo{};
    // Suspended before its first instruction: it has read nothing yet, so
    // SONDRAVE.INI may still be written for it.
    if (!::CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED,
                          nullptr, win32::Wide(AStart.CurrentFolder), &StartupInfo, &ProcessInfo))
      return {false, win32::SysErrorMessage(::GetLastError(), AStart.Executable)};
    AHeld.Process = reinterpret_cast<TProcessHandle>(ProcessInfo.hProcess);
    AHeld.Thread = reinterpret_cast<uintptr_t>(ProcessInfo.hThread);
    AHeld.Job = reinterpret_cast<uintptr_t>(KillOnCloseJobFor(ProcessInfo.hProcess));
    AHeld.ProcessId = ProcessInfo.dwProcessId;
    return {true, Text()};
  }

  TStartResult ReleaseProgram(const THeldProgram& AHeld) override {
    const win32::TScopedHandle Process(reinterpret_cast<HANDLE>(AHeld.Process));
    const win32::TScopedHandle Thread(reinterpret_cast<HANDLE>(AHeld.Thread));
    const win32::TScopedHandle Job(reinterpret_cast<HANDLE>(AHeld.Job));
    // Once running it outlives the launcher: the job lets go of it first.
    const bool LetGo = !Job.IsValid() || SetJobLimits(Job.Get(), JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK);
    if (LetGo && ::ResumeThread(Thread.Get()) != static_cast<DWORD>(-1)) return SeeItStart(Process.Get(), FOwnStart);
    const DWORD Error = ::GetLastError();
    // Left suspended, it would sit in the process list for good.
    ::TerminateProcess(Process.Get(), 1);
    return {false, win32::SysErrorMessage(Error)};
  }

  void AbandonProgram(const THeldProgram& AHeld) override {
    const win32::TScopedHandle Process(reinterpret_cast<HANDLE>(AHeld.Process));
    const win32::TScopedHandle Thread(reinterpret_cast<HANDLE>(AHeld.Thread));
    const win32::TScopedHandle Job(reinterpret_cast<HANDLE>(AHeld.Job));
    ::TerminateProcess(Process.Get(), 1);
    // Ending is asynchronous; gone before the launcher reports or ends,
    // no stray copy of the program is left for the user to find.
    ::WaitForSingleObject(Process.Get(), AbandonWaitMilliseconds);
  }

  TRunResult RunToEnd(const TProgramRun& ARun) override { return win32::RunToEnd(ARun); }

  void ReportApplicationError(const Text& AKind, const Text& AMessage) override {
    ShowBox(AKind + u": " + AMessage, L"Application Error", MB_OK | MB_ICONERROR);
  }

  void Sleep(uint32_t AMilliseconds) override { ::Sleep(AMilliseconds); }

  bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) override {
    return win32::EnumProcesses(AIds, ASizeBytes, ABytesReturned);
  }
  TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId, const Text&) override {
    return win32::OpenProcess(AAccess, AProcessId);
  }
  void CloseProcess(TProcessHandle AProcess) override { win32::CloseProcess(AProcess); }
  bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes,
                          uint32_t& ABytesNeeded) override {
    return win32::EnumProcessModules(AProcess, AModules, ASizeBytes, ABytesNeeded);
  }
  bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer, uint32_t ASize) override {
    return win32::ReadModuleFileName(AProcess, AModule, ABuffer, ASize);
  }
  void RequestClose(TProcessHandle, uint32_t AProcessId) override { win32::RequestClose(AProcessId); }
  TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds) override {
    return win32::WaitForProcess(AProcess, AMilliseconds);
  }
  bool KillProcess(TProcessHandle AProcess, uint32_t AExitCode) override {
    return win32::KillProcess(AProcess, AExitCode);
  }
  std::optional<std::vector<uintptr_t>> VisibleWindows(uint32_t AProcessId) override {
    return win32::VisibleWindows(AProcessId);
  }

  uint32_t ReadWindowsFolder(char16_t* ABuffer, uint32_t ASize) override {
    return ::GetWindowsDirectoryW(reinterpret_cast<wchar_t*>(ABuffer), ASize);
  }

  bool ReadLoginName(char16_t* ABuffer, uint32_t ASize) override {
    DWORD Size = ASize;
    return ::GetUserNameW(reinterpret_cast<wchar_t*>(ABuffer), &Size) != FALSE;
  }

  bool ReadComputerName(char16_t* ABuffer, uint32_t ASize) override {
    DWORD Size = ASize;
    return ::GetComputerNameW(reinterpret_cast<wchar_t*>(ABuffer), &Size) != FALSE;
  }

 private:
  ULONGLONG FOwnStart;
};

}  // namespace

std::unique_ptr<TSystemServices> CreateSystemServices() { return std::make_unique<TWin32Services>(); }

}  // namespace platform
