#include "platform/Process.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

void SecureProcessStart() {
  // Looked up rather than imported: a Windows 7 without its loader update
  // lacks the call, and the program must still start there.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const HMODULE Kernel = ::GetModuleHandleW(L"kernel32.dll");
  const auto SetDirectories = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(::GetProcAddress(Kernel, "SetDefaultDllDirectories")));
  if (SetDirectories != nullptr) SetDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace platform
