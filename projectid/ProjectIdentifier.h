#pragma once
// The project identifier of a project folder: the database version from
// DBID.BIN, with the Paradox table DBID.DB as the fallback for older
// projects.
#include <cstdint>
#include <memory>

#include "core/MemoryStream.h"
#include "core/Text.h"
#include "streaming/BinaryStreamer.h"

class TIdTable {
 public:
  // Touches no file.
  explicit TIdTable(const Text& AProjectFolder);
  virtual ~TIdTable() = default;

  // Whether the folder holds an identifier with a version. Never raises: a
  // file that cannot be read counts as no identifier.
  bool Exists();
  // Meaningful only after Exists returned true.
  int32_t Version() const { return FVersion; }
  // True once a version came from DBID.DB.
  bool Paradox() const { return FIsParadox; }
  // What Exists looked at: each identifier file as found, and whether it was
  // there. DBID.DB is looked for only when DBID.BIN gave no version; until
  // then its name is empty.
  const Text& BinFile() const { return FBinFile; }
  bool BinFound() const { return FBinFound; }
  const Text& DbFile() const { return FDbFile; }
  bool DbFound() const { return FDbFound; }

 private:
  void LoadHead(const Text& AFileName);
  bool LoadVersion(TMemoryStream& AStream);
  void TryParadoxFallback();

  bool FExists = false;
  Text FFilename;
  std::unique_ptr<TMemoryStream> FFileData;
  std::unique_ptr<TBinaryStreamer> FStreamer;
  int32_t FVersion = 0;
  bool FIsParadox = false;
  Text FBinFile;
  bool FBinFound = false;
  Text FDbFile;
  bool FDbFound = false;
};
