#pragma once
// The project identifier of a project folder: the database version from
// the first identifier source that gives one (IdentifierSources.h).
#include <cstdint>
#include <vector>

#include "core/Text.h"
#include "projectid/IdentifierSources.h"

// One identifier file as Exists looked for it.
struct TIdentifierLook {
  const TIdentifierSource* Source = nullptr;
  // Spelt as found in the folder.
  Text File;
  bool Found = false;
};

class TIdTable {
 public:
  // Touches no file.
  explicit TIdTable(const Text& AProjectFolder);
  virtual ~TIdTable() = default;

  // Whether the folder holds an identifier with a version. Never raises: a
  // file that cannot be read counts as no identifier, and the sources after
  // it are not asked.
  bool Exists();
  // Meaningful only after Exists returned true.
  int32_t Version() const { return FVersion; }
  // The file the version came from; empty until one gave it.
  const Text& VersionFile() const { return FVersionFile; }
  // True once the version came from the Paradox table DBID.DB.
  bool Paradox() const;
  // What the latest Exists looked at, in source order: a source is looked
  // for only when the ones before it gave no version.
  const std::vector<TIdentifierLook>& Looked() const { return FLooked; }

 private:
  bool FExists = false;
  Text FFolder;
  int32_t FVersion = 0;
  const TIdentifierSource* FVersionSource = nullptr;
  Text FVersionFile;
  std::vector<TIdentifierLook> FLooked;
};
