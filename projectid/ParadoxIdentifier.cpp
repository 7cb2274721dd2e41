/*
 * Reads the version from a Paradox table; one that has the field but no record still succeeds,
 * with the version left at 0.
 */
#include "projectid/ParadoxIdentifier.h"

#include "paradox/PdxFile.h"

bool TDBID_NoBDE::Open() {
  TPdxFile Table(FFilename);
  const bool HasVersion = Table.FieldIndex(u"DBVRS") >= 0;
  if (HasVersion) {
    if (TPdxRecord* First = Table.RecordInfo(0)) FVersion = First->FieldAsInteger(u"DBVRS", 0);
  }
  return HasVersion;
}

bool ReadParadoxIdentifierVersion(const Text& AFile, int32_t& AVersion) {
  TDBID_NoBDE Table(AFile);
  if (!Table.Open()) return false;
  AVersion = Table.GetDBVersion();
  return true;
}
