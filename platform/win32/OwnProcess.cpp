/*
 * Narrows where the process loads libraries from and reports its command line, path and
 * environment. SecureProcessStart has no effect on libraries already loaded, so it belongs at the
 * very start.
 */
#include "platform/OwnProcess.h"

#include <vector>

#include "core/TextDecoding.h"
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

std::vector<Text> CommandLineParameters() {
  std::vector<Text> Result = SplitCommandLine(win32::FromWide(::GetCommandLineW()));
  // Drops the program's own name; erasing from an empty list would be undefined.
  if (!Result.empty()) Result.erase(Result.begin());
  return Result;
}

Text ExecutablePath() {
  std::vector<wchar_t> Buffer(MAX_PATH);
  while (true) {
    const DWORD Length = ::GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (Length == 0) return Text();
    // A path that does not fit is cut and its length given as the buffer's size, so only a smaller
    // length proves it whole.
    if (Length < Buffer.size()) return win32::FromWide(Buffer.data(), Length);
    Buffer.resize(Buffer.size() * 2);
  }
}

Text EnvironmentValue(const Text& AName) {
  std::vector<wchar_t> Buffer(256);
  while (true) {
    const DWORD Length = ::GetEnvironmentVariableW(win32::Wide(AName), Buffer.data(), static_cast<DWORD>(Buffer.size()));
    // An unset variable and an empty one give the same result.
    if (Length == 0) return Text();
    if (Length < Buffer.size()) return win32::FromWide(Buffer.data(), Length);
    // Unlike in ExecutablePath, the length is now the size needed, closing zero included.
    Buffer.resize(Length);
  }
}

}  // namespace platform
