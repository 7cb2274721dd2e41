/*
 * Holds the ordered table of identifier files with their readers, and matches bare file names
 * against it.
 */
#include "projectid/IdentifierSources.h"

#include "core/Text.h"
#include "projectid/BinaryIdentifier.h"
#include "projectid/ParadoxIdentifier.h"

namespace {

constexpr TIdentifierSource Sources[] = {
    {u"DBID.BIN", u"bin", ReadBinaryIdentifierVersion},
    {u"DBID.DB", u"db", ReadParadoxIdentifierVersion},
};

}  // namespace

// Takes its length from the array, so a new row needs no count.
const std::span<const TIdentifierSource> IdentifierSources = Sources;

bool IsIdentifierFileName(const Text& AName) {
  for (const TIdentifierSource& Source : IdentifierSources)
    if (SameTextAscii(AName, Source.FileName)) return true;
  return false;
}
