// Writes one profile value with the Windows profile writer itself, so that
// the Linux writer can be compared with it:
//   IniWriteHelper.exe FILE SECTION KEY VALUE      exit 0 on success, 1 on failure
#include "platform/win32/WindowsSupport.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  return ::WritePrivateProfileStringW(argv[2], argv[3], argv[4], argv[1]) ? 0 : 1;
}
