#include "platform/ProgramFormat.h"

#include <cstdint>

#include "platform/win32/WindowsSupport.h"

namespace platform {

const bool RunsWindowsPrograms = true;

namespace {

bool ReadAt(HANDLE AFile, uint32_t AOffset, void* ABuffer, DWORD ASize) {
  LARGE_INTEGER Position;
  Position.QuadPart = AOffset;
  DWORD Got = 0;
  return ::SetFilePointerEx(AFile, Position, nullptr, FILE_BEGIN) && ::ReadFile(AFile, ABuffer, ASize, &Got, nullptr) &&
         Got == ASize;
}

// The machines this system runs programs for.
bool RunsMachine(WORD AMachine) {
  SYSTEM_INFO System;
  ::GetNativeSystemInfo(&System);
  switch (System.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return AMachine == IMAGE_FILE_MACHINE_AMD64 || AMachine == IMAGE_FILE_MACHINE_I386;
    case PROCESSOR_ARCHITECTURE_INTEL:
      return AMachine == IMAGE_FILE_MACHINE_I386;
    default:
      // Other processors run more than their own: leave it to the start.
      return true;
  }
}

}  // namespace

bool ProgramWouldStart(const Text& APath, Text& AReason) {
  const win32::TScopedHandle File(::CreateFileW(win32::Wide(APath), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    AReason = win32::SysErrorMessage(::GetLastError(), APath);
    return false;
  }
  // An image: "MZ", at 0x3C the offset of "PE\0\0", then the machine.
  char Mz[2] = {};
  uint32_t PeOffset = 0;
  char Pe[4] = {};
  WORD Machine = 0;
  if (!ReadAt(File.Get(), 0, Mz, 2) || Mz[0] != 'M' || Mz[1] != 'Z' || !ReadAt(File.Get(), 0x3C, &PeOffset, 4) ||
      !ReadAt(File.Get(), PeOffset, Pe, 4) || Pe[0] != 'P' || Pe[1] != 'E' || Pe[2] != 0 || Pe[3] != 0 ||
      !ReadAt(File.Get(), PeOffset + 4, &Machine, 2)) {
    AReason = win32::SysErrorMessage(ERROR_BAD_EXE_FORMAT, APath);
    return false;
  }
  if (!RunsMachine(Machine)) {
    AReason = win32::SysErrorMessage(ERROR_EXE_MACHINE_TYPE_MISMATCH, APath);
    return false;
  }
  return true;
}

}  // namespace platform
