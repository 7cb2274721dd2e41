#pragma once
// Writing values of profile (INI) files.
#include <optional>
#include <string>

#include "core/Text.h"

namespace platform {

// What a profile write found, so that it can be put back; or why it failed.
struct TProfileWrite {
  // The file was there before the write, with these bytes.
  bool Existed = false;
  std::string OldBytes;
  // The system's words for a write that failed.
  Text Reason;
};

// Writes one value under a section and key, creating the file and the
// section when they are missing and replacing the key's value when it is
// there; every other line stays as it was. The file is replaced whole, in
// one step: afterwards it holds either its old bytes or the new value with
// all the rest. False when the file cannot be written (AWrite.Reason says
// why), and then it is as it was. Goes to the file services in force
// (FileServices.h).
bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                   TProfileWrite& AWrite);

// Puts a file back as a write found it: its old bytes, replaced in one
// step, or no file where there was none. False with the system's reason.
bool PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason);

// The error a profile file that cannot be written raises; with the
// system's reason after it when there is one.
Text UnableToWriteText(const Text& AFileName);
Text UnableToWriteText(const Text& AFileName, const Text& AReason);

}  // namespace platform

// A profile file by name; a write that fails raises EIniFileException
// with UnableToWriteText and the system's reason.
class TIniFile {
 public:
  explicit TIniFile(Text AFileName) : FFileName(std::move(AFileName)) {}
  void WriteString(const Text& ASection, const Text& AKey, const Text& AValue);
  // Puts the file back as the last WriteString found it. True when there
  // is nothing to put back; false with the system's reason.
  bool Restore(Text& AReason);
  const Text& FileName() const { return FFileName; }

 private:
  Text FFileName;
  std::optional<platform::TProfileWrite> FWritten;
};
