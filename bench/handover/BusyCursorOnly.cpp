// The Windows launcher's first step and nothing else: the busy cursor.
// Timed beside the hand-over, it shows what Wine asks of any program that
// sets one (its window system, and on a cold start its desktop process),
// before the launcher has done any of the launch.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  return 0;
}
