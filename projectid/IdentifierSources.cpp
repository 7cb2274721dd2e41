#include "projectid/IdentifierSources.h"

#include "core/Text.h"
#include "projectid/BinaryIdentifier.h"
#include "projectid/ParadoxIdentifier.h"

const std::array<TIdentifierSource, 2> IdentifierSources = {{
    {u"DBID.BIN", u"bin", ReadBinaryIdentifierVersion},
    {u"DBID.DB", u"db", ReadParadoxIdentifierVersion},
}};

bool IsIdentifierFileName(const Text& AName) {
  for (const TIdentifierSource& Source : IdentifierSources)
    if (SameTextAscii(AName, Source.FileName)) return true;
  return false;
}
