/*
 * Turns a profile write that reports false into an EIniFileException naming the file.
 */
#include "platform/IniFile.h"

#include "core/Exceptions.h"
#include "core/Format.h"
#include "platform/CallerTie.h"

Text platform::UnableToWriteText(const Text& AFileName) { return Format(u"Unable to write to %s", {AFileName}); }

void TIniFile::WriteString(const Text& ASection, const Text& AKey, const Text& AValue) {
  // Comes first, so that nothing is written before this check has returned.
  platform::EndIfCallerGone();
  if (!platform::WriteIniValue(FFileName, ASection, AKey, AValue))
    throw EIniFileException(platform::UnableToWriteText(FFileName));
}
