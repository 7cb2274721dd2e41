#include "platform/CallerWatch.h"

#include <mutex>

#include "platform/win32/WindowsSupport.h"

namespace platform {

namespace {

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

// A thread that watches the input costs a process under Wine a millisecond
// or more of a launch that mostly waits for nothing, so it starts only when
// this process first waits.
class TWin32CallerWatch final : public TCallerWatch {
 public:
  void Watch() override {
    std::call_once(FStarted, [] {
      const HANDLE Thread = ::CreateThread(nullptr, 0, WatchInput, nullptr, 0, nullptr);
      if (Thread != nullptr) ::CloseHandle(Thread);
    });
  }

  void Check() override {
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

 private:
  std::once_flag FStarted;
};

}  // namespace

TCallerWatch& CallerWatch() {
  static TWin32CallerWatch Watch;
  return Watch;
}

}  // namespace platform
