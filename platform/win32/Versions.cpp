/*
 * Wraps the three Win32 version-resource calls: the size query comes first, the caller allocates
 * that many bytes for the block to be read into, and single values are then looked up inside that
 * block.
 */
#include "platform/Versions.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

uint32_t VersionBlockSize(const Text& APath, uint32_t& AHandle) {
  DWORD Handle = 0;
  const DWORD Size = ::GetFileVersionInfoSizeW(win32::Wide(APath), &Handle);
  AHandle = Handle;
  return Size;
}

bool ReadVersionBlock(const Text& APath, uint32_t AHandle, uint32_t ASize, void* ABlock) {
  return ::GetFileVersionInfoW(win32::Wide(APath), AHandle, ASize, ABlock) != FALSE;
}

bool QueryVersionValue(const void* ABlock, const Text& ASubBlock, const void*& AValue, uint32_t& ALength) {
  void* Value = nullptr;
  UINT Length = 0;
  // On failure both outputs keep what the caller had in them.
  if (!::VerQueryValueW(ABlock, win32::Wide(ASubBlock), &Value, &Length)) return false;
  AValue = Value;
  ALength = Length;
  return true;
}

}  // namespace platform
