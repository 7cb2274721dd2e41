#pragma once
// The process services on Windows: the process-status library resolved by
// name on first use, process handles, window close requests.
#include <vector>

#include "platform/Services.h"

namespace platform::win32 {

bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned);
TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId);
void CloseProcess(TProcessHandle AProcess);
bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes, uint32_t& ABytesNeeded);
bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer, uint32_t ASize);
void RequestClose(uint32_t AProcessId);
TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds);
bool KillProcess(TProcessHandle AProcess, uint32_t AExitCode);
std::vector<uintptr_t> VisibleWindows(uint32_t AProcessId);

}  // namespace platform::win32
