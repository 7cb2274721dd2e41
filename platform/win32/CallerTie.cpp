#include "platform/CallerTie.h"

#include <mutex>

#include "platform/win32/CallerTie.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

bool Tied = false;
std::once_flag WatchStarted;

// A program held in a kill-on-close job goes with the job's last handle.
void EndNow() { ::TerminateProcess(::GetCurrentProcess(), 1); }

DWORD WINAPI WatchInput(LPVOID) {
  const HANDLE Input = ::GetStdHandle(STD_INPUT_HANDLE);
  char Buffer[256];
  DWORD Got = 0;
  while (::ReadFile(Input, Buffer, sizeof Buffer, &Got, nullptr) && Got > 0) {
  }
  EndNow();
  return 0;
}

}  // namespace

void EndWithCaller() { Tied = true; }

void EndIfCallerGone() {
  if (!Tied) return;
  // Under Wine nothing tells an open pipe from Linux from an ended one
  // without reading it. But the caller is the only reader of this output:
  // once it is gone, the pipe refuses even an empty line, which the caller
  // passes over while it lives.
  const HANDLE Output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (Output == nullptr || Output == INVALID_HANDLE_VALUE || ::GetFileType(Output) != FILE_TYPE_PIPE) return;
  DWORD Written = 0;
  if (::WriteFile(Output, "\n", 1, &Written, nullptr)) return;
  const DWORD Error = ::GetLastError();
  if (Error == ERROR_NO_DATA || Error == ERROR_BROKEN_PIPE || Error == ERROR_PIPE_NOT_CONNECTED) EndNow();
}

void win32::WatchCallerWhileWaiting() {
  if (!Tied) return;
  std::call_once(WatchStarted, [] {
    const HANDLE Thread = ::CreateThread(nullptr, 0, WatchInput, nullptr, 0, nullptr);
    if (Thread != nullptr) ::CloseHandle(Thread);
  });
}

}  // namespace platform
