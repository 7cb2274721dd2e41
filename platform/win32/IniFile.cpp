/*
 * Sets one value in an INI file, adding a missing section or key; a name without a folder means
 * the Windows folder.
 */
#include "platform/IniFile.h"

#include "platform/NativeFiles.h"
#include "platform/win32/WindowsSupport.h"

namespace platform {

bool native::WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue) {
  return ::WritePrivateProfileStringW(win32::Wide(ASection), win32::Wide(AKey), win32::Wide(AValue),
                                      win32::Wide(AFileName)) != FALSE;
}

}  // namespace platform
