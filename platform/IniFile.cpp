#include "platform/IniFile.h"

#include "core/Exceptions.h"
#include "core/Format.h"

void TIniFile::WriteString(const Text& ASection, const Text& AKey, const Text& AValue) {
  if (!platform::WriteIniValue(FFileName, ASection, AKey, AValue))
    throw EIniFileException(Format(u"Unable to write to %s", {FFileName}));
}
