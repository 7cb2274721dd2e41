// Stands in for a running suite session: a program with a top-level window
// that closes on WM_CLOSE ("polite"), ignores it ("stubborn"), or answers it
// with a box of its own, "Save changes?" with Yes, No and Cancel ("asks"),
// and closes on Yes or No but stays on Cancel. Writes "<program>.ready"
// beside itself once its window exists.
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/WindowsSupport.h"

namespace {

bool Stubborn = false;
bool Asks = false;

LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == WM_CLOSE) {
    if (Stubborn) return 0;
    // Owned by the session's window, as a suite program's question is.
    if (Asks && ::MessageBoxW(AWindow, L"Save changes?", L"Session", MB_YESNOCANCEL | MB_ICONQUESTION) == IDCANCEL)
      return 0;
    ::DestroyWindow(AWindow);
    return 0;
  }
  if (AMessage == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  Stubborn = std::wcscmp(argv[1], L"stubborn") == 0;
  Asks = std::wcscmp(argv[1], L"asks") == 0;
  WNDCLASSW Class{};
  Class.lpfnWndProc = &WindowProc;
  Class.hInstance = ::GetModuleHandleW(nullptr);
  Class.lpszClassName = L"KalventraSessionHelper";
  ::RegisterClassW(&Class);
  const HWND Window = ::CreateWindowExW(0, Class.lpszClassName, L"Session", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                        nullptr, nullptr, Class.hInstance, nullptr);
  if (Window == nullptr) return 3;
  wchar_t Self[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, Self, MAX_PATH * 4);
  std::ofstream(std::filesystem::path(std::wstring(Self) + L".ready")) << ::GetCurrentProcessId();
  MSG Message;
  while (::GetMessageW(&Message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&Message);
    ::DispatchMessageW(&Message);
  }
  return 0;
}
