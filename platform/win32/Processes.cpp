#include "platform/win32/Processes.h"

#include <string>
#include <vector>

#include "platform/win32/WindowsSupport.h"

namespace platform::win32 {

namespace {

using TEnumProcesses = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using TEnumProcessModules = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using TGetModuleFileNameEx = DWORD(WINAPI*)(HANDLE, HMODULE, wchar_t*, DWORD);

// The process-status library, loaded from the system folder only, once.
struct TProcessStatus {
  TEnumProcesses EnumProcesses = nullptr;
  TEnumProcessModules EnumProcessModules = nullptr;
  TGetModuleFileNameEx GetModuleFileNameEx = nullptr;

  TProcessStatus() {
    HMODULE Library = ::LoadLibraryExW(L"PSAPI.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (Library == nullptr) {
      // Without the loader update the flag is unknown: name the file in the
      // system folder instead.
      wchar_t System[MAX_PATH] = {};
      const UINT Length = ::GetSystemDirectoryW(System, MAX_PATH);
      // A result of MAX_PATH or more is the size needed, not a length. The 12 leaves room for the
      // ten characters of "\PSAPI.dll" and the closing null: the longest folder let through, 247,
      // gives 257.
      if (Length == 0 || Length >= MAX_PATH - 12) return;
      Library = ::LoadLibraryW((std::wstring(System, Length) + L"\\PSAPI.dll").c_str());
    }
    if (Library == nullptr) return;
    EnumProcesses = reinterpret_cast<TEnumProcesses>(reinterpret_cast<void*>(::GetProcAddress(Library, "EnumProcesses")));
    EnumProcessModules =
        reinterpret_cast<TEnumProcessModules>(reinterpret_cast<void*>(::GetProcAddress(Library, "EnumProcessModules")));
    GetModuleFileNameEx = reinterpret_cast<TGetModuleFileNameEx>(
        reinterpret_cast<void*>(::GetProcAddress(Library, "GetModuleFileNameExW")));
  }
};

const TProcessStatus& ProcessStatus() {
  // Built once, on the first call. A failed load is kept too, so it is not tried again; the
  // library is never freed, which keeps the pointers valid.
  static const TProcessStatus Library;
  return Library;
}

HANDLE Handle(TProcessHandle AProcess) { return reinterpret_cast<HANDLE>(AProcess); }

// Brings each top-level window of the process to the top and posts it a
// close request; the enumeration always goes on.
BOOL CALLBACK CloseWindowsProc(HWND AWindow, LPARAM AProcessId) {
  DWORD Owner = 0;
  ::GetWindowThreadProcessId(AWindow, &Owner);
  if (Owner == static_cast<DWORD>(AProcessId)) {
    ::BringWindowToTop(AWindow);
    ::PostMessageW(AWindow, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

struct TWindowSearch {
  DWORD ProcessId;
  std::vector<uintptr_t> Windows;
};

BOOL CALLBACK CollectVisibleWindow(HWND AWindow, LPARAM ASearch) {
  auto* Search = reinterpret_cast<TWindowSearch*>(ASearch);
  DWORD Owner = 0;
  ::GetWindowThreadProcessId(AWindow, &Owner);
  if (Owner == Search->ProcessId && ::IsWindowVisible(AWindow))
    Search->Windows.push_back(reinterpret_cast<uintptr_t>(AWindow));
  return TRUE;
}

}  // namespace

bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned) {
  const auto Call = ProcessStatus().EnumProcesses;
  DWORD Returned = 0;
  if (Call == nullptr || !Call(reinterpret_cast<DWORD*>(AIds), ASizeBytes, &Returned)) return false;
  // Bytes, not a count: 40 ids give 160. A value equal to ASizeBytes may mean that the list was
  // cut short.
  ABytesReturned = Returned;
  return true;
}

TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId) {
  // The two sets do not overlap: a handle opened for List can be neither waited on nor terminated.
  const DWORD Rights = AAccess == TProcessAccess::List ? PROCESS_QUERY_INFORMATION | PROCESS_VM_READ
                                                       : SYNCHRONIZE | PROCESS_TERMINATE;
  // A failed open gives 0, which CloseProcess ignores.
  return reinterpret_cast<TProcessHandle>(::OpenProcess(Rights, FALSE, AProcessId));
}

void CloseProcess(TProcessHandle AProcess) {
  if (AProcess != 0) ::CloseHandle(Handle(AProcess));
}

bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes, uint32_t& ABytesNeeded) {
  const auto Call = ProcessStatus().EnumProcessModules;
  DWORD Needed = 0;
  if (Call == nullptr || !Call(Handle(AProcess), reinterpret_cast<HMODULE*>(AModules), ASizeBytes, &Needed))
    return false;
  // This can exceed ASizeBytes: the call still succeeds, with only the modules that fit.
  ABytesNeeded = Needed;
  return true;
}

bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer, uint32_t ASize) {
  const auto Call = ProcessStatus().GetModuleFileNameEx;
  return Call != nullptr &&
         Call(Handle(AProcess), reinterpret_cast<HMODULE>(AModule), reinterpret_cast<wchar_t*>(ABuffer), ASize) != 0;
}

// Returns once the requests are posted; whether the process ends shows only in WaitForProcess.
void RequestClose(uint32_t AProcessId) { ::EnumWindows(&CloseWindowsProc, static_cast<LPARAM>(AProcessId)); }

TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds) {
  switch (::WaitForSingleObject(Handle(AProcess), AMilliseconds)) {
    case WAIT_OBJECT_0: return TWaitResult::Ended;
    case WAIT_TIMEOUT: return TWaitResult::TimedOut;
    default: return TWaitResult::Failed;
  }
}

bool KillProcess(TProcessHandle AProcess, uint32_t AExitCode) {
  return ::TerminateProcess(Handle(AProcess), AExitCode) != FALSE;
}

std::vector<uintptr_t> VisibleWindows(uint32_t AProcessId) {
  // Top-level windows include the owned ones: a program's boxes and dialogs.
  TWindowSearch Search{static_cast<DWORD>(AProcessId), {}};
  ::EnumWindows(&CollectVisibleWindow, reinterpret_cast<LPARAM>(&Search));
  return Search.Windows;
}

}  // namespace platform::win32
