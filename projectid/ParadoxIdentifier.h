#pragma once
// The version of an older project from its Paradox identifier table DBID.DB:
// the field DBVRS of the first record, read without a database engine.
#include <cstdint>

#include "core/Text.h"

class TDBID_NoBDE {
 public:
  // Opens nothing.
  explicit TDBID_NoBDE(Text AFilename) : FFilename(std::move(AFilename)) {}
  virtual ~TDBID_NoBDE() = default;

  // Reads the table; true when it has a field named DBVRS, whatever its
  // value. Raises when the file cannot be read as a table.
  bool Open();
  // The version read; 0 before Open and when the table has no record.
  int32_t GetDBVersion() const { return FVersion; }

 private:
  Text FFilename;
  int32_t FVersion = 0;
};

// DBID.DB as an identifier source: false when the table has no field DBVRS;
// raises when the file cannot be read as a table.
bool ReadParadoxIdentifierVersion(const Text& AFile, int32_t& AVersion);
