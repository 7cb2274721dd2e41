/*
 * Asks the replaceable platform services for the Windows folder through a fixed buffer.
 */
#include "files/L_FileUtils.h"

#include "platform/Services.h"

namespace {
// Characters, the terminator included.
constexpr uint32_t WindowsDirBufferSize = 255;
}  // namespace

Text GetWindowsDir() {
  char16_t Buffer[WindowsDirBufferSize] = {};
  const uint32_t Length = platform::Services().ReadWindowsFolder(Buffer, WindowsDirBufferSize);
  // Zero means failure; 255 or more leaves no room for the terminator.
  if (Length == 0 || Length >= WindowsDirBufferSize) return Text();
  return Text(Buffer);
}

void FileUtilsStart() {}

void FileUtilsFinish() {}
