#pragma once
// The process services on Linux: /proc for ids, names and modules, pidfds
// for signals and waits, so that a recycled process id is never signalled.
#include "platform/Services.h"

namespace platform::posix {

bool EnumProcesses(uint32_t* AIds, uint32_t ASizeBytes, uint32_t& ABytesReturned);
TProcessHandle OpenProcess(TProcessAccess AAccess, uint32_t AProcessId, const Text& AExpectedExecutable);
void CloseProcess(TProcessHandle AProcess);
bool EnumProcessModules(TProcessHandle AProcess, uintptr_t* AModules, uint32_t ASizeBytes, uint32_t& ABytesNeeded);
bool ReadModuleFileName(TProcessHandle AProcess, uintptr_t AModule, char16_t* ABuffer, uint32_t ASize);
void RequestClose(TProcessHandle AProcess);
TWaitResult WaitForProcess(TProcessHandle AProcess, uint32_t AMilliseconds);
bool KillProcess(TProcessHandle AProcess);

}  // namespace platform::posix
