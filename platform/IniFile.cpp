/*
 * Turns a failed profile write into an exception and keeps the record of the last successful one
 * for Restore.
 */
#include "platform/IniFile.h"

#include "core/Exceptions.h"
#include "core/Format.h"

Text platform::UnableToWriteText(const Text& AFileName) { return Format(u"Unable to write to %s", {AFileName}); }

Text platform::UnableToWriteText(const Text& AFileName, const Text& AReason) {
  return AReason.empty() ? UnableToWriteText(AFileName) : UnableToWriteText(AFileName) + u": " + AReason;
}

void TIniFile::WriteString(const Text& ASection, const Text& AKey, const Text& AValue) {
  platform::TProfileWrite Write;
  if (!platform::WriteIniValue(FFileName, ASection, AKey, AValue, Write))
    throw EIniFileException(platform::UnableToWriteText(FFileName, Write.Reason));
  // Reached only on success; after two writes, Restore goes back to the state between them.
  FWritten = std::move(Write);
}

bool TIniFile::Restore(Text& AReason) {
  if (!FWritten) return true;
  if (!platform::PutIniFileBack(FFileName, *FWritten, AReason)) return false;
  // Dropped only once the file is back, so a failed Restore can be repeated.
  FWritten.reset();
  return true;
}
