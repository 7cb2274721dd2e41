#include "platform/WriteProbe.h"

#include "platform/win32/WindowsSupport.h"

namespace platform {

bool ProbeWritable(const Text& APath, Text& AReason) {
  const DWORD Attributes = ::GetFileAttributesW(win32::Wide(APath));
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD Error = ::GetLastError();
    // A file that is not there yet is created by the write.
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND) {
      AReason.clear();
      return true;
    }
    AReason = win32::SysErrorMessage(Error);
    return false;
  }
  if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    AReason = u"It is a folder.";
    return false;
  }
  // Opening for writing changes nothing, and meets what the write meets:
  // the read-only attribute, access rights, another program's lock.
  const win32::TScopedHandle File(::CreateFileW(win32::Wide(APath), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    AReason = win32::SysErrorMessage(::GetLastError());
    return false;
  }
  AReason.clear();
  return true;
}

}  // namespace platform
