// The floor of a launcher that must show a busy cursor: it sets the cursor,
// starts the program its command line names (with that program's own
// arguments) and ends, nothing else. Without a command line it only sets
// the cursor, the Windows launcher's first step, which shows what Wine asks
// of any program that sets one (its window system, and on a cold start its
// desktop process).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR ACommandLine, int) {
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  if (ACommandLine == nullptr || *ACommandLine == L'\0') return 0;
  STARTUPINFOW StartupInfo{};
  StartupInfo.cb = sizeof(StartupInfo);
  PROCESS_INFORMATION Info{};
  if (!::CreateProcessW(nullptr, ACommandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &StartupInfo, &Info))
    return 1;
  ::CloseHandle(Info.hThread);
  ::CloseHandle(Info.hProcess);
  return 0;
}
