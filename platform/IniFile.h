#pragma once
// Writing values of profile (INI) files.
#include "core/Text.h"

namespace platform {

// Writes one value under a section and key, creating the file and the
// section when they are missing and replacing the key's value when it is
// there; every other line stays as it was. False when the file cannot be
// written. Goes to the file services in force (FileServices.h).
bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue);

// The error a profile file that cannot be written raises.
Text UnableToWriteText(const Text& AFileName);

}  // namespace platform

// A profile file by name; a write that fails raises EIniFileException
// with UnableToWriteText.
class TIniFile {
 public:
  explicit TIniFile(Text AFileName) : FFileName(std::move(AFileName)) {}
  void WriteString(const Text& ASection, const Text& AKey, const Text& AValue);

 private:
  Text FFileName;
};
