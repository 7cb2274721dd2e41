#pragma once
// The system's own file operations behind the file services, one set a
// platform. Only platform code includes this; everything else goes through
// FileServices() so that a test can put a fault in between.
#include <memory>

#include "core/Stream.h"
#include "core/Text.h"
#include "platform/IniFile.h"

namespace platform::native {

bool FileExists(const Text& APath);
std::unique_ptr<TStream> OpenFileForReading(const Text& APath);
bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                   TProfileWrite& AWrite);
bool PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason);
bool RemoveFile(const Text& APath);
bool CreateNewFile(const Text& APath);
bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo);
bool RemoveDir(const Text& APath);
bool RemoveLink(const Text& APath);

}  // namespace platform::native
