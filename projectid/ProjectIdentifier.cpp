/*
 * Finds the identifier file that gives a project folder its version, asking the sources in table
 * order until one yields it, and keeps a record of what was looked at.
 */
#include "projectid/ProjectIdentifier.h"

#include "platform/Files.h"
#include "platform/PathText.h"
#include "projectid/ParadoxIdentifier.h"

TIdTable::TIdTable(const Text& AProjectFolder) : FFolder(platform::IncludeTrailingPathDelimiter(AProjectFolder)) {}

bool TIdTable::Paradox() const {
  return FVersionSource != nullptr && FVersionSource->ReadVersion == ReadParadoxIdentifierVersion;
}

bool TIdTable::Exists() {
  // An earlier answer holds while its file is still there.
  if (FExists && platform::FileExists(FVersionFile)) return true;
  FExists = false;
  FVersionSource = nullptr;
  FVersionFile.clear();
  FLooked.clear();
  try {
    for (const TIdentifierSource& Source : IdentifierSources) {
      const Text File = platform::MatchFileNameCase(FFolder + Source.FileName);
      const bool Found = platform::FileExists(File);
      // Recorded before the read, so a file whose reader fails or raises is still listed.
      FLooked.push_back({&Source, File, Found});
      if (Found && Source.ReadVersion(File, FVersion)) {
        FExists = true;
        FVersionSource = &Source;
        FVersionFile = File;
        break;
      }
    }
  } catch (...) {
    // An exception ends the whole search: later sources are not asked.
    FExists = false;
    FVersionSource = nullptr;
    FVersionFile.clear();
  }
  return FExists;
}
